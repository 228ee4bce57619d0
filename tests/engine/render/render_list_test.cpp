#include "engine/render/render_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/game_object.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/world_text.hpp"
#include "engine/scene/camera.hpp"
#include "support/phone.hpp"

namespace hw::engine {
namespace {

// Layer numbers serve as bit positions in the culling mask, so they are shifted into a mask and
// not used as masks themselves.
constexpr int kPlayerChar = 12, kPlayerChar2 = 13;

struct Scene {
  test::Phone phone;
  Camera* camera = nullptr;
  Scene() {
    auto& cam = phone->create_object("Camera");
    cam.set_tag(std::string(kMainCameraTag));
    camera = &cam.add_component<Camera>();
  }
  // The default place is 5 units along +Z, in front of a camera left at the origin, so a body is
  // missing from the list only for the reason under test.
  GameObject& body(const char* name, int layer, Vec3 at = {0, 0, 5}) {
    auto& o = phone->create_object(name);
    o.set_layer(layer);
    o.transform().set_position(at);
    add_primitive(o, PrimitiveType::Capsule);
    return o;
  }
  // Names come back in list order, so comparisons with the result check the order as well as the
  // contents.
  std::vector<std::string> drawn() {
    std::vector<std::string> names;
    for (auto& i : build_render_list(phone.world(), *camera, 16.0f / 9.0f).items) names.push_back(i.object->name());
    return names;
  }
};

using Names = std::vector<std::string>;

// The local player's own body sits on "PlayerChar" and the others on "PlayerChar2"; the
// avatar's camera leaves out the first and adds the second.
TEST(RenderList, CullingMaskDecidesWhichPlayerBodiesShow) {
  Scene s;
  s.body("own", kPlayerChar);
  s.body("other", kPlayerChar2);
  s.body("wall", 0);
  // Clears bits 12 and 13 and leaves the other 30 set, which is why the wall on layer 0 still
  // shows.
  s.camera->culling_mask = ~((1u << kPlayerChar) | (1u << kPlayerChar2));
  EXPECT_EQ(s.drawn(), Names{"wall"});
  s.camera->culling_mask |= 1u << kPlayerChar2;
  EXPECT_EQ(s.drawn(), (Names{"other", "wall"}));
  // Layer 31 uses the top bit of the mask. The literal has to be unsigned, since the shift reaches
  // the sign bit of a 32-bit int.
  s.camera->culling_mask = 1u << 31;
  s.body("top", 31);
  EXPECT_EQ(s.drawn(), Names{"top"});
}

TEST(RenderList, SkipsInactiveDisabledAndMeshlessObjects) {
  Scene s;
  s.body("off", 0).set_active(false);
  s.body("disabled", 0).get_component<MeshRenderer>()->set_enabled(false);
  auto& empty = s.phone->create_object("empty");
  // This object has an enabled renderer but is given no mesh, which separates the meshless case
  // from the disabled one above.
  empty.add_component<MeshRenderer>();
  s.body("shown", 0);
  EXPECT_EQ(s.drawn(), Names{"shown"});
}

TEST(RenderList, ObjectsBehindTheCameraAreDroppedUnlessTheyCastShadows) {
  Scene s;
  s.body("behind", 0, {0, 0, -5}).get_component<MeshRenderer>()->shadow_casting = ShadowCasting::Off;
  // Stands at the same spot as the first body but keeps the default shadow casting, so that
  // setting alone explains why one stays and the other goes.
  auto& caster = s.body("behind caster", 0, {0, 0, -5});
  auto items = build_render_list(s.phone.world(), *s.camera, 1.5f).items;
  // An assertion that ends the test here protects the items[0] accesses below from an empty list.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].object, &caster);
  EXPECT_FALSE(items[0].receives_shadows);  // not seen, so not shaded either
}

// Adds a light that casts soft shadows and returns it by reference, so a test can change it
// between two list builds.
Light& add_light(Scene& s, const char* name, LightType type, Vec3 at, float intensity = 1) {
  auto& o = s.phone->create_object(name);
  o.transform().set_position(at);
  auto& l = o.add_component<Light>();
  l.type = type;
  l.intensity = intensity;
  l.shadows = LightShadows::Soft;
  return l;
}

// The low level keeps three lights: the sun and the flashlight next to the camera win over
// brighter lamps far away. It gives one shadow map, to the flashlight; the high level
// gives the sun one too, and point lamps none.
TEST(RenderList, LightBudgetOfTheQualityLevelKeepsTheNearestLights) {
  Scene s;
  for (float z : {80.0f, 90.0f, 100.0f}) add_light(s, "far lamp", LightType::Point, {0, 0, z}, 3);
  add_light(s, "flashlight", LightType::Spot, {0.3f, 0, 0.2f}, 1);
  add_light(s, "sun", LightType::Directional, {0, 50, 0}, 0.5f);
  s.phone->app().graphics.shadows = ShadowMode::All;
  s.phone->app().graphics.set_quality_level(0);
  auto list = build_render_list(s.phone.world(), *s.camera, 1.5f);
  ASSERT_EQ(list.lights.size(), 3u);
  EXPECT_EQ(list.lights[0].type, LightType::Directional);
  EXPECT_EQ(list.lights[1].type, LightType::Spot);
  EXPECT_EQ(list.dropped_lights, 2);
  EXPECT_EQ(list.shadow_lights, std::vector<int>{1});
  s.phone->app().graphics.set_quality_level(2);
  EXPECT_EQ(build_render_list(s.phone.world(), *s.camera, 1.5f).shadow_lights, (std::vector<int>{1, 0}));
  EXPECT_EQ(build_render_list(s.phone.world(), *s.camera, 1.5f).lights.size(), 5u);
}

TEST(RenderList, ShadowsOnlyInTheAllModeWithACastingLight) {
  Scene s;
  auto& sun = add_light(s, "sun", LightType::Directional, {0, 10, 0});
  auto& graphics = s.phone->app().graphics;
  graphics.shadows = ShadowMode::All;
  EXPECT_TRUE(build_render_list(s.phone.world(), *s.camera, 1).shadows);
  graphics.shadows = ShadowMode::HardOnly;
  EXPECT_FALSE(build_render_list(s.phone.world(), *s.camera, 1).shadows);
  graphics.shadows = ShadowMode::Disable;
  EXPECT_FALSE(build_render_list(s.phone.world(), *s.camera, 1).shadows);
  graphics.shadows = ShadowMode::All;
  // With the mode back at All, the light's own setting is the one thing left that can turn shadows
  // off.
  sun.shadows = LightShadows::None;
  EXPECT_FALSE(build_render_list(s.phone.world(), *s.camera, 1).shadows);
}

TEST(RenderList, PostEffectsNeedTheCameraSwitchAndAnActiveVolume) {
  Scene s;
  auto& fx = s.phone->create_object("enb");
  fx.add_component<PostProcessVolume>().settings.vignette = 0.7f;
  // Builds a new list on each call, so every expectation sees the component states as they are at
  // that point.
  auto list = [&] { return build_render_list(s.phone.world(), *s.camera, 1); };
  EXPECT_FALSE(list().post_effects);
  auto& layer = s.camera->game_object().add_component<PostProcessLayer>();
  // Must stop the test when there are no effects, because the next line dereferences the optional
  // result.
  ASSERT_TRUE(list().post_effects);
  EXPECT_FLOAT_EQ(list().post_effects->vignette, 0.7f);
  // Either side can switch the effects off: first the layer on the camera, then the object that
  // carries the volume.
  layer.set_enabled(false);
  EXPECT_FALSE(list().post_effects);
  layer.set_enabled(true);
  fx.set_active(false);
  EXPECT_FALSE(list().post_effects);
}

TEST(RenderList, NameTagsFollowTheCullingMask) {
  Scene s;
  auto& tag = s.phone->create_object("playerText");
  tag.set_layer(kPlayerChar2);
  tag.transform().set_position({0, 2, 6});
  tag.add_component<WorldText>().text = "Ivan";
  // Bit 0 alone, so the tag on layer 13 is hidden until its bit is added below.
  s.camera->culling_mask = 1u;
  EXPECT_TRUE(build_render_list(s.phone.world(), *s.camera, 1).texts.empty());
  s.camera->culling_mask |= 1u << kPlayerChar2;
  auto texts = build_render_list(s.phone.world(), *s.camera, 1).texts;
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Ivan");
}

TEST(RenderList, CamerasDrawInDepthOrder) {
  Scene s;
  auto& hud = s.phone->create_object("hud camera");
  auto& c2 = hud.add_component<Camera>();
  c2.depth = 5;
  s.camera->depth = -1;
  // Left at its default depth and disabled, so it has to be missing from the order altogether and
  // not merely sorted to an end.
  auto& off = s.phone->create_object("off camera").add_component<Camera>();
  off.set_enabled(false);
  auto order = cameras_in_draw_order(s.phone.world());
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], s.camera);
  EXPECT_EQ(order[1], &c2);
}

// A point straight ahead of the camera lands in the middle of the GL clip space with a
// depth inside it: the left-handed to GL conversion is not mirrored or flipped.
TEST(RenderList, CameraViewMapsEngineForwardIntoTheScreen) {
  Scene s;
  s.camera->transform().set_position({0, 1, 0});
  auto view = camera_view(*s.camera, s.camera->aspect());
  // Projects a world point and divides by w, giving coordinates where the visible range is -1 to 1
  // on each axis.
  auto clip = [&](Vec3 p) {
    Vec4 c = view.projection * view.view * Vec4(p, 1);
    return Vec3(c) / c.w;
  };
  // Same x and height as the camera and 10 units further along +Z, so both screen axes must come
  // out as zero.
  Vec3 ahead = clip({0, 1, 10});
  EXPECT_NEAR(ahead.x, 0, 1e-4);
  EXPECT_NEAR(ahead.y, 0, 1e-4);
  EXPECT_GT(ahead.z, -1);
  EXPECT_LT(ahead.z, 1);
  EXPECT_GT(clip({1, 1, 10}).x, 0);  // +X is to the right
  EXPECT_GT(clip({0, 2, 10}).y, 0);  // +Y is up
  // Agrees with the camera's own projection to the screen.
  Vec3 sp = s.camera->world_to_screen_point({1, 1.5f, 10});
  Vec3 c = clip({1, 1.5f, 10});
  float w = s.camera->pixel_width(), h = s.camera->pixel_height();
  // Maps -1..1 to 0..w, so a clip x of 0 lands on w / 2. The y line has no flip, which means
  // screen points count upwards from the bottom edge. Half a pixel of difference is accepted.
  EXPECT_NEAR((c.x + 1) * 0.5f * w, sp.x, 0.5f);
  EXPECT_NEAR((c.y + 1) * 0.5f * h, sp.y, 0.5f);
}

LightItem spot_at_origin(float range, float angle_deg) {
  LightItem l;
  l.type = LightType::Spot;
  l.direction = {0, 0, 1};
  l.range = range;
  l.spot_angle_deg = angle_deg;
  return l;
}

TEST(LightReach, RangeAndConeAgainstSpheres) {
  LightItem point;
  point.type = LightType::Point;
  point.range = 10;
  LightItem moon;
  moon.type = LightType::Directional;
  LightItem spot = spot_at_origin(20, 60);  // 30 degrees either side of +Z
  struct Case {
    const char* what;
    const LightItem& light;
    Vec3 center;
    float radius;
    bool reaches;
  } cases[] = {
      {"directional, however far", moon, {5000, -300, 9000}, 0.1f, true},
      {"point, inside its range", point, {6, 0, 0}, 0.5f, true},
      {"point, sphere overlapping the range's edge", point, {11, 0, 0}, 1.5f, true},
      {"point, sphere just beyond the range", point, {11, 0, 0}, 0.9f, false},
      {"spot, on its axis", spot, {0, 0, 10}, 0.5f, true},
      {"spot, on its axis beyond the range", spot, {0, 0, 21}, 0.5f, false},
      {"spot, beside the cone", spot, {8, 0, 8}, 1.0f, false},
      {"spot, sphere across the cone's side", spot, {8, 0, 8}, 3.5f, true},
      {"spot, behind the lamp", spot, {0, 0, -3}, 1.0f, false},
      {"spot, sphere around the lamp itself", spot, {0, 0, -3}, 3.5f, true},
  };
  for (const Case& c : cases) EXPECT_EQ(light_reaches(c.light, c.center, c.radius), c.reaches) << c.what;
}

// A "no" must be exact: the lit shader's falloff (range) and cone (its outer edge at the half
// angle) give nothing to any point of a sphere the test turns down.
TEST(LightReach, ASphereTurnedDownGetsNoLightAnywhere) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  int refused = 0;
  for (int trial = 0; trial < 400; ++trial) {
    LightItem l = spot_at_origin(5 + 10 * (u(rng) + 1), 20 + 70 * (u(rng) + 1));
    if (trial % 4 == 0) l.type = LightType::Point;
    Vec3 center(u(rng) * 25, u(rng) * 25, u(rng) * 25);
    float radius = 0.5f + 3 * (u(rng) + 1);
    if (light_reaches(l, center, radius)) continue;
    ++refused;
    float cos_half = std::cos(l.spot_angle_deg * 0.5f * kDeg2Rad);
    for (int k = 0; k < 200; ++k) {
      Vec3 p = center + Vec3(u(rng), u(rng), u(rng)) * (radius / std::sqrt(3.0f));
      float dist = glm::length(p);
      bool lit = dist < l.range && (l.type == LightType::Point || glm::dot(p / dist, l.direction) > cos_half);
      ASSERT_FALSE(lit) << "trial " << trial << " point " << p.x << " " << p.y << " " << p.z;
    }
  }
  EXPECT_GT(refused, 50);
}

}  // namespace
}  // namespace hw::engine
