// Offline mode: the same room scenario with one player, no server and no socket.
#include <gtest/gtest.h>

#include "net/recorder.hpp"
#include "net/room_client.hpp"

namespace hw::net {
namespace {

TEST(Offline, RoomOfOneRunsInstantiationCallsAndSceneSyncLocally) {
  RoomClient client;
  testing::Recorder rec;
  client.add_listener(&rec);
  client.set_nickname("Solo");
  client.set_automatic_scene_sync(true);
  client.set_offline_mode(true);
  client.service(0);
  EXPECT_TRUE(rec.has("connected"));

  ASSERT_TRUE(client.create_room("12345"));
  client.service(0.016);
  ASSERT_TRUE(rec.has("joined_room"));
  EXPECT_TRUE(client.in_room());
  EXPECT_TRUE(client.is_master_client());
  ASSERT_EQ(client.players().size(), 1u);
  EXPECT_EQ(client.players()[0].nickname, "Solo");
  EXPECT_EQ(client.current_room()->name, "12345");

  int view = client.instantiate("PlayerManager", Vec3{1, 2, 3}, Quat{});
  EXPECT_EQ(view, 1001);
  EXPECT_TRUE(client.is_mine(view));
  EXPECT_TRUE(client.rpc(view, "SpawnGg", Target::All));
  EXPECT_TRUE(client.rpc(view, "OnlyOthers", Target::Others));
  EXPECT_TRUE(client.rpc(view, "ToMaster", Target::MasterClient, {std::int32_t{7}}, true));
  EXPECT_EQ(rec.object_events, (std::vector<std::string>{"inst PlayerManager 1001", "rpc SpawnGg 1001 from 1",
                                                         "rpc ToMaster 1001 from 1 7"}));
  EXPECT_TRUE(client.take_stream_tick(0.1));
  EXPECT_TRUE(client.send_stream(view, {1.0f}));

  client.load_level(2);
  EXPECT_EQ(rec.levels, std::vector<int>{2});
  EXPECT_TRUE(client.level_loading());
  client.report_level_progress(1.0f);
  EXPECT_FALSE(client.level_loading());

  EXPECT_TRUE(client.destroy(view));
  EXPECT_EQ(rec.destroyed, std::vector<int>{view});
  ASSERT_TRUE(client.leave_room(true));
  client.service(0.032);
  EXPECT_TRUE(rec.has("left_room"));
  EXPECT_FALSE(client.in_room());
  EXPECT_EQ(client.ping_ms(), 0);
}

TEST(Offline, StreamTicksFollowTheRateWithoutBursting) {
  RoomClient client;
  client.set_offline_mode(true);
  client.service(0);
  client.join_random_room();
  client.service(0);
  int ticks = 0;
  // Ten ticks in 60 frames means one per 0.1 s, or every sixth frame.
  for (int frame = 0; frame < 60; ++frame) ticks += client.take_stream_tick(frame / 60.0);  // one second at 60 fps
  EXPECT_EQ(ticks, 10);
  // A two-second stall yields one tick, not twenty.
  EXPECT_TRUE(client.take_stream_tick(3.0));
  // Ticks missed in the stall are dropped, and the next one is timed from the late tick, so 0.01 s
  // later is too soon.
  EXPECT_FALSE(client.take_stream_tick(3.01));
}

TEST(Offline, AListenerMayRemoveItselfOrAnotherFromInsideACallback) {
  RoomClient client;
  // Removes itself, and optionally a second listener, while the client is still handing out the
  // call. The client must cope with its listener list changing during that walk.
  struct Leaver : RoomListener {
    RoomClient* client = nullptr;
    RoomListener* also_remove = nullptr;
    int calls = 0;
    void on_rpc(const RpcEvent&) override {
      ++calls;
      client->remove_listener(this);
      if (also_remove) client->remove_listener(also_remove);
    }
  };
  Leaver first, second;
  testing::Recorder stays;
  first.client = second.client = &client;
  first.also_remove = &second;
  client.add_listener(&first);
  client.add_listener(&second);
  client.add_listener(&stays);
  client.set_offline_mode(true);
  client.service(0);
  client.create_room("r");
  client.service(0);
  // No object with view 5 was created here; the call reaches the listeners all the same.
  client.rpc(5, "A", Target::All);
  client.rpc(5, "B", Target::All);
  // The first listener hears only "A" and the second hears nothing. The third hears both calls, so
  // removing those ahead of it neither skips nor repeats it.
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 0) << "removed before its turn came";
  EXPECT_EQ(stays.rpcs.size(), 2u);
}

TEST(Offline, ARoomAskedForBeforeTheFirstServiceIsJoined) {
  RoomClient client;
  testing::Recorder rec;
  client.add_listener(&rec);
  client.set_offline_mode(true);
  ASSERT_TRUE(client.create_room("solo"));  // the local welcome is still queued
  client.service(0);
  // One service call delivers both events, and the welcome must come before the join.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"connected", "joined_room"}));
  EXPECT_TRUE(client.in_room());

  // Leaving offline mode with a leave still queued ends the room for the listeners.
  client.leave_room();
  client.set_offline_mode(false);
  EXPECT_TRUE(rec.has("left_room"));
  EXPECT_EQ(client.state(), ClientState::Disconnected);
}

TEST(Offline, CallsOutsideARoomAreRefused) {
  RoomClient client;
  EXPECT_FALSE(client.create_room("x"));  // not connected
  // 0 is the view id that stands for a refused instantiate.
  EXPECT_EQ(client.instantiate("A", {}, {}), 0);
  EXPECT_FALSE(client.rpc(1, "m", Target::All));
}

TEST(Offline, ARoomAskedForBeforeTheWelcomeIsStillJoined) {
  RoomClient client;
  testing::Recorder rec;
  client.add_listener(&rec);
  client.set_offline_mode(true);
  // The request is accepted before "connected" has been reported, and it must be held until the
  // welcome has been handled.
  ASSERT_TRUE(client.create_room("test"));  // solo play asks at once
  client.service(0);
  EXPECT_TRUE(rec.has("connected"));
  EXPECT_TRUE(rec.has("joined_room"));
  EXPECT_TRUE(client.in_room());
}

TEST(Offline, SwitchingOffDuringALeaveStillReportsTheLeave) {
  RoomClient client;
  testing::Recorder rec;
  client.add_listener(&rec);
  client.set_offline_mode(true);
  client.create_room("test");
  client.service(0);
  ASSERT_TRUE(client.leave_room(true));
  // With no service call in between, the switch itself has to report the pending leave; otherwise
  // listeners would still believe they are in the room.
  client.set_offline_mode(false);  // before the leave was delivered
  EXPECT_TRUE(rec.has("left_room"));
  EXPECT_FALSE(client.in_room());
}

}  // namespace
}  // namespace hw::net
