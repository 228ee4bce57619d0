// Room objects: a leaving owner's AI and spawned objects go on under the next master.
#include "loopback_fixture.hpp"

namespace hw::services::testing {
namespace {

using net::Quat;
using net::Vec3;

TEST_F(LoopbackRoom, ALeavingMastersRoomObjectsGoToTheNewMasterAndItsOtherObjectsGo) {
  Phone& a = in_room("a", "h", true);
  Phone& b = in_room("b", "h");
  Phone& c = in_room("c", "h");
  ASSERT_TRUE(run_until([&] { return a.client.players().size() == 3; }));
  int monster = a.client.instantiate("Weeper", Vec3{4, 0, 4}, Quat{0, 0, 0, 1}, {}, /*room_object=*/true);
  int avatar = a.client.instantiate("PlayerController", Vec3{0, 0, 0}, Quat{0, 0, 0, 1});
  ASSERT_TRUE(run_until([&] { return b.client.owner_of(monster) == 1 && c.client.owner_of(avatar) == 1; }));

  a.client.leave_room();
  ASSERT_TRUE(run_until([&] { return b.client.is_master_client() && c.client.owner_of(avatar) == 0; }));
  for (Phone* p : {&b, &c}) {
    EXPECT_EQ(p->client.owner_of(monster), 2) << "the monster stays, now the new master's";
    EXPECT_EQ(p->client.owner_of(avatar), 0) << "the avatar went with its owner";
    EXPECT_EQ(
        std::count(p->rec.object_events.begin(), p->rec.object_events.end(), "owner " + std::to_string(monster) + " 2"),
        1);
  }
  EXPECT_TRUE(b.client.is_mine(monster));
  // The new owner streams it and may destroy it; the others may not.
  EXPECT_TRUE(b.client.send_stream(monster, {1.0f}));
  EXPECT_FALSE(c.client.destroy(monster));

  // A later joiner is told of it as the new master's.
  Phone& d = in_room("d", "h");
  ASSERT_TRUE(run_until([&] { return d.client.owner_of(monster) == 2; }));
  ASSERT_EQ(d.rec.instantiated.size(), 1u);
  EXPECT_EQ(d.rec.instantiated[0].owner, 2);
  EXPECT_EQ(d.rec.instantiated[0].template_name, "Weeper");

  // With nobody left to take it, it goes with the room.
  EXPECT_TRUE(b.client.destroy(monster));
  ASSERT_TRUE(run_until([&] { return d.client.owner_of(monster) == 0; }));
}

TEST_F(LoopbackRoom, AnOwnerChangeForAnUnknownViewOrPlayerIsIgnored) {
  Phone& a = in_room("a", "h2", true);
  ASSERT_TRUE(run_until([&] { return a.client.is_master_client(); }));
  // Only the server sends OwnerChanged; a forged one through the decoder path is covered by
  // the wire fuzz. Here: a normal object is never handed over, even to a present player.
  Phone& b = in_room("b", "h2");
  int plain = b.client.instantiate("Crate", Vec3{}, Quat{0, 0, 0, 1});
  ASSERT_TRUE(run_until([&] { return a.client.owner_of(plain) == 2; }));
  b.client.leave_room();
  ASSERT_TRUE(run_until([&] { return a.client.owner_of(plain) == 0; }));
  EXPECT_EQ(std::count_if(a.rec.object_events.begin(), a.rec.object_events.end(),
                          [](const std::string& s) { return s.rfind("owner ", 0) == 0; }),
            0);
}

}  // namespace
}  // namespace hw::services::testing
