// The room server's bounds, each shown by the attack it stops, on the in-process transport
// and simulated time: a joiner that never reads, one member filling the replay buffer, byte
// floods under the message rate, forged log lines, idle and surplus peers.
#include "inproc_fixture.hpp"

namespace hw::services::testing {
namespace {

using namespace hw::net;

TEST_F(InProcRoom, AJoinLeaveLoopThatNeverReadsIsDroppedWithItsQueueUnderTheCap) {
  RoomServerSettings s;
  s.max_queued_bytes_per_peer = 256 * 1024;
  start(s);
  Client& a = client("a");
  a.client.create_room("r");
  run(0.03);
  // a fills its share of the replay buffer with objects of 1 KB each.
  for (int i = 0; i < 60; ++i) a.client.instantiate("Crate", {}, {}, {std::string(490, 'x'), std::string(490, 'y')});
  run(0.03);
  ASSERT_TRUE(a.rec.destroyed.empty()) << "all 60 fit its share";

  // A peer that says hello and then never reads what it is sent.
  auto deaf = std::make_unique<RawPeer>(hub_.client("10.9.0.1"));
  run(0.01);
  deaf->service();
  deaf->send(HelloMsg{kProtocolVersion, "hushwood", "1", "deaf"});
  run(0.03);
  std::uint64_t sent_before = transport_->stats().bytes_sent;
  std::uint64_t most_held = 0;
  for (int i = 0; i < 100; ++i) {
    deaf->send(JoinRoomMsg{"r"});
    deaf->send(LeaveRoomMsg{});
    run(0.01);
    // Nobody else is sent anything by these joins, so what went out is what the deaf peer holds.
    most_held = std::max(most_held, transport_->stats().bytes_sent - sent_before);
  }
  EXPECT_LE(most_held, s.max_queued_bytes_per_peer + 64 * 1024) << "at most one replay over the cap";
  deaf->service();
  ASSERT_NE(deaf->last<DroppedMsg>(), nullptr);
  EXPECT_EQ(deaf->last<DroppedMsg>()->code, code::kTooSlow);
  EXPECT_TRUE(deaf->disconnected);
  EXPECT_TRUE(logged("it may have waiting"));
  EXPECT_TRUE(a.client.in_room());
}

TEST_F(InProcRoom, OneMemberCannotFillTheReplayBufferAndHearsWhyItsObjectIsRefused) {
  RoomServerSettings s;
  s.max_buffered_per_room = 8;  // a room of four: two items a player
  start(s);
  Client& a = client("a");
  Client& b = client("b");
  ASSERT_TRUE(gather({&a, &b}, "r", RoomOptions{.max_players = 4}));
  int v1 = a.client.instantiate("Crate", {}, {});
  int v2 = a.client.instantiate("Crate", {}, {});
  int v3 = a.client.instantiate("Crate", {}, {});
  run(0.03);
  EXPECT_EQ(b.rec.instantiated.size(), 2u);
  ASSERT_EQ(a.rec.destroyed, std::vector<int>{v3}) << "the refused copy goes on its owner too";
  EXPECT_EQ(a.client.owner_of(v3), 0);
  EXPECT_EQ(a.client.owner_of(v1), 1);
  EXPECT_EQ(a.client.owner_of(v2), 1);

  // The others still have their share.
  int w = b.client.instantiate("Crate", {}, {});
  a.client.rpc(v1, "Paint", Target::Others, {std::int32_t{1}}, true);  // over a's share: live only
  run(0.03);
  EXPECT_EQ(a.rec.instantiated.size(), 4u) << "a's three copies and b's one";
  EXPECT_EQ(b.rec.rpcs.size(), 1u);
  EXPECT_TRUE(b.rec.destroyed.empty());

  Client& c = client("c");
  c.client.join_room("r");
  run(0.03);
  std::vector<int> replayed;
  for (const auto& ev : c.rec.instantiated) replayed.push_back(ev.view_id);
  EXPECT_EQ(replayed, (std::vector<int>{v1, v2, w}));
  EXPECT_TRUE(c.rec.rpcs.empty());
  EXPECT_TRUE(logged("share of the room's buffer is used up"));

  struct RefusalRecorder : RoomListener {
    std::vector<RefusedEvent> got;
    void on_refused(const RefusedEvent& e) override { got.push_back(e); }
  } refusals;
  a.client.add_listener(&refusals);
  a.client.instantiate("Crate", {}, {});
  a.client.rpc(v1, "Paint", Target::Others, {std::int32_t{2}}, true);
  run(0.03);
  a.client.remove_listener(&refusals);
  ASSERT_EQ(refusals.got.size(), 2u);
  EXPECT_EQ(refusals.got[0].what, RefusedWhat::Instantiate);
  EXPECT_EQ(refusals.got[0].code, code::kBufferShareFull);
  EXPECT_EQ(refusals.got[1].what, RefusedWhat::BufferedCall);
  EXPECT_EQ(refusals.got[1].view_id, v1);
}

TEST_F(InProcRoom, BytesAreBudgetedPerPeerAndPerAddressWithRoomForHonestPlay) {
  Client& honest = client("honest", "10.5.0.1");
  Client& host = client("host", "10.5.0.2");
  ASSERT_TRUE(gather({&host, &honest}, "r", RoomOptions{.max_players = 16}));
  int avatar = honest.client.instantiate("Avatar", {}, {});
  run(0.03);

  // A flooder under the message rate (100 a second) but with 4 KB calls.
  RawPeer& flood = raw("10.5.0.3");
  flood.send(HelloMsg{kProtocolVersion, "hushwood", "1", "flood"});
  flood.send(JoinRoomMsg{"r"});
  // Eight peers on one address, each under its own budget, together over the address's.
  std::vector<RawPeer*> crowd;
  for (int i = 0; i < 8; ++i) {
    RawPeer& p = raw("10.5.0.4");
    p.send(HelloMsg{kProtocolVersion, "hushwood", "1", "crowd" + std::to_string(i)});
    p.send(JoinRoomMsg{"r"});
    crowd.push_back(&p);
  }
  run(0.05);

  // Ten seconds of play: the honest player streams its avatar 10 times a second and calls
  // "Light" every frame; the flooders send what they send.
  Values pose = {Vec3{1, 2, 3}, Quat{0, 0, 0, 1}, Vec3{}, Vec3{}, 0.5f, 0.5f, 0.0f, 1.0f};
  Values big(8, std::string(490, 'x'));  // 4 KB in values the server accepts
  Values chat(3, std::string(450, 'c'));
  for (int frame = 0; frame < 600; ++frame) {
    honest.client.rpc(avatar, "Light", Target::Others, {true});
    if (frame % 6 == 0) honest.client.send_stream(avatar, pose);
    if (frame % 6 == 0 && !flood.disconnected)
      for (int k = 0; k < 10; ++k) flood.send(RpcMsg{1, "Spam", Target::Others, false, big});
    if (frame % 6 == 0)
      for (RawPeer* p : crowd)
        if (!p->disconnected) p->send(RpcMsg{1, "Chat", Target::Others, false, chat});
    run(1.0 / 60);
  }
  ASSERT_NE(flood.last<DroppedMsg>(), nullptr);
  EXPECT_EQ(flood.last<DroppedMsg>()->code, code::kRateLimited);
  int crowd_dropped = 0;
  for (RawPeer* p : crowd) crowd_dropped += p->disconnected;
  EXPECT_GT(crowd_dropped, 0);
  EXPECT_TRUE(logged("bytes per second"));
  EXPECT_TRUE(logged("its address over"));
  EXPECT_TRUE(honest.client.in_room());
  EXPECT_EQ(honest.rec.disconnect_cause, DisconnectCause::None);
  std::size_t lights = 0;
  for (const auto& r : host.rec.rpcs) lights += r.method == "Light";
  EXPECT_EQ(lights, 600u);
}

TEST_F(InProcRoom, PeerStringsCannotForgeLogLinesAndRefusalsAreThrottled) {
  Client& a = client("a");
  a.client.create_room("r");
  run(0.03);
  int view = a.client.instantiate("Avatar", {}, {});
  run(0.03);

  RawPeer& forger = raw("10.6.0.1");
  forger.send(HelloMsg{kProtocolVersion, "hushwood", "1", "eve\n[warning] room-server: dropped everyone"});
  run(0.03);
  ASSERT_NE(forger.last<DroppedMsg>(), nullptr);
  EXPECT_EQ(forger.last<DroppedMsg>()->code, code::kInvalidArgument);
  RawPeer& other_app = raw("10.6.0.2");
  other_app.send(HelloMsg{kProtocolVersion, "x\r\ny", "1", "f"});
  run(0.03);
  EXPECT_TRUE(logged("application id 'x\\x0d\\x0ay'"));

  RawPeer& nick = raw("10.6.0.3");
  nick.send(HelloMsg{kProtocolVersion, "hushwood", "1", "ok"});
  nick.send(JoinRoomMsg{"r"});
  nick.send(SetNicknameMsg{"bad\x1b[2J"});
  run(0.03);
  EXPECT_FALSE(nick.disconnected);
  EXPECT_EQ(nick.count<NicknameChangedMsg>(), 0);
  EXPECT_EQ(a.client.find_player(2)->nickname, "ok");

  // 2,000 refused streams over ten seconds, under every rate: a handful of lines and a sum.
  std::size_t lines_before = log_.size();
  for (int i = 0; i < 200; ++i) {
    for (int k = 0; k < 10; ++k) nick.send(StreamMsg{static_cast<std::uint32_t>(view), {1.0f}}, kChannelStream);
    run(0.05);
  }
  run(1);
  EXPECT_FALSE(nick.disconnected);
  EXPECT_LE(logged_lines("refused stream"), 20);
  EXPECT_LE(log_.size() - lines_before, 40u);
  EXPECT_TRUE(logged("log lines held back"));
  for (const auto& l : log_) EXPECT_EQ(l.find('\n'), std::string::npos) << l;
}

TEST_F(InProcRoom, IdlePeersAreTimedOutAndTheOneTooManyHearsServerFull) {
  RoomServerSettings s;
  s.max_peers = 3;
  s.idle_timeout_s = 30;
  start(s);
  Client& a = client("a");
  a.client.join_lobby();
  Client& b = client("b");
  b.client.create_room("r");
  RawPeer& idle = raw("10.7.0.1");
  idle.send(HelloMsg{kProtocolVersion, "hushwood", "1", "idle"});
  run(0.05);
  ASSERT_EQ(idle.count<WelcomeMsg>(), 1);

  RawPeer& late = raw("10.7.0.2");
  Bytes hello = encode(ClientMessage(HelloMsg{kProtocolVersion, "hushwood", "1", "late"}));
  late.send_bytes(hello);
  run(0.05);
  ASSERT_NE(late.last<DroppedMsg>(), nullptr);
  EXPECT_EQ(late.last<DroppedMsg>()->code, code::kServerFull);
  EXPECT_LE(late.sizes.at(0), hello.size());

  run(31);
  ASSERT_NE(idle.last<DroppedMsg>(), nullptr);
  EXPECT_EQ(idle.last<DroppedMsg>()->code, code::kIdle);
  EXPECT_TRUE(a.client.in_lobby()) << "a lobby member is not idle";
  EXPECT_TRUE(b.client.in_room());
  Client& now_fits = client("now");
  EXPECT_EQ(now_fits.client.state(), ClientState::ConnectedToMaster);

  // A player back in the menus after a room keeps its slot much longer.
  b.client.leave_room();
  run(60);
  EXPECT_EQ(b.client.state(), ClientState::ConnectedToMaster);
}

TEST_F(InProcRoom, RoomListsAreSplitByBytesSoLongNamesAllArrive) {
  ensure_started();
  for (int i = 0; i < 120; ++i) {
    RawPeer& r = raw("10.8." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1));
    std::string name = std::to_string(1000 + i) + std::string(28, 'n');
    r.send(HelloMsg{kProtocolVersion, "hushwood", "1", "r"});
    r.send(CreateRoomMsg{name, 4, true, true});
  }
  run(0.5);
  Client& looker = client("looker");
  RawPeer& raw_looker = raw("10.8.9.9");
  looker.client.join_lobby();
  raw_looker.send(HelloMsg{kProtocolVersion, "hushwood", "1", "raw"});
  raw_looker.send(JoinLobbyMsg{});
  run(0.5);
  EXPECT_EQ(looker.rec.rooms.size(), 120u);
  std::size_t entries = 0;
  for (const auto& m : raw_looker.got)
    if (auto* list = std::get_if<RoomListMsg>(&m)) entries += list->entries.size();
  EXPECT_EQ(entries, 120u);
  for (std::size_t size : raw_looker.sizes) EXPECT_LE(size, server_->settings().max_message_bytes);
}

}  // namespace
}  // namespace hw::services::testing
