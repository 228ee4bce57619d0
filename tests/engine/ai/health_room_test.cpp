// Damage across a room: the owner applies it, others send it, only the master's counts.
#include <gtest/gtest.h>

#include "engine/ai/health.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "support/room.hpp"

using namespace hw::engine;

TEST(DamageReceiver, DamageFromTheMasterReachesTheOwnerWhoAppliesAndStreamsIt) {
  hw::test::RoomFixture room;
  hw::test::Phone& a = room.add_phone("alice");
  hw::test::Phone& b = room.add_phone("bob");
  hw::test::Phone& c = room.add_phone("cat");
  for (hw::test::Phone* p : {&a, &b, &c})
    p->world().templates().add("Body", [](World& w) -> GameObject& {
      auto& o = w.create_object("Body");
      o.add_component<NetworkView>();
      o.add_component<Health>();
      o.add_component<DamageReceiver>();
      return o;
    });
  ASSERT_TRUE(room.gather({&a, &b, &c}, "54001"));
  ASSERT_TRUE(room.client(a).is_master_client());
  GameObject* own = room.net(b).instantiate("Body", Vec3(0), quat_identity());
  int id = own->get_component<NetworkView>()->view_id;
  int deaths = 0;
  auto counted = own->get_component<DamageReceiver>()->died.connect([&] { ++deaths; });
  ASSERT_TRUE(room.run_until([&] { return room.net(a).view(id) && room.net(c).view(id); }));
  auto receiver = [&](hw::test::Phone& p) {
    return room.net(p).view(id)->game_object().get_component<DamageReceiver>();
  };
  auto health = [&](hw::test::Phone& p) { return room.net(p).view(id)->game_object().get_component<Health>(); };

  receiver(a)->damage(30);  // the master's AI hits bob's avatar
  ASSERT_TRUE(room.run_until([&] { return health(b)->current == 70; }));
  ASSERT_TRUE(room.run_until([&] { return health(a)->current == 70 && health(c)->current == 70; }))
      << "the owner streams the result";

  b.log().set_capture(true);
  receiver(c)->damage(50);  // not the master: refused by the owner
  room.run(0.5);
  EXPECT_EQ(health(b)->current, 70);
  EXPECT_TRUE(b.log().contains("AiDamage from actor 3, who is not the master, ignored"));

  receiver(a)->damage(80);
  ASSERT_TRUE(room.run_until([&] { return receiver(b)->dead; }));
  EXPECT_EQ(health(b)->current, 0);
  EXPECT_EQ(deaths, 1);
  ASSERT_TRUE(room.run_until([&] { return receiver(a)->dead && receiver(c)->dead; })) << "the dead flag is streamed";
  receiver(a)->damage(10);  // a dead receiver takes nothing more
  room.run(0.3);
  EXPECT_EQ(deaths, 1);
}
