// Networked objects, remote calls, buffered replay, streams and scene sync over loopback ENet.
#include "loopback_fixture.hpp"

namespace hw::services::testing {
namespace {

using net::Quat;
using net::Target;
using net::Values;
using net::Vec3;

TEST_F(LoopbackRoom, InstantiationAndCallsReachEveryoneAndToAllRunsOnTheSenderAtOnce) {
  Phone& a = in_room("a", "r", true);
  Phone& b = in_room("b", "r");
  Phone& c = in_room("c", "r");
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 3; }));

  int view = b.client.instantiate("Avatar", Vec3{1, 2, 3}, Quat{0, 1, 0, 0}, {std::int32_t{5}});
  EXPECT_EQ(view, 2001);
  ASSERT_EQ(b.rec.instantiated.size(), 1u) << "the creator's copy is made at once";
  EXPECT_TRUE(b.rec.instantiated[0].is_mine);

  b.client.rpc(view, "ClaimWeapon", Target::All, {std::int32_t{17}, std::string("x"), Vec3{1, 0, 0}});
  EXPECT_EQ(b.rec.rpcs.size(), 1u) << "to all runs on the sender at once";
  b.client.rpc(view, "Others", Target::Others);
  b.client.rpc(view, "Master", Target::MasterClient, {true});
  ASSERT_TRUE(run_until([&] { return a.rec.rpcs.size() == 3 && c.rec.rpcs.size() == 2; }));
  settle();

  for (Phone* p : {&a, &c}) {
    ASSERT_EQ(p->rec.instantiated.size(), 1u);
    const auto& ev = p->rec.instantiated[0];
    EXPECT_EQ(ev.template_name, "Avatar");
    EXPECT_EQ(ev.owner, 2);
    EXPECT_EQ(ev.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(ev.rotation, (Quat{0, 1, 0, 0}));
    EXPECT_EQ(ev.data, Values{std::int32_t{5}});
    EXPECT_FALSE(ev.is_mine);
    EXPECT_EQ(p->client.owner_of(view), 2);
  }
  EXPECT_EQ(a.rec.object_events,
            (std::vector<std::string>{"inst Avatar 2001", "rpc ClaimWeapon 2001 from 2 17 \"x\" (1,0,0)",
                                      "rpc Others 2001 from 2", "rpc Master 2001 from 2 true"}));
  EXPECT_EQ(c.rec.object_events,
            (std::vector<std::string>{"inst Avatar 2001", "rpc ClaimWeapon 2001 from 2 17 \"x\" (1,0,0)",
                                      "rpc Others 2001 from 2"}));
  EXPECT_EQ(b.rec.rpcs.size(), 1u) << "others and master calls do not come back to the sender";

  // Only the owner destroys.
  EXPECT_FALSE(a.client.destroy(view));
  EXPECT_TRUE(b.client.destroy(view));
  ASSERT_TRUE(run_until([&] { return a.rec.destroyed.size() == 1 && c.rec.destroyed.size() == 1; }));
  EXPECT_EQ(a.client.owner_of(view), 0);
}

TEST_F(LoopbackRoom, LateJoinerReplaysBufferedItemsInOrderButNotUnbufferedOnes) {
  Phone& a = in_room("a", "r", true);
  Phone& b = in_room("b", "r");
  Phone& watcher = in_room("w", "r");  // present throughout: sees the order the server saw
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 3; }));
  int gone_soon = 0;
  // 100 buffered items from two senders, interleaved with unbuffered calls and with an
  // object (and its buffered call) destroyed before the late joiner arrives.
  for (int i = 0; i < 50; ++i) {
    Phone& who = i % 2 ? b : a;
    int view = who.client.instantiate("Item", Vec3{float(i), 0, 0}, Quat{});
    who.client.rpc(view, "Live", Target::All, {std::int32_t{i}}, false);
    who.client.rpc(7, "SetColor", Target::Others, {std::int32_t{i}}, true);  // a scene object
    if (i == 10) {
      // a has already made six items by now (i = 0, 2, 4, 6, 8 and 10), so this object is 1007.
      // Once it is destroyed, both its creation and its buffered call must be missing from the
      // replay.
      gone_soon = a.client.instantiate("Temp", {}, {});
      a.client.rpc(gone_soon, "Buffered", Target::All, {}, true);
    }
    if (i % 5 == 0) step();
  }
  a.client.destroy(gone_soon);
  // Each of the 50 turns gives the watcher three events (object, Live, SetColor), and Temp adds
  // three more (object, call, destroy), which makes 153.
  ASSERT_TRUE(run_until([&] { return watcher.rec.object_events.size() == 50 * 3 + 3; }));

  // The expected replay is taken from what the watcher saw, because messages from two senders can
  // interleave differently from run to run. Leaving out the 50 Live calls and the three Temp
  // events turns 153 entries into 100.
  std::vector<std::string> expected;
  for (const auto& e : watcher.rec.object_events) {
    bool temp = e.find(" " + std::to_string(gone_soon)) != std::string::npos;
    if (e.rfind("rpc Live", 0) != 0 && !temp) expected.push_back(e);
  }
  ASSERT_EQ(expected.size(), 100u);

  Phone& late = phone("late");
  late.client.join_room("r");
  // Waits for at least the expected number and then settles, so that surplus items make the
  // comparison fail instead of arriving after it.
  ASSERT_TRUE(run_until([&] { return late.rec.object_events.size() >= expected.size(); }));
  settle();
  EXPECT_EQ(late.rec.object_events, expected);
  EXPECT_EQ(late.client.owner_of(1003), 1);
  EXPECT_EQ(late.client.owner_of(2001), 2);
}

TEST_F(LoopbackRoom, LeaversObjectsAndBufferedCallsAreGoneEverywhere) {
  Phone& a = in_room("a", "r", true);
  Phone& b = in_room("b", "r");
  Phone& c = in_room("c", "r");
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 3; }));
  int keep = a.client.instantiate("Keep", {}, {});
  int v1 = c.client.instantiate("Avatar", {}, {});
  int v2 = c.client.instantiate("PlayerManager", {}, {});
  // The call is made on a's object, which outlives c. The late joiner must still not see it: a
  // buffered call goes when its sender leaves, even if the object it was made on stays.
  c.client.rpc(keep, "FromLeaver", Target::Others, {}, true);
  ASSERT_TRUE(run_until([&] { return a.rec.instantiated.size() == 3 && b.rec.instantiated.size() == 3; }));

  c.client.disconnect();  // no goodbye needed: the server's view of the link decides
  for (Phone* p : {&a, &b}) {
    ASSERT_TRUE(run_until([&] { return p->rec.destroyed.size() == 2; }));
    EXPECT_EQ(p->rec.destroyed, (std::vector<int>{v1, v2}));
    EXPECT_TRUE(run_until([&] { return p->rec.has("left 3"); }));
  }
  Phone& late = phone("late");
  late.client.join_room("r");
  ASSERT_TRUE(run_until([&] { return !late.rec.object_events.empty(); }));
  settle();
  EXPECT_EQ(late.rec.object_events, (std::vector<std::string>{"inst Keep " + std::to_string(keep)}));
}

TEST_F(LoopbackRoom, StreamValuesArriveInOrderAtTheStreamRate) {
  Phone& a = in_room("a", "r", true);
  Phone& b = in_room("b", "r");
  Phone& c = in_room("c", "r");
  int view = a.client.instantiate("Avatar", {}, {});
  ASSERT_TRUE(run_until([&] { return b.rec.instantiated.size() == 1 && c.rec.instantiated.size() == 1; }));

  int sent = 0;
  double start = now();
  // At about ten ticks a second, 1.05 s gives 10 or 11 sends, and the upper bound below leaves one
  // to spare for timing. The counter is sent as a value too, so comparing it with the index on
  // arrival catches a lost, repeated or reordered update.
  while (now() - start < 1.05) {
    if (a.client.take_stream_tick(now()))
      a.client.send_stream(view, {Vec3{float(sent), 0, 0}, Quat{}, std::int32_t{sent}, 0.5f}), ++sent;
    step();
  }
  EXPECT_GE(sent, 10);
  EXPECT_LE(sent, 12);
  for (Phone* p : {&b, &c}) {
    ASSERT_TRUE(run_until([&] { return p->rec.streams.size() >= static_cast<std::size_t>(sent); }));
    settle();
    ASSERT_EQ(p->rec.streams.size(), static_cast<std::size_t>(sent));
    for (int i = 0; i < sent; ++i) {
      const auto& [v, values] = p->rec.streams[i];
      EXPECT_EQ(v, view);
      ASSERT_EQ(values.size(), 4u);
      EXPECT_EQ(std::get<Vec3>(values[0]).x, float(i));
      EXPECT_EQ(std::get<std::int32_t>(values[2]), i);
    }
  }
  EXPECT_TRUE(a.rec.streams.empty());
  EXPECT_FALSE(b.client.send_stream(view, {1.0f})) << "only the owner streams";
}

TEST_F(LoopbackRoom, MastersLevelLoadMovesTheRoomAndHoldsObjectEventsUntilLoaded) {
  Phone& a = in_room("a", "r", true);
  Phone& b = in_room("b", "r");
  Phone& c = phone("c");  // stays outside the room
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 2; }));

  b.client.load_level(5);  // not the master: loads only its own scene
  EXPECT_EQ(b.rec.levels, std::vector<int>{5});
  // Ends b's own load of level 5. If it were still running, finding b in a loading state after the
  // master's call would prove nothing about that call.
  b.client.report_level_progress(1.0f);
  settle();
  EXPECT_TRUE(a.rec.levels.empty());

  a.client.load_level(3);
  EXPECT_EQ(a.rec.levels, std::vector<int>{3});
  ASSERT_TRUE(run_until([&] { return b.rec.levels.size() == 2; }));
  EXPECT_EQ(b.rec.levels.back(), 3);
  EXPECT_TRUE(b.client.level_loading());
  EXPECT_FLOAT_EQ(b.client.level_progress(), 0.0f);

  // While b loads, the master's new objects wait for b's scene to be ready.
  a.client.report_level_progress(1.0f);
  int view = a.client.instantiate("PlayerManager", {}, {});
  a.client.rpc(view, "SpawnGg", Target::All);
  // Both the object and the call on it have reached b by now but are only queued. Waiting for the
  // count of 2 makes the empty event list below meaningful: the events are held back, not still on
  // their way.
  ASSERT_TRUE(run_until([&] { return b.client.held_event_count() == 2; }));
  b.client.report_level_progress(0.5f);
  EXPECT_FLOAT_EQ(b.client.level_progress(), 0.5f);
  EXPECT_TRUE(b.rec.object_events.empty());
  // Half progress released nothing; full progress releases the held events in their original
  // order, and does so inside this call, since the next check runs without a step in between.
  b.client.report_level_progress(1.0f);
  EXPECT_EQ(b.rec.object_events, (std::vector<std::string>{"inst PlayerManager 1001", "rpc SpawnGg 1001 from 1"}));

  // A later joiner loads the room's level on joining.
  c.client.join_room("r");
  // One held event, not two: the object is replayed to c, but SpawnGg was sent without buffering
  // and so is not part of the replay.
  ASSERT_TRUE(run_until([&] { return c.rec.levels == std::vector<int>{3} && c.client.held_event_count() == 1; }));
  EXPECT_TRUE(c.rec.object_events.empty());
  c.client.report_level_progress(1.0f);
  EXPECT_EQ(c.rec.object_events, (std::vector<std::string>{"inst PlayerManager 1001"}));
  EXPECT_TRUE(c.client.level_progress() == 1.0f);
}

}  // namespace
}  // namespace hw::services::testing
