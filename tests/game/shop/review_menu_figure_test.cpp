// The main menu's figure wears the chosen skin: it must stand where the player sees it,
// beside the menu's buttons rather than behind them, in a wide window and in a 4:3 one.
#include <gtest/gtest.h>

#include "engine/scene/camera.hpp"
#include "engine/ui/tap_targets.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"

namespace hw::game {
namespace {

using engine::Vec2;
using engine::Vec3;

TEST(MenuFigure, TheChosenSkinStandsBesideTheMenuButtonsNotBehindThem) {
  for (Vec2 size : {Vec2(1280, 720), Vec2(800, 600), Vec2(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
    test::Phone phone;
    engine::World& w = phone.world();
    w.app().screen_width = static_cast<int>(size.x);
    w.app().screen_height = static_cast<int>(size.y);
    keys::set_flag(w.prefs(), keys::kChooseLanguage);
    testing::open_menu(phone);
    engine::Camera* cam = engine::Camera::main(w);
    ASSERT_NE(cam, nullptr);
    engine::GameObject* figure = w.find("MenuSkins");
    ASSERT_NE(figure, nullptr);
    const Vec3 feet = figure->transform().position() - Vec3(0, 0.9f, 0);
    const auto targets = engine::ui::tap_targets(w);
    ASSERT_FALSE(targets.empty());
    // Its outline: both sides of the body from the feet to the head.
    for (float up = 0.1f; up <= 1.8f; up += 0.2f)
      for (float side : {-0.3f, 0.0f, 0.3f}) {
        Vec3 s = cam->world_to_screen_point(feet + Vec3(side, up, 0));
        ASSERT_GT(s.z, 0) << "in front of the camera";
        EXPECT_GT(s.x, 0);
        EXPECT_LT(s.x, size.x);
        for (const auto& t : targets)
          EXPECT_FALSE(t.rect.contains({s.x, s.y})) << "the figure at " << up << " m stands behind " << t.name;
      }
  }
}

}  // namespace
}  // namespace hw::game
