// Over loopback ENet, where the packet cap also caps what the server sends: a full room
// list of long names arrives whole, a call at the size the client was told is delivered
// with the sender added, and the peer beyond the server's cap hears "server full".
#include "forged_connect.hpp"
#include "loopback_fixture.hpp"
#include "net/enet_transport.hpp"
#include "raw_peer.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

TEST_F(LoopbackRoom, OneHundredTwentyRoomsWithLongNamesAllReachTheLobby) {
  std::vector<std::unique_ptr<RawPeer>> hosts;
  for (int i = 0; i < 120; ++i) {
    EnetClientSettings es;
    es.port = server_->port();
    es.bind_address = address_in(12, i);
    hosts.push_back(std::make_unique<RawPeer>(make_enet_client(es)));
  }
  auto pump = [&] {
    for (auto& h : hosts) h->service();
  };
  ASSERT_TRUE(run_until([&] {
    pump();
    for (auto& h : hosts)
      if (!h->connected) return false;
    return true;
  }));
  for (int i = 0; i < 120; ++i) {
    hosts[i]->send(HelloMsg{kProtocolVersion, "hushwood", "1", "h"});
    hosts[i]->send(CreateRoomMsg{std::to_string(1000 + i) + std::string(28, 'n'), 4, true, true});
  }
  ASSERT_TRUE(run_until([&] {
    pump();
    for (auto& h : hosts)
      if (!h->last<JoinedRoomMsg>()) return false;
    return true;
  }));
  Phone& looker = phone("looker");
  looker.client.join_lobby();
  EXPECT_TRUE(run_until([&] {
    pump();
    return looker.rec.rooms.size() == 120;
  })) << looker.rec.rooms.size()
      << " rooms listed";
}

TEST_F(LoopbackRoom, ACallAtTheToldSizeLimitIsDeliveredWithItsSender) {
  Phone& a = in_room("a", "r", true);
  Phone& b = in_room("b", "r");
  int view = a.client.instantiate("Avatar", {}, {});
  std::size_t limit = a.client.limits().max_message_bytes;
  ASSERT_LT(limit, RoomServerSettings{}.max_message_bytes) << "clients are told less than the cap";
  // Fill the call's values up to exactly the told limit.
  Values args(8, std::string(500, 'x'));
  args.push_back(std::string());
  std::size_t size =
      encode(ClientMessage(RpcMsg{static_cast<std::uint32_t>(view), "Big", Target::Others, false, args})).size();
  ASSERT_LT(size, limit);
  std::get<std::string>(args[8]).append(limit - size, 'y');
  ASSERT_EQ(encode(ClientMessage(RpcMsg{static_cast<std::uint32_t>(view), "Big", Target::Others, false, args})).size(),
            limit);
  ASSERT_TRUE(a.client.rpc(view, "Big", Target::Others, args));
  ASSERT_TRUE(run_until([&] { return !b.rec.rpcs.empty(); }));
  EXPECT_EQ(b.rec.rpcs[0].args, args);
  EXPECT_EQ(b.rec.rpcs[0].sender, 1);
}

TEST_F(LoopbackRoom, ThePeerBeyondTheCapHearsServerFull) {
  RoomServerSettings s;
  s.max_peers = 2;
  start_server(s);
  phone("a");
  phone("b");
  Phone& c = phone_from("c", "127.8.1.1");
  ASSERT_TRUE(run_until([&] { return c.rec.disconnect_cause != DisconnectCause::None; }));
  EXPECT_EQ(c.rec.disconnect_cause, DisconnectCause::DroppedByServer);
  EXPECT_EQ(c.rec.disconnect_code, code::kServerFull);
}

}  // namespace
}  // namespace hw::services::testing
