// What the player bought is what the player wears: the owner's chosen skin and character
// dress its avatar on every client, late joiners included; nobody else can re-dress it.
#include "game/shop/avatar_dress.hpp"

#include <gtest/gtest.h>

#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/core/pref_keys.hpp"
#include "game/scenes/register_scenes.hpp"
#include "game/shop/looks.hpp"
#include "support/room.hpp"

namespace hw::game {
namespace {

AvatarDress* dress_of(test::Phone& p, int view_id) {
  engine::NetworkView* v = engine::NetworkSystem::of(p.world()).view(view_id);
  return v ? v->game_object().get_component<AvatarDress>() : nullptr;
}

engine::Vec4 outfit_colour(AvatarDress& d) { return d.outfit.front().get()->material.color; }
engine::Vec4 character_colour(AvatarDress& d) { return d.character.front().get()->material.color; }

TEST(AvatarDress, TheOwnersChoiceDressesItsAvatarEverywhereAndLateJoinersSeeItToo) {
  test::RoomFixture room;
  test::Phone& ann = room.add_phone("ann");
  test::Phone& bob = room.add_phone("bob");
  for (test::Phone* p : {&ann, &bob}) scenes::register_templates(p->world());
  keys::set(bob.prefs(), keys::kChosenSkin1, 2);
  keys::set(bob.prefs(), keys::kCurrentCharacter, 3);
  ASSERT_TRUE(room.gather({&ann, &bob}, "10101"));
  const int view = room.client(bob).instantiate(std::string(avatar_names::kAvatarTemplate), {}, {});
  ASSERT_NE(view, 0);
  room.frames(10);
  for (test::Phone* p : {&ann, &bob}) {
    AvatarDress* d = dress_of(*p, view);
    ASSERT_NE(d, nullptr) << (*p)->name();
    EXPECT_EQ(d->skin_shown, 2) << (*p)->name();
    EXPECT_EQ(d->character_shown, 3) << (*p)->name();
    EXPECT_EQ(outfit_colour(*d), skin_tint(2));
    EXPECT_EQ(character_colour(*d), character_tint(3));
  }

  test::Phone& cat = room.add_phone("cat");
  scenes::register_templates(cat.world());
  room.client(cat).join_room("10101");
  ASSERT_TRUE(room.run_until([&] { return dress_of(cat, view) && dress_of(cat, view)->skin_shown == 2; }));
  EXPECT_EQ(dress_of(cat, view)->character_shown, 3);
}

TEST(AvatarDress, ACallFromAnotherPlayerOrOutOfRangeChangesNothing) {
  test::RoomFixture room;
  test::Phone& ann = room.add_phone("ann");
  test::Phone& bob = room.add_phone("bob");
  for (test::Phone* p : {&ann, &bob}) scenes::register_templates(p->world());
  ann.log().set_capture(true);
  ASSERT_TRUE(room.gather({&ann, &bob}, "20202"));
  const int view = room.client(bob).instantiate(std::string(avatar_names::kAvatarTemplate), {}, {});
  room.frames(10);
  ASSERT_NE(dress_of(ann, view), nullptr);
  ASSERT_EQ(dress_of(ann, view)->skin_shown, 0);

  // Ann forges a call on bob's avatar; bob sends one out of range.
  room.client(ann).rpc(view, AvatarDress::kRemoteCall, net::Target::All,
                       {net::Value{std::int32_t{4}}, net::Value{std::int32_t{0}}});
  room.client(bob).rpc(view, AvatarDress::kRemoteCall, net::Target::All,
                       {net::Value{std::int32_t{99}}, net::Value{std::int32_t{0}}});
  room.frames(10);
  EXPECT_EQ(dress_of(ann, view)->skin_shown, 0);
  EXPECT_EQ(dress_of(bob, view)->skin_shown, 0);
  EXPECT_TRUE(ann.log().contains("DressAvatar on ActorNumber 2 from actor 1, who does not own it; ignored"));
  EXPECT_TRUE(ann.log().contains("DressAvatar on ActorNumber 2: skin 99 or character 0 is out of range; ignored"));
}

}  // namespace
}  // namespace hw::game
