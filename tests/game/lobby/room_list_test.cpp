// The lobby's room list says when it is empty, and stops saying it once a room is listed.
#include <gtest/gtest.h>

#include "game/lobby/lobby_fixture.hpp"

namespace hw::game {
namespace {

using testing::GamePhones;
using testing::press;
using testing::shown;

TEST(RoomList, AnEmptyListSaysSoUntilARoomIsListed) {
  GamePhones g;
  test::Phone& ann = g.browsing("ann");
  test::Phone& bob = g.browsing("bob");
  ASSERT_TRUE(shown(bob, "NoRoomsText"));
  ASSERT_TRUE(press(ann, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return !shown(bob, "NoRoomsText"); }, 10));
  EXPECT_TRUE(shown(bob, "RoomListItem(Clone)"));
}

}  // namespace
}  // namespace hw::game
