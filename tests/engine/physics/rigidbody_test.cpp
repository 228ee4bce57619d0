#include "engine/physics/rigidbody.hpp"

#include <gtest/gtest.h>

#include "physics_fixture.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using hw::test::make_ball;
using hw::test::make_ground;

namespace {

hw::test::PhoneOptions fixed_frames() {
  hw::test::PhoneOptions o;
  o.frame_time_s = 0.02f;  // one physics step per frame
  return o;
}

TEST(Rigidbody, FreeFallMatchesHalfGTSquaredAfterOneSecond) {
  hw::test::Phone phone(fixed_frames());
  Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 100, 0});
  phone.frames(50);  // 50 steps of 0.02 s
  float fallen = 100.0f - rb.transform().position().y;
  float expected = 0.5f * 9.81f * 1.0f;
  // 0.5 x 9.81 x 1 = 4.905, with about 0.049 allowed. Adding gravity before each full 0.02 s move
  // would give 9.81 x 0.0004 x 1275 = 5.003 and fail.
  EXPECT_NEAR(fallen, expected, expected * 0.01f);
  EXPECT_NEAR(rb.velocity().y, -9.81f, 9.81f * 0.01f);
}

TEST(Rigidbody, UpwardImpulseOnOneKilogramGivesItsSizeAsSpeed) {
  hw::test::Phone phone(fixed_frames());
  make_ground(phone.world());
  Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 0.5f, 0});
  phone.frames(5);  // resting on the ground
  rb.add_force(Vec3(0, 3.5f, 0), ForceMode::Impulse);
  // Checked before any frame runs: an impulse changes the velocity at once, by 3.5 / 1 kg.
  EXPECT_NEAR(rb.velocity().y, 3.5f, 1e-4f);

  Rigidbody& heavy = make_ball(phone.world(), "Heavy", {5, 0.5f, 0}, 0.5f, 2.0f);
  // Two kilograms halve the impulse to 3.5 / 2 = 1.75, while VelocityChange below ignores the
  // mass.
  heavy.add_force(Vec3(0, 3.5f, 0), ForceMode::Impulse);
  heavy.add_force(Vec3(1, 0, 0), ForceMode::VelocityChange);
  EXPECT_NEAR(heavy.velocity().y, 1.75f, 1e-4f);
  EXPECT_NEAR(heavy.velocity().x, 1.0f, 1e-4f);
  phone.frame();
  // One step later gravity has taken its share.
  EXPECT_NEAR(rb.velocity().y, 3.5f - 9.81f * 0.02f, 1e-3f);
}

TEST(Rigidbody, FrozenAxesAndKinematicBodiesStayPutUnderForces) {
  struct Case {
    const char* name;
    std::uint32_t constraints;
    bool kinematic;
    Vec3 expected_motion_sign;  // per axis: 0 stays, 1 moves
  };
  const Case cases[] = {
      {"all frozen", kFreezeAll, false, {0, 0, 0}},
      {"position frozen", kFreezePosition, false, {0, 0, 0}},
      {"y frozen", kFreezePositionY, false, {1, 0, 1}},
      {"kinematic", kFreezeNone, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new phone for each row, so no motion carries over.
    hw::test::Phone phone(fixed_frames());
    Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 10, 0});
    rb.set_constraints(c.constraints);
    rb.set_kinematic(c.kinematic);
    Quat q0 = rb.transform().rotation();
    // Half a second of pushing and twisting on all three axes, long enough for a free axis to move
    // well past 0.5.
    for (int i = 0; i < 25; ++i) {
      rb.add_force(Vec3(50, 50, 50));
      rb.add_torque(Vec3(5, 5, 5));
      phone.frame();
    }
    Vec3 moved = rb.transform().position() - Vec3(0, 10, 0);
    for (int a = 0; a < 3; ++a) {
      if (c.expected_motion_sign[a] == 0) {
        EXPECT_NEAR(moved[a], 0.0f, 1e-5f) << "axis " << a;
      } else {
        EXPECT_GT(std::fabs(moved[a]), 0.5f) << "axis " << a;
      }
    }
    // Rows that freeze position alone may still turn under the torque, so rotation is not checked
    // for them.
    if (c.constraints & kFreezeRotation || c.kinematic) {
      EXPECT_NEAR(quat_angle_deg(q0, rb.transform().rotation()), 0.0f, 1e-3f);
    }
  }
}

TEST(Rigidbody, TurnsInTheEngineSenseAboutUp) {
  hw::test::Phone phone(fixed_frames());
  Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 10, 0}, 0.5f, 1.0f, false);
  // Drag would slow the spin, and 50 frames would then fall short of the quarter turn.
  rb.set_angular_drag(0);
  rb.set_angular_velocity(Vec3(0, kPi / 2, 0));  // a quarter turn per second about +Y
  phone.frames(50);
  Vec3 f = rb.transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 0.02f);  // +Z swung towards +X
  EXPECT_NEAR(rb.transform().euler_angles().y, 90.0f, 1.0f);
}

TEST(Rigidbody, RemovingTheBodyLeavesTheObjectWhereItWas) {
  hw::test::Phone phone(fixed_frames());
  Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 10, 0});
  // Taken while rb is still valid; after the destroy, the object is reached through this reference
  // alone.
  GameObject& obj = rb.game_object();
  phone.run(0.5);
  phone.world().destroy(rb);
  phone.frame();
  Vec3 at = obj.transform().position();
  EXPECT_EQ(obj.get_component<Rigidbody>(), nullptr);
  phone.run(1.0);
  EXPECT_EQ(obj.transform().position(), at);
  // Half a second of fall is about 1.2 units, so this confirms that the body was moving before its
  // removal.
  EXPECT_LT(at.y, 9.0f);
  // Its collider stays, now as static geometry that a cast still finds.
  auto hit = PhysicsWorld::of(phone.world()).raycast(at + Vec3(0, 5, 0), vec::down, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->game_object(), &obj);
}

TEST(Rigidbody, MovedByCodeTeleportsAndKeepsFalling) {
  hw::test::Phone phone(fixed_frames());
  Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 10, 0});
  phone.run(0.2);
  rb.transform().set_position({3, 50, 0});
  phone.frame();
  EXPECT_NEAR(rb.transform().position().x, 3.0f, 1e-4f);
  // At roughly 2 m/s after 0.2 s, one more frame costs about 0.04 units: just under 50, far above
  // 49.
  EXPECT_GT(rb.transform().position().y, 49.0f);
  EXPECT_LT(rb.transform().position().y, 50.0f);
}

TEST(Rigidbody, RestsOnStaticGround) {
  hw::test::Phone phone(fixed_frames());
  make_ground(phone.world());
  Rigidbody& rb = make_ball(phone.world(), "Ball", {0, 3, 0});
  phone.run(3.0);
  // At rest the centre is one radius, 0.5, above the ground.
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

}  // namespace
