// The avatar's touch controls go with the avatar: hidden in a hiding spot, the player sees
// no stick or jump button (they would move nothing), and leaving the spot brings them back.
#include <gtest/gtest.h>

#include "avatar_fixture.hpp"
#include "engine/physics/collider.hpp"
#include "game/match/hiding.hpp"

namespace hw::game {
namespace {

TEST(AvatarHud, TheControlsHideWhileThePlayerHidesAndComeBackWhenItLeaves) {
  test::SoloAvatar s;
  engine::World& w = s.phone.world();
  Hiding_System* spot = nullptr;
  w.build([&] {
    engine::GameObject& cam = w.create_object("HidingCamera");
    cam.add_component<Hiding_cam>().HidingCamera = cam.ref();
    engine::GameObject& o = w.create_object("Wardrobe");
    o.add_component<engine::BoxCollider>().set_trigger(true);
    spot = &o.add_component<Hiding_System>();
    spot->HidingCamera = cam.ref();
    spot->Player = s.avatar.root->ref();
  });
  s.phone.frames(2);
  auto shown = [&](std::string_view name) {
    engine::GameObject* o = w.find(name);
    return o && o->active_in_hierarchy();
  };
  const std::string_view controls[] = {avatar_names::kFixedJoystick, avatar_names::kJumpButtonObject,
                                       avatar_parts::kTurnLeftButton};
  for (auto c : controls) EXPECT_TRUE(shown(c)) << c << " before hiding";

  spot->on_trigger_enter(*s.avatar.root->get_component<engine::Collider>());
  s.phone.tap({640, 500});
  s.phone.frames(3);
  ASSERT_FALSE(s.avatar.root->active_self()) << "hidden";
  for (auto c : controls) EXPECT_FALSE(shown(c)) << c << " while hidden";

  s.phone.tap({640, 500});
  s.phone.frames(3);
  ASSERT_TRUE(s.avatar.root->active_self()) << "out again";
  for (auto c : controls) EXPECT_TRUE(shown(c)) << c << " after leaving";
}

}  // namespace
}  // namespace hw::game
