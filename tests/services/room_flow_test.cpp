// Lobby, rooms and players over loopback ENet with four clients.
#include "loopback_fixture.hpp"

namespace hw::services::testing {
namespace {

using net::code::kNoRandomMatch;
using net::code::kRoomFull;
using net::code::kRoomNameTaken;
using net::code::kRoomNotFound;

TEST_F(LoopbackRoom, LobbyListsVisibleRoomsWithCountsAndRemovalFlags) {
  Phone& watcher = phone("watcher");
  ASSERT_TRUE(watcher.client.join_lobby());
  ASSERT_TRUE(run_until([&] { return watcher.rec.has("joined_lobby") && watcher.rec.has("room_list"); }));
  EXPECT_TRUE(watcher.rec.rooms.empty());

  Phone& a = in_room("a", "10001", true, {.max_players = 3});
  in_room("hider", "20002", true, {.max_players = 4, .visible = false});
  in_room("closed", "30003", true, {.max_players = 4, .open = false});
  // contains() comes before any lookup here, because operator[] would insert an empty entry for a
  // missing name, and the later waits for the room to vanish from the list would then be misled by
  // it.
  ASSERT_TRUE(run_until([&] { return watcher.rec.rooms.contains("10001"); }));
  EXPECT_EQ(watcher.rec.rooms["10001"].players, 1);
  EXPECT_EQ(watcher.rec.rooms["10001"].max_players, 3);

  Phone& b = in_room("b", "10001");
  ASSERT_TRUE(run_until([&] { return watcher.rec.rooms["10001"].players == 2; }));
  // That a room is absent says something only once its listing has had time to arrive, so this
  // waits before the two negative checks.
  settle();
  EXPECT_FALSE(watcher.rec.rooms.contains("20002")) << "a hidden room is never listed";
  EXPECT_FALSE(watcher.rec.rooms.contains("30003")) << "nor a closed one";

  // A full room leaves the list and comes back when a seat frees up.
  Phone& c = in_room("c", "10001");
  // c took the third of three seats, so the room is full although it still exists and is open.
  ASSERT_TRUE(run_until([&] { return !watcher.rec.rooms.contains("10001"); }));
  c.client.leave_room();
  ASSERT_TRUE(run_until([&] { return watcher.rec.rooms.contains("10001"); }));
  EXPECT_EQ(watcher.rec.rooms["10001"].players, 2);

  // The room empties: it leaves the list through an entry with the removed flag.
  a.client.leave_room();
  b.client.leave_room();
  ASSERT_TRUE(run_until([&] { return !watcher.rec.rooms.contains("10001"); }));
  EXPECT_TRUE(a.rec.has("left_room"));
  EXPECT_FALSE(a.client.in_room());
  EXPECT_EQ(a.client.state(), net::ClientState::ConnectedToMaster);
}

TEST_F(LoopbackRoom, JoinByNameRandomJoinAndTheirFailureCodes) {
  Phone& a = in_room("a", "10001", true, {.max_players = 2});
  in_room("h", "30003", true, {.visible = false});
  in_room("shut", "40004", true, {.open = false});

  Phone& b = phone("b");
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string event;
  };
  std::vector<Case> cases = {
      {"a taken name", [&] { b.client.create_room("10001"); }, "create_failed " + std::to_string(kRoomNameTaken)},
      {"a missing room", [&] { b.client.join_room("99999"); }, "join_failed " + std::to_string(kRoomNotFound)},
      {"a closed room", [&] { b.client.join_room("40004"); }, "join_failed " + std::to_string(net::code::kRoomClosed)},
  };
  for (auto& c : cases) {
    b.rec.clear();
    c.act();
    ASSERT_TRUE(run_until([&] { return b.rec.has(c.event); })) << c.what;
    EXPECT_EQ(b.client.state(), net::ClientState::ConnectedToMaster) << c.what;
  }

  // Random join takes the visible, open room with space, never the hidden one.
  ASSERT_TRUE(b.client.join_random_room());
  ASSERT_TRUE(run_until([&] { return b.client.in_room(); }));
  EXPECT_EQ(b.client.current_room()->name, "10001");
  EXPECT_EQ(b.client.current_room()->player_count, 2);
  EXPECT_EQ(b.client.current_room()->max_players, 2);

  Phone& c = phone("c");
  c.client.join_room("10001");
  ASSERT_TRUE(run_until([&] { return c.rec.has("join_failed " + std::to_string(kRoomFull)); }));
  c.client.join_random_room();
  ASSERT_TRUE(run_until([&] { return c.rec.has("random_failed " + std::to_string(kNoRandomMatch)); }));

  // The hidden room is joinable by its name.
  c.client.join_room("30003");
  ASSERT_TRUE(run_until([&] { return c.client.in_room(); }));
  EXPECT_EQ(c.client.players().size(), 2u);
  EXPECT_TRUE(a.rec.has("entered 2"));
  EXPECT_TRUE(server_logged("refused join"));
}

TEST_F(LoopbackRoom, PlayersInJoinOrderAndMasterHandOverToTheLongestPresent) {
  Phone& a = in_room("Ann", "10001", true);
  Phone& b = in_room("Bob", "10001");
  Phone& c = in_room("Cid", "10001");
  Phone& d = in_room("Dee", "10001");
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 4; }));
  for (Phone* p : {&a, &b, &c, &d}) {
    ASSERT_EQ(p->client.players().size(), 4u);
    std::vector<std::string> nicks;
    for (const auto& pl : p->client.players()) nicks.push_back(pl.nickname);
    EXPECT_EQ(nicks, (std::vector<std::string>{"Ann", "Bob", "Cid", "Dee"}));
    EXPECT_EQ(p->client.master_actor(), 1);
  }
  EXPECT_TRUE(a.client.is_master_client());
  EXPECT_FALSE(b.client.is_master_client());

  a.client.leave_room();
  ASSERT_TRUE(run_until(
      [&] { return b.rec.master_switched_to == 2 && c.rec.master_switched_to == 2 && d.rec.master_switched_to == 2; }));
  EXPECT_TRUE(b.client.is_master_client());
  EXPECT_FALSE(c.client.is_master_client());
  EXPECT_TRUE(c.rec.has("left 1"));
  EXPECT_TRUE(c.client.players()[0].is_master);
  EXPECT_EQ(c.client.players()[0].nickname, "Bob");

  // Scene objects follow the master: the new one streams them, the others read.
  EXPECT_EQ(c.client.owner_of(5), 2);
  EXPECT_TRUE(b.client.is_mine(5));
  EXPECT_FALSE(c.client.send_stream(5, {1.0f}));
  ASSERT_TRUE(b.client.send_stream(5, {2.0f}));
  ASSERT_TRUE(run_until([&] { return !c.rec.streams.empty() && !d.rec.streams.empty(); }));
  EXPECT_EQ(c.rec.streams[0].first, 5);

  // Nicknames change at any time and everyone sees it.
  d.client.set_nickname("Dora");
  ASSERT_TRUE(run_until([&] { return b.rec.has("nick 4 Dora") && c.rec.has("nick 4 Dora"); }));
  EXPECT_EQ(d.client.local_player()->nickname, "Dora");

  // The master drops off the network without saying goodbye: the next in line takes over.
  phones_[1]->client.disconnect();
  ASSERT_TRUE(run_until([&] { return c.client.is_master_client(); }));
  EXPECT_EQ(d.rec.master_switched_to, 3);
}

TEST_F(LoopbackRoom, StoppingTheEmbeddedServerTellsItsClients) {
  Phone& a = in_room("a", "r", true);
  Phone& b = phone("b");
  server_->stop();
  // a is in a room and b is only connected, and both must hear of the shutdown. The wait covers
  // both, so the codes below are read after each has been told.
  ASSERT_TRUE(run_until([&] {
    return a.rec.disconnect_cause != net::DisconnectCause::None && b.rec.disconnect_cause != net::DisconnectCause::None;
  }));
  EXPECT_EQ(a.rec.disconnect_cause, net::DisconnectCause::DroppedByServer);
  EXPECT_EQ(a.rec.disconnect_code, net::code::kShuttingDown);
  EXPECT_EQ(b.rec.disconnect_code, net::code::kShuttingDown);
  EXPECT_FALSE(a.client.in_room());
  // Being dropped ends the stay in the room but is reported as a disconnect; left_room is what a
  // client gets after asking to leave.
  EXPECT_FALSE(a.rec.has("left_room"));
}

}  // namespace
}  // namespace hw::services::testing
