// The GL renderer under a virtual display: small scenes drawn through the real frontend and
// read back, compared loosely (regions brighter or darker than others), so driver and
// precision differences do not matter. Skipped when no display can be started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_instances.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/world_text.hpp"
#include "engine/scene/camera.hpp"
#include "frontend/frontend.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

using namespace hw::engine;

class RenderShot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new VirtualDisplay();
    if (display_->display().empty()) return;
    ::setenv("DISPLAY", display_->display().c_str(), 1);
    log_ = new Logger();
    frontend::FrontendSettings fs;
    fs.window.width = 320;
    fs.window.height = 240;
    fs.window.resizable = false;
    fs.audio = false;
    auto f = frontend::Frontend::open(fs, *log_);
    if (f) {
      frontend_ = f->release();
      // The display and GL drivers keep allocations of their own threads until exit,
      // which the leak checker of sanitizer builds would count as ours. Once a window
      // has been open, this binary ends past the exit handlers (with the tests' verdict).
      std::atexit([] { std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1); });
    } else {
      why_ = f.error();
    }
  }
  static void TearDownTestSuite() {
    delete frontend_;
    frontend_ = nullptr;
    delete log_;
    delete display_;
  }
  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << display_->why_not();
    if (!frontend_) GTEST_SKIP() << "no GL window under Xvfb: " << why_;
    auto& rs = world().shared<RenderSettings>();
    rs.ambient_light = Vec3(0);
    rs.background_color = Vec3(0);
    world().app().graphics.shadows = ShadowMode::Disable;
  }

  World& world() { return phone_.world(); }
  Camera& camera_looking_down(float height) {
    auto& o = world().create_object("Camera");
    o.set_tag(std::string(kMainCameraTag));
    o.transform().set_position({0, height, 0});
    o.transform().set_euler_angles({90, 0, 0});
    return o.add_component<Camera>();
  }
  // A spot light at `at` shining straight down, of intensity 3.
  Light& spot_looking_down(const std::string& name, Vec3 at, float angle, float range) {
    auto& o = world().create_object(name);
    o.transform().set_position(at);
    o.transform().set_euler_angles({90, 0, 0});
    auto& spot = o.add_component<Light>();
    spot.type = LightType::Spot;
    spot.spot_angle = angle;
    spot.range = range;
    spot.intensity = 3;
    return spot;
  }
  GameObject& floor(Vec4 color = {0.8f, 0.8f, 0.8f, 1}) {
    auto& o = world().create_object("Floor");
    Material m;
    m.color = color;
    add_primitive(o, PrimitiveType::Plane, m);
    return o;
  }
  Picture shot(const char* name) {
    std::string path = dir_.file(std::string(name) + ".png");
    auto r = frontend_->capture(world(), path);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    Picture p;
    EXPECT_TRUE(p.load(path));
    return p;
  }

  static VirtualDisplay* display_;
  static Logger* log_;
  static frontend::Frontend* frontend_;
  static std::string why_;
  Phone phone_;
  TempDir dir_;
};

VirtualDisplay* RenderShot::display_ = nullptr;
Logger* RenderShot::log_ = nullptr;
frontend::Frontend* RenderShot::frontend_ = nullptr;
std::string RenderShot::why_;

// A flat ground 100 m a side around the origin, in 128 x 128 cells: big enough that the
// renderer splits it into chunks.
Mesh ground_grid() {
  constexpr int kCells = 128;
  Mesh grid;
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x) {
      grid.positions.push_back({x * 100.0f / kCells - 50, 0, z * 100.0f / kCells - 50});
      grid.normals.push_back({0, 1, 0});
      grid.uvs.push_back({x / float(kCells), z / float(kCells)});
    }
  for (std::uint32_t z = 0; z < kCells; ++z)
    for (std::uint32_t x = 0; x < kCells; ++x) {
      std::uint32_t i = z * (kCells + 1) + x;
      grid.indices.insert(grid.indices.end(), {i, i + kCells + 1, i + 1, i + 1, i + kCells + 1, i + kCells + 2});
    }
  return grid;
}

// A flashlight in the dark: a lit disc in the middle, black around it.
TEST_F(RenderShot, SpotLightReadsAsAConeInTheDark) {
  camera_looking_down(6);
  floor();
  Light& spot = spot_looking_down("Flashlight", {0, 5, 0}, 30, 12);
  Picture lit = shot("spot");
  ASSERT_EQ(lit.width, 320);
  float center = lit.mean_luma(150, 110, 170, 130);
  float corner = lit.mean_luma(0, 0, 40, 40);
  EXPECT_GT(center, 80) << "the cone should light the floor under it";
  EXPECT_LT(corner, 8) << "outside the cone stays dark";
  // Between: the cone has an edge, not a uniform wash.
  EXPECT_GT(lit.mean_luma(150, 110, 170, 130), lit.mean_luma(60, 110, 80, 130) + 40);
  spot.set_enabled(false);
  EXPECT_LT(shot("spot_off").mean_luma(150, 110, 170, 130), 8);
}

TEST_F(RenderShot, CullingMaskHidesAndShowsALayer) {
  auto& cam = camera_looking_down(5);
  auto& body = world().create_object("OtherPlayer");
  body.set_layer(13);
  Material red;
  red.color = {1, 0, 0, 1};
  // The scene has no light and no ambient, so emission is what makes the cube visible.
  red.emission_color = {0.8f, 0, 0, 1};
  add_primitive(body, PrimitiveType::Cube, red);
  // Clears bit 13 alone, giving 0xFFFFDFFF, so every other layer stays visible.
  cam.culling_mask = ~(1u << 13);
  Picture hidden = shot("mask_off");
  EXPECT_LT(hidden.at(160, 120)[0], 20);
  cam.culling_mask |= 1u << 13;
  Picture shown = shot("mask_on");
  EXPECT_GT(shown.at(160, 120)[0], 150);
  EXPECT_LT(shown.at(160, 120)[1], 60);
}

TEST_F(RenderShot, ShadowsFallInTheAllModeOnly) {
  auto& cam = camera_looking_down(10);
  floor();
  world().shared<RenderSettings>().ambient_light = Vec3(0.1f);
  auto& box = world().create_object("Box");
  box.transform().set_position({0, 3, 0});
  add_primitive(box, PrimitiveType::Cube);
  auto& sun = world().create_object("Sun");
  // The light falls at 45 degrees, so a box 3 m up throws its shadow 3 m sideways.
  sun.transform().set_forward(glm::normalize(Vec3(1, -1, 0)));
  auto& l = sun.add_component<Light>();
  l.type = LightType::Directional;
  l.shadows = LightShadows::Soft;
  // The box's shadow lands 3 m along +X on the floor.
  world().app().screen_width = 320;
  // The screen size has to be set before the projection below, which answers in pixels of that
  // screen.
  world().app().screen_height = 240;
  Vec3 s = cam.world_to_screen_point({3, 0, 0});
  // Screen points count y from the bottom while Picture rows run from the top, so y = 200 becomes
  // row 40.
  int sx = static_cast<int>(s.x), sy = 240 - static_cast<int>(s.y);
  // Both shots use the same light and the same 8x8 patch; the shadow mode is all that changes
  // between them.
  world().app().graphics.shadows = ShadowMode::Disable;
  float open = shot("no_shadow").mean_luma(sx - 4, sy - 4, sx + 4, sy + 4);
  world().app().graphics.shadows = ShadowMode::All;
  float shaded = shot("shadow").mean_luma(sx - 4, sy - 4, sx + 4, sy + 4);
  EXPECT_GT(open, 60);
  EXPECT_LT(shaded, open * 0.5f) << "at " << sx << "," << sy;
}

// A leaf card over a bright floor: the floor shows through the gaps of its outline and the
// leaves cover the rest. The outline is cut once, in the depth pre-pass, and the lit pass
// must keep to it: drawn over everything its card covers, the gaps would go dark; not cut
// at all, the same.
TEST_F(RenderShot, CutOutCardShowsTheFloorThroughItsGaps) {
  camera_looking_down(5);
  floor({0, 0, 0, 1}).get_component<MeshRenderer>()->material.emission_color = {1, 1, 1, 1};
  auto& card = world().create_object("Leaves");
  card.transform().set_position({0, 2, 0});
  card.transform().set_local_scale({0.3f, 1, 0.3f});
  Material leaves;
  leaves.name = "leaves";
  leaves.alpha_cutout = true;
  leaves.color = {0.2f, 0.2f, 0.2f, 1};
  add_primitive(card, PrimitiveType::Plane, leaves);
  // The middle of the view lies inside the card.
  float gaps = shot("cutout").bright_fraction(130, 90, 190, 150, 128);
  EXPECT_GT(gaps, 0.05f) << "the floor should show through the gaps";
  EXPECT_LT(gaps, 0.95f) << "the leaves should cover part of the card";
}

// A terrain-sized ground with the camera in its middle: the half behind the camera is not
// drawn, and the half in front shows whole, with no chunk missing at the edges of the view.
TEST_F(RenderShot, BigGroundDrawsOnlyThePartInViewAndAllOfIt) {
  Mesh grid = ground_grid();
  const long long all = static_cast<long long>(grid.indices.size() / 3);
  auto& ground = world().create_object("Ground");
  ground.add_component<MeshFilter>().set_mesh(std::move(grid));
  ground.add_component<MeshRenderer>().material.emission_color = {1, 1, 1, 1};
  auto& eye = world().create_object("Camera");
  eye.set_tag(std::string(kMainCameraTag));
  eye.transform().set_position({0, 2, 0});
  eye.transform().set_euler_angles({15, 0, 0});
  eye.add_component<Camera>();
  long long drawn = frontend_->draw_scene(world(), false).triangles;
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, all * 3 / 4) << "the ground behind the camera should not be drawn";
  // Below the horizon the lit ground fills the view from edge to edge.
  EXPECT_GT(shot("ground").bright_fraction(0, 140, 320, 240, 200), 0.99f);
}

// A dim view is lifted toward the exposure target by its mean brightness: a floor at half
// the target comes out twice as bright (in linear terms) as drawn, not more, not less.
TEST_F(RenderShot, AutoExposureLiftsADimViewByItsMean) {
  camera_looking_down(5);
  auto& rs = world().shared<RenderSettings>();
  rs.auto_exposure_target = 0.03f;
  rs.auto_exposure_max = 4.0f;
  // Emission is authored as seen: 0.148 is 0.015 in linear terms, half the target.
  floor({0, 0, 0, 1}).get_component<MeshRenderer>()->material.emission_color = {0.148f, 0.148f, 0.148f, 1};
  Picture adapted;
  for (int i = 0; i < 4; ++i) adapted = shot("adapted");  // the mean is taken every fourth frame
  rs.auto_exposure_target = 0;
  float plain = shot("plain").mean_luma(140, 100, 180, 140);
  float lifted = adapted.mean_luma(140, 100, 180, 140);
  EXPECT_NEAR(plain, 255 * 0.148f, 4);
  EXPECT_NEAR(lifted, 255 * std::pow(0.03f, 1 / 2.2f), 5) << "twice the light, encoded for the screen";
}

TEST_F(RenderShot, PostEffectsDarkenTheCornersWhenSwitchedOn) {
  auto& cam = camera_looking_down(5);
  floor();
  world().shared<RenderSettings>().ambient_light = Vec3(1);
  // The volume is present in both shots; adding the layer to the camera is what switches the
  // effects on.
  auto& fx = world().create_object("enb").add_component<PostProcessVolume>();
  fx.settings.vignette = 1;
  // Grain would add noise to the regions being compared.
  fx.settings.grain = 0;
  Picture plain = shot("fx_off");
  cam.game_object().add_component<PostProcessLayer>();
  Picture graded = shot("fx_on");
  EXPECT_GT(plain.mean_luma(0, 0, 20, 20), 150);
  // A plain corner of 200, for example, must fall below 120.
  EXPECT_LT(graded.mean_luma(0, 0, 20, 20), plain.mean_luma(0, 0, 20, 20) * 0.6f);
  EXPECT_NEAR(graded.mean_luma(150, 110, 170, 130), plain.mean_luma(150, 110, 170, 130), 60);
}

TEST_F(RenderShot, NameTagIsDrawnAboveItsObject) {
  auto& cam = world().create_object("Camera");
  cam.set_tag(std::string(kMainCameraTag));
  // Camera and tag are both at height 1, with the tag 4 m ahead, so the text appears around the
  // middle of the frame.
  cam.transform().set_position({0, 1, -4});
  cam.add_component<Camera>();
  auto& tag = world().create_object("playerText");
  tag.transform().set_position({0, 1, 0});
  auto& text = tag.add_component<WorldText>();
  text.text = "Иван";
  text.character_size = 0.5f;
  Picture with = shot("tag");
  // The rectangle holds 120 x 60 = 7200 pixels, so at least 145 must be bright with the text and
  // at most 7 without it.
  EXPECT_GT(with.bright_fraction(100, 80, 220, 140, 180), 0.02f);
  text.text.clear();
  EXPECT_LT(shot("no_tag").bright_fraction(100, 80, 220, 140, 180), 0.001f);
}

// Two shadowed spot lamps far apart over a big ground, each above a box; the boxes are copies
// of one instanced batch. Each part of the scene is drawn with only the lamps that reach it,
// so the batch and the ground split into draws with different lamps and shadow maps: every
// box must still get its own lamp's light, and every shadow must come from its own lamp's map.
TEST_F(RenderShot, EachLampLightsAndShadowsWhatItReachesAcrossSplitDraws) {
  Mesh grid = ground_grid();
  auto& ground = world().create_object("Ground");
  ground.add_component<MeshFilter>().set_mesh(std::move(grid));
  ground.add_component<MeshRenderer>().material.color = {0.8f, 0.8f, 0.8f, 1};
  auto& boxes = world().create_object("Boxes").add_component<MeshInstances>();
  boxes.mesh = primitive_mesh(world(), PrimitiveType::Cube);
  boxes.material.color = {0.8f, 0.8f, 0.8f, 1};
  for (float x : {-10.0f, 10.0f}) boxes.instances.push_back(trs_matrix({x, 3, 0}, Quat(1, 0, 0, 0), vec::one));
  // Each lamp two metres beyond its box (away from the middle), so its box's shadow falls
  // toward the middle, where the camera above sees it past the box.
  for (float x : {-12.0f, 12.0f}) { spot_looking_down("Lamp", {x, 8, 0}, 80, 15).shadows = LightShadows::Soft; }
  auto& cam = camera_looking_down(30);
  world().app().graphics.set_quality_level(1);  // two shadow maps
  world().app().graphics.shadows = ShadowMode::All;
  world().app().screen_width = 320;
  world().app().screen_height = 240;
  Picture p = shot("two_lamps");
  auto luma_at = [&](Vec3 at) {
    Vec3 s = cam.world_to_screen_point(at);
    int sx = static_cast<int>(s.x), sy = 240 - static_cast<int>(s.y);
    return p.mean_luma(sx - 2, sy - 2, sx + 2, sy + 2);
  };
  for (float side : {-1.0f, 1.0f}) {
    SCOPED_TRACE(side < 0 ? "left lamp" : "right lamp");
    float open = luma_at({side * 12, 0, 3.5f});  // as far from the lamp's foot as the shadow
    EXPECT_GT(open, 40) << "the lamp should light the ground around it";
    EXPECT_LT(luma_at({side * 8.5f, 0, 0}), open * 0.5f) << "the box's shadow";
    EXPECT_GT(luma_at({side * 10, 3.5f, 0}), 40) << "the box's top, lit by its own lamp";
  }
  EXPECT_LT(luma_at({0, 0, 0}), 8) << "between the cones the ground stays dark";
}

// A long object of few triangles (a road) is lit in slabs across its length, each with the
// lamps that reach it, at a quality with the depth pre-pass: it must still show whole, with
// no seam between slabs, and lit only where its lamp stands.
TEST_F(RenderShot, ALongRoadShowsWholeAndLitOnlyByItsLamp) {
  auto& cam = camera_looking_down(40);
  world().app().graphics.set_quality_level(1);
  world().app().screen_width = 320;
  world().app().screen_height = 240;
  world().shared<RenderSettings>().ambient_light = Vec3(0.05f);
  auto& road = world().create_object("Road");
  road.transform().set_local_scale({60, 0.2f, 4});
  Material stone;
  stone.color = {0.8f, 0.8f, 0.8f, 1};
  add_primitive(road, PrimitiveType::Cube, stone);
  auto& lamp = world().create_object("Lamp");
  lamp.transform().set_position({25, 2, 0});
  auto& light = lamp.add_component<Light>();
  light.type = LightType::Point;
  light.range = 8;
  light.intensity = 2;
  Picture p = shot("road");
  auto at = [&](float x) {
    Vec3 s = cam.world_to_screen_point({x, 0.1f, 0});
    return std::pair{static_cast<int>(s.x), 240 - static_cast<int>(s.y)};
  };
  auto [x0, y] = at(-29);
  auto [x1, y1] = at(29);
  // Along the road's middle every pixel is drawn (the ambient light alone shows it).
  EXPECT_GT(p.bright_fraction(x0, y - 2, x1, y + 2, 20), 0.995f) << "a gap in the road";
  auto [xl, yl] = at(25);
  auto [xf, yf] = at(-25);
  EXPECT_GT(p.mean_luma(xl - 2, yl - 2, xl + 2, yl + 2), p.mean_luma(xf - 2, yf - 2, xf + 2, yf + 2) + 30)
      << "the lamp lights the road's near end";
}

}  // namespace
}  // namespace hw::test
