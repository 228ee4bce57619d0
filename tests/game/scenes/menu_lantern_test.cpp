// The lantern by the path behind the main menu: a tap on it takes it up to the holding
// point in front of the view, where it stays while the menu is open.
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"

namespace hw::game {
namespace {

using engine::Vec2;
using engine::Vec3;

TEST(MenuLantern, ATapTakesItUpToTheHoldingPointInFrontOfTheView) {
  test::Phone phone;
  engine::World& w = phone.world();
  keys::set_flag(w.prefs(), keys::kChooseLanguage);
  testing::open_menu(phone);
  engine::Camera* cam = engine::Camera::main(w);
  ASSERT_NE(cam, nullptr);
  engine::GameObject* lantern = w.find("MenuLantern");
  engine::GameObject* hold = w.find("Destination");
  ASSERT_NE(lantern, nullptr);
  ASSERT_NE(hold, nullptr);
  const Vec3 by_the_path = lantern->transform().position();
  Vec3 s = cam->world_to_screen_point(by_the_path);
  ASSERT_GT(s.z, 0);
  phone.tap({s.x, s.y});
  phone.frames(3);
  EXPECT_EQ(lantern->transform().parent(), &hold->transform());
  EXPECT_LT(glm::length(lantern->transform().position() - hold->transform().position()), 1e-3f);
  EXPECT_GT(glm::length(lantern->transform().position() - by_the_path), 1.0f);
  // Held, it is in view, clear of the menu's buttons.
  Vec3 held = cam->world_to_screen_point(lantern->transform().position());
  EXPECT_GT(held.z, 0);
  EXPECT_GT(held.x, 0);
  EXPECT_LT(held.x, static_cast<float>(w.app().screen_width));
}

}  // namespace
}  // namespace hw::game
