// A hostile peer over loopback ENet: forged senders, streams and destroys on others'
// objects, garbage bytes. The room of the honest players carries on.
#include "loopback_fixture.hpp"
#include "net/enet_transport.hpp"
#include "raw_peer.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

class HostilePeer : public LoopbackRoom {
 protected:
  // a (master, owns 1001) and b in room "r", plus a raw peer that joined as actor 3.
  void SetUp() override {
    LoopbackRoom::SetUp();
    a_ = &in_room("a", "r", true);
    b_ = &in_room("b", "r");
    view_ = a_->client.instantiate("Avatar", {}, {});
    EnetClientSettings es;
    es.port = server_->port();
    raw_ = std::make_unique<RawPeer>(make_enet_client(es));
    ASSERT_TRUE(pump([&] { return raw_->connected; }));
    raw_->send(HelloMsg{kProtocolVersion, "hushwood", "1", "mallory"});
    raw_->send(JoinRoomMsg{"r"});
    ASSERT_TRUE(pump([&] { return raw_->last<JoinedRoomMsg>() && raw_->last<InstantiatedMsg>(); }));
    ASSERT_EQ(raw_->last<JoinedRoomMsg>()->my_actor, 3u);
    ASSERT_TRUE(run_until([&] { return b_->rec.has("entered 3"); }));
    a_->rec.clear();
    b_->rec.clear();
  }
  void TearDown() override {
    raw_.reset();
    LoopbackRoom::TearDown();
  }

  bool pump(const std::function<bool()>& done, double timeout_s = 8.0) {
    return run_until(
        [&] {
          raw_->service();
          return done();
        },
        timeout_s);
  }
  // The honest players can still talk to each other.
  void expect_room_intact(std::size_t players) {
    a_->client.rpc(view_, "StillHere", Target::Others, {std::int32_t{1}});
    ASSERT_TRUE(run_until([&] { return !b_->rec.rpcs.empty() && b_->rec.rpcs.back().method == "StillHere"; }));
    EXPECT_EQ(b_->rec.rpcs.back().sender, 1);
    EXPECT_EQ(a_->client.players().size(), players);
    EXPECT_EQ(b_->client.players().size(), players);
  }

  Phone* a_ = nullptr;
  Phone* b_ = nullptr;
  int view_ = 0;
  std::unique_ptr<RawPeer> raw_;
};

TEST_F(HostilePeer, TheServerStampsTheSenderAndDropsAForgedOne) {
  // The client's call message has no sender field: whatever it sends arrives as actor 3.
  raw_->send(RpcMsg{static_cast<std::uint32_t>(view_), "Hi", Target::Others, false, {}});
  ASSERT_TRUE(pump([&] { return !b_->rec.rpcs.empty(); }));
  EXPECT_EQ(b_->rec.rpcs[0].sender, 3);

  // A server-to-client call with a forged sender is not a message the server accepts.
  raw_->send_bytes(encode(ServerMessage(RpcCallMsg{1, static_cast<std::uint32_t>(view_), "Forged", {}})));
  ASSERT_TRUE(pump([&] { return raw_->disconnected; }));
  ASSERT_NE(raw_->last<DroppedMsg>(), nullptr);
  EXPECT_EQ(raw_->last<DroppedMsg>()->code, code::kMalformed);
  ASSERT_TRUE(run_until([&] { return a_->rec.has("left 3") && b_->rec.has("left 3"); }));
  settle();
  for (const auto& r : b_->rec.rpcs) EXPECT_NE(r.method, "Forged");
  expect_room_intact(2);
  EXPECT_TRUE(server_logged("dropped"));
}

TEST_F(HostilePeer, StreamsDestroysAndIdsOnOthersObjectsAreRefusedAndThePeerStays) {
  auto v = static_cast<std::uint32_t>(view_);
  raw_->send(StreamMsg{v, {1.0f}}, kChannelStream);
  raw_->send(StreamMsg{5, {1.0f}}, kChannelStream);  // a scene object: only the master streams it
  raw_->send(DestroyMsg{v});
  raw_->send(InstantiateMsg{"Avatar", 1005, {}, {}, {}});  // an id from a's range
  raw_->send(InstantiateMsg{"Avatar", v, {}, {}, {}});     // an id in use
  raw_->send(LoadLevelMsg{4});                             // not the master
  raw_->send(RpcMsg{static_cast<std::uint32_t>(view_), "Marker", Target::All, false, {}});
  ASSERT_TRUE(pump([&] { return !b_->rec.rpcs.empty(); }));
  settle();
  EXPECT_TRUE(b_->rec.streams.empty());
  EXPECT_TRUE(b_->rec.destroyed.empty());
  EXPECT_TRUE(b_->rec.instantiated.empty());
  EXPECT_TRUE(b_->rec.levels.empty());
  EXPECT_EQ(b_->client.owner_of(view_), 1);
  EXPECT_FALSE(raw_->disconnected);
  EXPECT_TRUE(server_logged("refused stream on view 1001"));
  EXPECT_TRUE(server_logged("refused destroy of view 1001"));
  expect_room_intact(3);
}

TEST_F(HostilePeer, MasterOnlyCallsFromAnotherClientAreRefused) {
  raw_->send(RpcMsg{5, "SpawnGg", Target::All, false, {}});
  raw_->send(RpcMsg{static_cast<std::uint32_t>(view_), "Marker", Target::All, false, {}});
  ASSERT_TRUE(pump([&] { return !b_->rec.rpcs.empty(); }));
  settle();
  ASSERT_EQ(b_->rec.rpcs.size(), 1u);
  EXPECT_EQ(b_->rec.rpcs[0].method, "Marker");
  EXPECT_TRUE(server_logged("refused master-only call 'SpawnGg' from a client that is not the master"));
  a_->client.rpc(5, "SpawnGg", Target::Others);  // the master's own goes through
  ASSERT_TRUE(run_until([&] { return b_->rec.rpcs.size() == 2; }));
  EXPECT_EQ(b_->rec.rpcs[1].method, "SpawnGg");
  EXPECT_FALSE(raw_->disconnected);
}

TEST_F(HostilePeer, GarbageBytesDropOnlyTheirSender) {
  Bytes garbage = {13, 0xE9, 0x07, 0x05, 0x03, 0xFF, 0xFF, 0xFF, 0x7F, 0x00};
  raw_->send_bytes(garbage, kChannelStream);
  ASSERT_TRUE(pump([&] { return raw_->disconnected; }));
  ASSERT_TRUE(run_until([&] { return b_->rec.has("left 3"); }));
  expect_room_intact(2);
}

TEST_F(LoopbackRoom, ClientsOfAnotherApplicationOrProtocolAreTurnedAway) {
  for (auto [app, version] :
       {std::pair<const char*, std::uint16_t>{"other-game", kProtocolVersion}, {"hushwood", 99}}) {
    EnetClientSettings es;
    es.port = server_->port();
    RawPeer raw(make_enet_client(es));
    ASSERT_TRUE(run_until([&] {
      raw.service();
      return raw.connected;
    }));
    raw.send(HelloMsg{version, app, "1", "x"});
    ASSERT_TRUE(run_until([&] {
      raw.service();
      return raw.disconnected;
    })) << app;
    EXPECT_EQ(raw.count<WelcomeMsg>(), 0);
  }
}

}  // namespace
}  // namespace hw::services::testing
