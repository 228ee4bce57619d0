/*
 * Runs virtual cameras frame by frame and checks which one the brain copies onto the real camera,
 * how the aim axes turn, and where a target group places itself. The effects appear during a
 * frame, so the tests change priorities, axes or objects first, advance the phone, and then read
 * the transforms. Later steps in a test build on the state left by earlier ones.
 */
#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/rig/camera_brain.hpp"
#include "engine/rig/target_group.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "engine/scene/camera.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using hw::test::Phone;

namespace {

struct Rig {
  Phone phone;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  Rig() {
    auto& o = phone->create_object("Main Camera");
    camera = &o.add_component<Camera>();
    // The brain sits on the same object as the camera, and the tests read that object's transform
    // to see what it did.
    brain = &o.add_component<CameraBrain>();
  }
  VirtualCamera& vcam(const std::string& name, int priority, Vec3 pos = Vec3(0)) {
    auto& o = phone->create_object(name);
    o.transform().set_position(pos);
    auto& v = o.add_component<VirtualCamera>();
    v.priority = priority;
    // Aim is off by default here, so tests about priority depend on position alone. The aim test
    // switches it back on.
    v.use_pov_aim = false;
    return v;
  }
};

}  // namespace

TEST(CameraRig, HighestPriorityLiveVirtualCameraDrivesTheCamera) {
  Rig r;
  auto& low = r.vcam("low", 5, Vec3(1, 0, 0));
  auto& high = r.vcam("high", 20, Vec3(2, 0, 0));
  auto& tie = r.vcam("tie", 5, Vec3(3, 0, 0));
  r.phone.frame();
  EXPECT_EQ(r.brain->active_virtual_camera(), &high);
  EXPECT_EQ(r.camera->transform().position(), Vec3(2, 0, 0));

  // Leaves two cameras at priority 5. The one called tie was added after low, so it is the more
  // recently enabled.
  high.set_enabled(false);
  r.phone.frame();
  EXPECT_EQ(r.brain->active_virtual_camera(), &tie) << "among equal priorities the one enabled last wins";
  // Switching off and on again makes low the latest enabled, which reverses the tie without
  // touching any priority.
  low.set_enabled(false);
  low.set_enabled(true);
  r.phone.frame();
  EXPECT_EQ(r.brain->active_virtual_camera(), &low);

  // Takes away the remaining two in different ways, one destroyed and one inactive, so neither may
  // stay selected.
  r.phone->destroy(low.game_object());
  tie.game_object().set_active(false);
  r.phone.frames(2);
  EXPECT_EQ(r.brain->active_virtual_camera(), nullptr);
  EXPECT_EQ(r.camera->transform().position(), Vec3(1, 0, 0)) << "with none live the camera stays put";
}

TEST(CameraRig, PovAxesTurnAtMaxSpeedFromNamedAxisOrCodeValue) {
  Rig r;
  auto& v = r.vcam("pov", 10);
  v.use_pov_aim = true;
  auto& follow = r.phone->create_object("head");
  follow.transform().set_position(Vec3(0, 1.6f, 0));
  v.set_follow(&follow);
  // Runs one frame before any axis is set, so the aim has its starting values before the turning
  // is measured.
  r.phone.frame();

  // Horizontal reads "Mouse X" by itself; vertical is written by code.
  v.pov.horizontal.max_speed = 90.0f;
  v.pov.vertical.input_axis_name.clear();
  v.pov.vertical.max_speed = 30.0f;
  v.pov.vertical.input_value = -1.0f;  // inverted by default: negative looks down
  r.phone.input().set_virtual_axis("Mouse X", 1.0f);
  // Yaw: 1 * 90 degrees per second * 0.5 s = 45. Pitch: -1 * 30 * 0.5 = -15, turned into +15 by
  // the inversion. The tolerances leave room for whole frames.
  r.phone.run(0.5);
  EXPECT_NEAR(v.pov.horizontal.value, 45.0f, 1.0f);
  EXPECT_NEAR(v.pov.vertical.value, 15.0f, 0.5f);
  Vec3 e = r.camera->transform().euler_angles();
  EXPECT_NEAR(e.y, v.pov.horizontal.value, 0.01f);
  EXPECT_NEAR(e.x, v.pov.vertical.value, 0.01f);
  EXPECT_NEAR(glm::length(r.camera->transform().position() - Vec3(0, 1.6f, 0)), 0.0f, 1e-5f);

  // Pitch clamps; yaw wraps.
  v.pov.vertical.input_value = -10.0f;
  r.phone.input().set_virtual_axis("Mouse X", 10.0f);
  // Unlimited, this second would add 300 degrees of pitch and 900 of yaw, far past both ranges.
  r.phone.run(1.0);
  EXPECT_FLOAT_EQ(v.pov.vertical.value, 70.0f);
  EXPECT_GE(v.pov.horizontal.value, -180.0f);
  EXPECT_LE(v.pov.horizontal.value, 180.0f);
}

TEST(CameraRig, AimStartsWhereTheTransformLooks) {
  Rig r;
  auto& o = r.phone->create_object("vc");
  o.transform().set_euler_angles(Vec3(10, 270, 0));
  auto& v = o.add_component<VirtualCamera>();
  r.phone.frame();
  // A yaw of 270 is stored as -90, the same direction inside the -180 to 180 range.
  EXPECT_NEAR(v.pov.horizontal.value, -90.0f, 1e-3f);
  EXPECT_NEAR(v.pov.vertical.value, 10.0f, 1e-3f);
}

TEST(CameraTargetGroup, WeightedCentreRadiusAndDestroyedMembers) {
  Phone phone;
  auto& g = phone->create_object("group").add_component<CameraTargetGroup>();
  auto& a = phone->create_object("a");
  auto& b = phone->create_object("b");
  a.transform().set_position(Vec3(0, 0, 0));
  b.transform().set_position(Vec3(4, 0, 0));
  EXPECT_TRUE(g.is_empty());
  g.add_member(a.transform(), 1.0f, 0.0f);
  g.add_member(b.transform(), 3.0f, 1.0f);
  // Adding the same transform again must not count its weight twice, or the centre below would
  // move towards b.
  g.add_member(b.transform(), 3.0f, 1.0f);
  EXPECT_EQ(g.targets.size(), 2u) << "a member is listed once";
  // (1 * 0 + 3 * 4) / (1 + 3) = 3.
  EXPECT_EQ(g.weighted_center(), Vec3(3, 0, 0));
  // The radius covers each member's distance from the centre plus its own radius: 3 + 0 for a and
  // 1 + 1 for b, so a decides it.
  EXPECT_FLOAT_EQ(g.bounding_radius(), 3.0f);
  phone.frame();
  EXPECT_EQ(g.transform().position(), Vec3(3, 0, 0));

  phone->destroy(b);
  phone.frame();
  // The destroyed member no longer pulls on the centre, which falls back to a alone.
  EXPECT_EQ(g.weighted_center(), Vec3(0, 0, 0));
  g.remove_member(a.transform());
  EXPECT_EQ(g.find_member(a.transform()), -1);
  EXPECT_TRUE(g.is_empty());
}
