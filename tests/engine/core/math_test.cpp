#include "engine/core/math.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {
// Compares the angle between the rotations rather than their components, because q and -q describe
// the same rotation with every sign flipped.
void expect_same_rotation(const Quat& a, const Quat& b, float tol_deg = 0.05f) {
  EXPECT_LT(quat_angle_deg(a, b), tol_deg);
}
}  // namespace

TEST(Math, EulerRoundTripsIncludingGimbalPoles) {
  const Vec3 table[] = {{0, 0, 0},     {30, 0, 0},   {0, 45, 0},  {0, 0, 60},    {10, 20, 30},
                        {-30, 200, 5}, {89, 10, 20}, {90, 0, 0},  {90, 45, 30},  {-90, 10, 70},
                        {270, 15, 0},  {45, 359, 1}, {180, 0, 0}, {0, 180, 180}, {123, 321, 213}};
  for (const Vec3& e : table) {
    Quat q = quat_from_euler(e);
    Vec3 back = euler_from_quat(q);
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    expect_same_rotation(quat_from_euler(back), q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // Away from the poles the angles themselves come back (in 0..360).
  Vec3 plain = euler_from_quat(quat_from_euler(10, 20, 30));
  EXPECT_NEAR(plain.x, 10, 1e-3);
  EXPECT_NEAR(plain.y, 20, 1e-3);
  EXPECT_NEAR(plain.z, 30, 1e-3);
  // At a pole yaw and roll fold into yaw, with roll 0.
  Vec3 pole = euler_from_quat(quat_from_euler(90, 30, 0));
  EXPECT_NEAR(pole.x, 90, 1e-2);
  EXPECT_NEAR(pole.z, 0, 1e-3);
}

TEST(Math, ConventionIsLeftHandedYUpZForward) {
  // Turning right (positive yaw) swings forward towards +X; positive pitch tips it down.
  Vec3 yawed = quat_from_euler(0, 90, 0) * vec::forward;
  EXPECT_NEAR(yawed.x, 1, 1e-5);
  Vec3 pitched = quat_from_euler(90, 0, 0) * vec::forward;
  EXPECT_NEAR(pitched.y, -1, 1e-5);
  // Z is applied first, then X, then Y.
  Quat expected = angle_axis(30, vec::up) * angle_axis(20, vec::right) * angle_axis(10, vec::forward);
  expect_same_rotation(quat_from_euler(20, 30, 10), expected);
  // w is passed last. Reading it first would put 0.2 into x.
  Quat q = quat_xyzw(0.1f, 0.2f, 0.3f, 0.9f);
  EXPECT_FLOAT_EQ(q.x, 0.1f);
  EXPECT_FLOAT_EQ(q.w, 0.9f);
}

TEST(Math, VectorSlerpAcrossTheOriginKeepsLength) {
  Vec3 a(2, 0, 0), b(-2, 0, 0);
  Vec3 mid = vec_slerp(a, b, 0.5f);
  EXPECT_NEAR(glm::length(mid), 2.0f, 1e-4);  // not through zero
  EXPECT_NEAR(glm::dot(mid, a), 0.0f, 1e-3);
  Vec3 q = vec_slerp(Vec3(1, 0, 0), Vec3(0, 0, 3), 0.5f);
  EXPECT_NEAR(glm::length(q), 2.0f, 1e-4);
  EXPECT_NEAR(q.x, q.z, 1e-4);
  EXPECT_EQ(vec_slerp(a, b, 0.0f), a);
  EXPECT_NEAR(glm::distance(vec_slerp(a, b, 1.0f), b), 0.0f, 1e-4);
  EXPECT_EQ(vec_slerp(Vec3(0), Vec3(0, 4, 0), 0.25f), Vec3(0, 1, 0));
  // Equal directions whose dot product rounds below 1 (a light easing toward the point it
  // is at, far from the origin) stay finite and in place.
  Vec3 far(-31.0f, 1.6f, -62.0f);
  Vec3 eased = vec_slerp(far, far, 0.35f);
  EXPECT_LT(glm::distance(eased, far), 1e-4f);
  Vec3 near_far = vec_slerp(far, far * 1.0000001f + Vec3(0, 1e-6f, 0), 0.5f);
  EXPECT_TRUE(std::isfinite(near_far.x) && std::isfinite(near_far.y) && std::isfinite(near_far.z));
}

TEST(Math, SmoothingLandsWithoutOvershoot) {
  float v = 0;
  EXPECT_EQ(smooth_damp(0.0f, 10.0f, v, 0.0f, 0.02f), 10.0f);  // time 0: at once
  EXPECT_EQ(v, 0.0f);
  float x = 0;
  // The velocity is carried from call to call through this variable, so a new run has to start it
  // at zero.
  v = 0;
  float prev = 0;
  for (int i = 0; i < 500; ++i) {
    x = smooth_damp(x, 10.0f, v, 0.3f, 0.02f);
    EXPECT_LE(x, 10.0f);
    EXPECT_GE(x, prev);
    prev = x;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3);
  // Angles take the short way round.
  float av = 0;
  float a = smooth_damp_angle(350.0f, 10.0f, av, 0.1f, 0.02f);
  EXPECT_GT(a, 350.0f);
  // The short way from 350 to 10 is +20, and the result stays unwrapped at 370 instead of jumping
  // back to 10.
  EXPECT_FLOAT_EQ(smooth_damp_angle(350.0f, 10.0f, av, 0.0f, 0.02f), 370.0f);
  EXPECT_FLOAT_EQ(delta_angle(350, 10), 20);
  EXPECT_FLOAT_EQ(delta_angle(10, 350), -20);
  EXPECT_FLOAT_EQ(move_towards(0.0f, 1.0f, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(clamp01(2.0f), 1.0f);
}

TEST(TransformTest, ReparentKeepsWorldPoseAndConvertsPoints) {
  hw::test::Phone phone;
  auto& parent = phone->create_object("parent");
  parent.transform().set_position(Vec3(10, 0, 0));
  parent.transform().set_rotation(quat_from_euler(0, 90, 0));
  parent.transform().set_local_scale(Vec3(2, 2, 2));
  auto& child = phone->create_object("child");
  child.transform().set_position(Vec3(10, 0, 4));
  child.transform().set_parent(&parent.transform());
  EXPECT_NEAR(glm::distance(child.transform().position(), Vec3(10, 0, 4)), 0, 1e-4);
  // The child is 4 ahead of the parent along world Z. The parent's 90 degree yaw turns that into
  // its own -X, and its scale of 2 halves the distance, giving -2.
  EXPECT_NEAR(glm::distance(child.transform().local_position(), Vec3(-2, 0, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::distance(parent.transform().inverse_transform_point(Vec3(10, 0, 4)), Vec3(-2, 0, 0)), 0, 1e-4);
  EXPECT_FALSE(parent.transform().set_parent(&child.transform())) << "no cycles";

  // With false the local position is kept instead of the world one, so the old local (-2, 0, 0)
  // becomes the world position.
  child.transform().set_parent(nullptr, false);
  EXPECT_NEAR(glm::distance(child.transform().position(), Vec3(-2, 0, 0)), 0, 1e-4);

  auto& looker = phone->create_object("looker");
  looker.transform().look_at(Vec3(0, 0, -5));
  EXPECT_NEAR(glm::distance(looker.transform().forward(), Vec3(0, 0, -1)), 0, 1e-5);
  looker.transform().rotate(Vec3(0, 90, 0), Space::World);
  EXPECT_NEAR(glm::distance(looker.transform().forward(), Vec3(-1, 0, 0)), 0, 1e-5);
}
