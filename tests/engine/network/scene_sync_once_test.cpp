// A client's own request for a scene and the room's request for the same scene, in
// either order, build that scene once.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "support/room.hpp"

using namespace hw::engine;
using hw::test::Phone;
using hw::test::RoomFixture;

namespace {

struct Counted {
  int builds = 0;
};

void add_scenes(World& w) {
  w.scenes().add(0, "Start", [](World& w) { w.create_object("start"); });
  w.scenes().add(2, "Match", [](World& w) {
    ++w.shared<Counted>().builds;
    w.create_object("match");
  });
}

TEST(SceneSync, OwnAndRoomRequestsForOneSceneBuildItOnce) {
  for (bool own_first : {true, false}) {
    SCOPED_TRACE(own_first ? "own request first" : "room request first");
    RoomFixture room;
    Phone& a = room.add_phone("ann");
    Phone& b = room.add_phone("bob");
    add_scenes(a.world());
    add_scenes(b.world());
    ASSERT_TRUE(room.gather({&a, &b}, "30303"));

    if (own_first) {
      room.client(b).load_level(2);  // off the master: loads locally
      room.client(a).load_level(2);  // the room's request reaches bob while he loads
    } else {
      room.client(a).load_level(2);
      ASSERT_TRUE(room.run_until([&] { return b->scenes().active_index() == 2; }));
      room.client(b).load_level(2);  // already shown
    }
    room.run(0.5);
    EXPECT_EQ(b->scenes().active_index(), 2);
    EXPECT_EQ(b->shared<Counted>().builds, 1);
    EXPECT_EQ(a->shared<Counted>().builds, 1);
    EXPECT_FALSE(room.client(b).level_loading()) << "the load was reported finished";
  }
}

}  // namespace
