// The generated night forest through the real renderer under a virtual display: a player
// in the forest at night points the flashlight at a tree. The lit cone must stand out from
// the dark around it, and the picture must be more than a few flat colours (textures,
// normal maps and fog at work, not boxes under flat light).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/light.hpp"
#include "engine/render/quality.hpp"
#include "engine/scene/camera.hpp"
#include "frontend/frontend.hpp"
#include "game/scenes/night_look.hpp"
#include "game/scenes/outdoors.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

using namespace hw::engine;

TEST(NightForestShot, FlashlightOnATreeLightsItsConeInATexturedNight) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  ::setenv("DISPLAY", display.display().c_str(), 1);
  Logger log;
  frontend::FrontendSettings fs;
  fs.window.width = 480;
  fs.window.height = 270;
  fs.window.resizable = false;
  fs.audio = false;
  auto fe = frontend::Frontend::open(fs, log);
  if (!fe) GTEST_SKIP() << "no GL window under Xvfb: " << fe.error();
  // The display's drivers keep allocations of their own threads until exit (see the
  // render screenshot tests).
  std::atexit([] { std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1); });
  Phone phone;
  World& w = phone.world();
  w.app().graphics.shadows = ShadowMode::All;
  w.app().graphics.set_quality_level(0);
  game::scenes::add_night(w);
  game::scenes::OutdoorsPlan plan;
  plan.size_m = 80;
  plan.cells = 32;
  plan.play_half_m = 30;
  plan.inner_trees = 60;
  plan.outer_trees = 20;
  plan.flat.push_back({{0, 0}, {0, 0}, 3});
  auto built = game::scenes::build_outdoors(w, plan, 1.0f);
  ASSERT_GT(built.trees, 20);
  // The nearest tree ahead: stand 5 m before it, looking at its trunk.
  GameObject* tree = nullptr;
  for (Transform* c : built.forest->transform().children())
    if (c->game_object().name().rfind("Tree (", 0) == 0 &&
        (!tree || glm::length(c->position()) < glm::length(tree->transform().position())))
      tree = &c->game_object();
  ASSERT_TRUE(tree);
  Vec3 trunk = tree->transform().position() + Vec3(0, 1.6f, 0);
  Vec3 flat_dir = glm::normalize(Vec3(trunk.x, 0, trunk.z));
  Vec3 eye = trunk - flat_dir * 5.0f;
  eye.y = game::scenes::outdoors_height(plan, eye.x, eye.z) + 1.7f;
  auto& cam_obj = w.create_object("Camera");
  cam_obj.set_tag(std::string(kMainCameraTag));
  cam_obj.transform().set_position(eye);
  cam_obj.transform().set_rotation(look_rotation(trunk - eye));
  cam_obj.add_component<Camera>();
  auto& lamp = w.create_object("Flashlight", &cam_obj);
  lamp.transform().set_local_position({0.25f, -0.3f, 0.2f});
  auto& spot = lamp.add_component<Light>();
  spot.type = LightType::Spot;
  spot.spot_angle = 28;
  spot.range = 25;
  spot.intensity = 3.0f;
  spot.color = {1.0f, 0.95f, 0.85f};
  spot.shadows = LightShadows::Soft;
  w.run_frames(3, 1.0f / 30);
  TempDir dir;
  std::string path = dir.file("forest.png");
  auto shot = (*fe)->capture(w, path);
  ASSERT_TRUE(shot) << shot.error();
  Picture p;
  ASSERT_TRUE(p.load(path));
  ASSERT_EQ(p.width, 480);
  float cone = p.mean_luma(220, 115, 260, 155);  // the middle, where the light points
  float around = (p.mean_luma(0, 115, 60, 155) + p.mean_luma(420, 115, 480, 155)) / 2;
  EXPECT_GT(cone, around + 25) << "the lit cone should be brighter than the dark beside it";
  EXPECT_GT(cone, 40) << "the trunk in the light should read";
  EXPECT_GT(p.distinct_colors(), 400) << "a textured night, not a few flat colours";
  spot.set_enabled(false);
  ASSERT_TRUE((*fe)->capture(w, path));
  Picture dark;
  ASSERT_TRUE(dark.load(path));
  EXPECT_LT(dark.mean_luma(220, 115, 260, 155), cone - 20) << "the brightness came from the flashlight";
  fe->reset();
}

}  // namespace
}  // namespace hw::test
