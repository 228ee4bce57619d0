// The same server code on the in-process transport, on simulated time: limits, rates and
// what the server says (or does not say) to a peer that has not said hello.
#include "inproc_fixture.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

TEST_F(InProcRoom, TheRoomFlowRunsWithoutSockets) {
  Client& a = client("a");
  Client& b = client("b");
  ASSERT_TRUE(gather({&a, &b}, "r"));
  ASSERT_TRUE(b.client.in_room());
  int view = a.client.instantiate("Avatar", {}, {});
  a.client.rpc(view, "Hello", Target::All, {std::string("hi")});
  run(0.05);
  EXPECT_EQ(b.rec.object_events, (std::vector<std::string>{"inst Avatar 1001", "rpc Hello 1001 from 1 \"hi\""}));
  EXPECT_TRUE(logged("joined: 10.0.0.2 'b' in room 'r' as actor 2"));
}

TEST_F(InProcRoom, AFlooderIsDroppedAndItsRoomCarriesOn) {
  Client& a = client("a");
  Client& b = client("b");
  ASSERT_TRUE(gather({&a, &b}, "r"));
  for (int i = 0; i < 1000; ++i) b.client.rpc(7, "Spam", Target::Others);
  run(0.05);
  EXPECT_EQ(b.rec.disconnect_cause, DisconnectCause::DroppedByServer);
  EXPECT_EQ(b.rec.disconnect_code, code::kRateLimited);
  EXPECT_LE(a.rec.rpcs.size(), static_cast<std::size_t>(server_->settings().message_burst));
  EXPECT_TRUE(a.rec.has("left 2"));
  EXPECT_TRUE(a.client.in_room());
  EXPECT_TRUE(logged("messages per second"));
}

TEST_F(InProcRoom, BeforeHelloTheServerNeverRepliesWithMoreThanItReceived) {
  // A wrong version: the refusal fits within the hello's own bytes.
  RawPeer& old = raw("10.1.0.1");
  Bytes hello = encode(ClientMessage(HelloMsg{99, "", "", ""}));
  old.send_bytes(hello);
  run(0.05);
  EXPECT_TRUE(old.disconnected);
  // RawPeer notes each size before it decodes the message, so this sum also covers replies that
  // could not be decoded.
  std::size_t replied = 0;
  for (auto s : old.sizes) replied += s;
  EXPECT_LE(replied, hello.size());

  // Anything but a hello first, or a tiny garbage datagram: no reply at all.
  for (Bytes first : {encode(ClientMessage(JoinRandomMsg{})), Bytes{0xFF}}) {
    RawPeer& r = raw("10.1.0.2");
    r.send_bytes(first);
    run(0.05);
    EXPECT_TRUE(r.disconnected);
    EXPECT_TRUE(r.sizes.empty());
  }

  // Silence is dropped after the hello timeout.
  RawPeer& mute = raw("10.1.0.3");
  run(server_->settings().hello_timeout_s + 1.1);
  EXPECT_TRUE(mute.disconnected);
  EXPECT_TRUE(mute.sizes.empty());
}

TEST_F(InProcRoom, ConnectionAttemptsPerAddressAreCapped) {
  ensure_started();
  std::vector<RawPeer*> peers;
  for (int i = 0; i < 30; ++i) {
    // Built by hand because raw() would run a step for each peer and let time pass. This way all
    // 30 attempts meet the server in the same step. With a burst of 10, for example, 20 of them
    // would have to be refused.
    raws_.push_back(std::make_unique<RawPeer>(hub_.client("10.2.0.1")));
    peers.push_back(raws_.back().get());
  }
  run(0.01);
  int refused = 0;
  for (RawPeer* p : peers) refused += p->disconnected;
  EXPECT_EQ(refused, 30 - static_cast<int>(server_->settings().connect_burst_per_address));
  RawPeer& other = raw("10.2.0.2");  // another address is not affected
  EXPECT_FALSE(other.disconnected);
  EXPECT_TRUE(logged("too many attempts per second"));
}

TEST_F(InProcRoom, SizesAndNamesOverTheirLimitsAreRefused) {
  Client& a = client("a");
  struct Case {
    std::string name;
    int max_players;
    std::int16_t code;
  };
  for (const Case& c : std::vector<Case>{{std::string(33, 'x'), 4, code::kInvalidArgument},
                                         {"", 4, code::kInvalidArgument},
                                         {"tab\there", 4, code::kInvalidArgument},
                                         {"ok", 0, code::kInvalidArgument},
                                         {"ok", 17, code::kInvalidArgument}}) {
    a.rec.clear();
    a.client.create_room(c.name, {.max_players = c.max_players});
    run(0.03);
    EXPECT_EQ(a.rec.failed_code, c.code) << c.name << " " << c.max_players;
    EXPECT_FALSE(a.client.in_room());
  }

  // The client knows the server's limits from the welcome and refuses locally what the
  // server would refuse or drop it for, before running anything on its own copy.
  a.client.create_room("r");
  run(0.03);
  EXPECT_EQ(a.client.limits().max_string_value_bytes, server_->settings().max_string_value_bytes);
  std::size_t before = a.rec.rpcs.size();
  EXPECT_FALSE(a.client.rpc(7, "Long", Target::All, {std::string(600, 'x')}));
  EXPECT_FALSE(a.client.rpc(7, "Big", Target::All,
                            {std::string(500, 'x'), std::string(500, 'y'), std::string(500, 'z'), std::string(500, 'w'),
                             std::string(500, 'v'), std::string(500, 'u'), std::string(500, 't'), std::string(500, 's'),
                             std::string(500, 'r')}));
  EXPECT_EQ(a.rec.rpcs.size(), before) << "nothing ran locally";
  a.client.set_nickname(std::string(40, 'n'));
  EXPECT_EQ(a.client.nickname(), "a");
  run(0.03);
  EXPECT_TRUE(a.client.in_room());

  // A peer that sends them anyway: an oversized message or nickname drops it, a long
  // string argument is refused.
  struct Drop {
    const char* what;
    ClientMessage msg;
    std::int16_t code;
  };
  for (const Drop& d :
       std::vector<Drop>{{"oversized",
                          RpcMsg{7,
                                 "Big",
                                 Target::Others,
                                 false,
                                 {std::string(1000, 'x'), std::string(1000, 'y'), std::string(1000, 'z'),
                                  std::string(1000, 'w'), std::string(200, 'v')}},
                          code::kMalformed},
                         {"long nickname", SetNicknameMsg{std::string(40, 'n')}, code::kInvalidArgument}}) {
    RawPeer& r = raw("10.3.0.1");
    r.send(HelloMsg{kProtocolVersion, "hushwood", "1", "m"});
    r.send(JoinRoomMsg{"r"});
    run(0.03);
    ASSERT_NE(r.last<JoinedRoomMsg>(), nullptr) << d.what;
    r.send(d.msg);
    run(0.03);
    EXPECT_TRUE(r.disconnected) << d.what;
    ASSERT_NE(r.last<DroppedMsg>(), nullptr) << d.what;
    EXPECT_EQ(r.last<DroppedMsg>()->code, d.code) << d.what;
  }
  EXPECT_TRUE(logged("over the limit"));
  EXPECT_TRUE(a.client.in_room());
}

}  // namespace
}  // namespace hw::services::testing
