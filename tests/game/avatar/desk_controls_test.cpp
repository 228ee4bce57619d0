// Controls at a desk and on the touch HUD: the movement keys drive the same values as the
// stick, Space and the HUD's jump button jump, and the mouse turns the view while the right
// button is held or the pointer is locked.
#include <gtest/gtest.h>

#include "avatar_fixture.hpp"
#include "engine/ui/event_system.hpp"
#include "game/avatar/desktop_look.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::part;
using hw::test::SoloAvatar;

namespace {

TEST(DeskControls, MovementKeysDriveTheStickValuesAndAHeldStickWins) {
  struct Case {
    std::vector<std::string> keys;
    float h, v;
  };
  for (const Case& c : {Case{{"w"}, 0, 1}, Case{{"s"}, 0, -1}, Case{{"a"}, -1, 0}, Case{{"d"}, 1, 0},
                        Case{{"up", "right"}, 1, 1}, Case{{"down", "left"}, -1, -1}}) {
    SoloAvatar s;
    for (const auto& k : c.keys) s.phone.hold_key(k, true);
    s.phone.run(2.0);
    EXPECT_NEAR(s.ctl().horizontal, c.h, 1e-3f) << c.keys[0];
    EXPECT_NEAR(s.ctl().vertical, c.v, 1e-3f) << c.keys[0];
    EXPECT_GT(glm::length(s.planar_velocity()), 1.0f) << c.keys[0];
  }
  // A finger on the stick overrides the keys while it holds it.
  SoloAvatar s;
  s.phone.hold_key("w", true);
  s.phone.touch_down(Vec2(160, 160), 0);
  s.phone.frame();
  s.phone.touch_move(Vec2(270, 160), 0);
  s.phone.run(2.0);
  EXPECT_NEAR(s.ctl().horizontal, 1.0f, 1e-3f);
  EXPECT_NEAR(s.ctl().vertical, 0.0f, 1e-3f);
  s.phone.touch_up(Vec2(270, 160), 0);
  s.phone.run(2.0);
  EXPECT_NEAR(s.ctl().vertical, 1.0f, 1e-3f);
}

TEST(DeskControls, TheHudJumpButtonJumpsLikeSpace) {
  SoloAvatar s;
  s.phone.frame();
  Vec2 at;
  ASSERT_TRUE(ui::element_center(s.phone.world(), "JumpButton", at));
  auto* es = ui::EventSystem::of(s.phone.world());
  ASSERT_EQ(es->raycast(at)->name(), "JumpButton") << "nothing covers the button";
  s.phone.tap(at);
  s.phone.frame();
  EXPECT_TRUE(s.avatar.anim->is_in_state("Jump"));
  s.phone.run(0.3);
  EXPECT_GT(s.avatar.root->get_component<Rigidbody>()->velocity().y, -2.0f) << "the jump clip's event gave the impulse";
}

TEST(DeskControls, MouseLooksWhileTheRightButtonIsHeldOrThePointerIsLocked) {
  SoloAvatar s;
  s.phone.frame();
  auto& pov = s.avatar.vcam->pov;
  auto* desk = part(*s.avatar.root, avatar_parts::kCamera)->get_component<DesktopLook>();
  ASSERT_NE(desk, nullptr);
  Input& in = s.phone.input();
  auto drag = [&](Vec2 px) {
    for (int i = 0; i < 10; ++i) {
      in.feed_mouse_motion(px / 10.0f);
      s.phone.frame();
    }
  };
  float yaw = pov.horizontal.value;
  drag({500, 0});  // no button: the pointer only moves
  EXPECT_FLOAT_EQ(pov.horizontal.value, yaw);
  in.feed_mouse_button(1, true);
  drag({500, 0});
  // A 500-pixel drag turns a useful angle: 75 degrees at the start sensitivity.
  EXPECT_NEAR(pov.horizontal.value - yaw, 75.0f, 0.5f);
  drag({0, 2000});  // far up: the pitch stops at its limit
  EXPECT_FLOAT_EQ(pov.vertical.value, pov.vertical.min_value);
  in.feed_mouse_button(1, false);
  s.phone.frame();

  s.phone.press_key("l");
  EXPECT_TRUE(desk->pointer_locked());
  EXPECT_TRUE(s.phone->app().cursor_locked);
  EXPECT_FALSE(s.phone->app().cursor_visible);
  yaw = pov.horizontal.value;
  drag({-100, 0});
  EXPECT_NEAR(pov.horizontal.value - yaw, -15.0f, 0.5f);
  s.phone.press_key("escape");
  EXPECT_FALSE(desk->pointer_locked());
  EXPECT_FALSE(s.phone->app().cursor_locked);
  yaw = pov.horizontal.value;
  drag({-100, 0});
  EXPECT_FLOAT_EQ(pov.horizontal.value, yaw);
}

}  // namespace
