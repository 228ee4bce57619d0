// The workshop camera's orbit, zoom and follow; the animated parts on the shipped car.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.hpp"
#include "game/workshop/animated_car_parts.hpp"
#include "garage_fixture.hpp"
#include "shipped_garage.hpp"

namespace hw::game::workshop::testing {
namespace {

using CamType = CamControl::CamType;

struct Camera : Garage {
  CamControl& cc() { return *core->CameraController; }
  void step() { w.step(0.02f); }
};

TEST_F(Camera, YawWrapsPitchIsPulledBackAndZoomStaysWithinThreeToFour) {
  start();
  EXPECT_FLOAT_EQ(cc().rotX, -150);
  step();
  EXPECT_FLOAT_EQ(cc().rotX, 210);
  for (auto [pitch, pulled] : {std::pair{80.0f, 70.0f}, std::pair{-3.0f, 5.0f}, std::pair{30.0f, 30.0f}}) {
    cc().rotY = pitch;
    step();
    EXPECT_FLOAT_EQ(cc().rotY, pulled);
  }
  for (auto [scroll, distance] : {std::pair{5.0f, 3.0f}, std::pair{-5.0f, 4.0f}, std::pair{0.25f, 3.5f}}) {
    phone.input().feed_scroll(scroll);
    step();
    EXPECT_FLOAT_EQ(cc().DistanceCam, distance) << scroll;
  }
  // The orbit closes in on the wanted distance around the car.
  for (int i = 0; i < 200; ++i) step();
  EXPECT_NEAR(glm::length(cam->transform().position() - car->transform().position()), 3.5f, 0.05f);
}

TEST_F(Camera, FollowDistanceGrowsWithSpeed) {
  start();
  step();  // the orbit makes the car the target
  auto& rb = *car->get_component<eng::Rigidbody>();
  rb.set_kinematic(false);
  rb.set_use_gravity(false);
  cc().camtype = CamType::Follow;
  for (auto [speed_kmh, distance] : {std::pair{0.0f, 4.0f}, std::pair{100.0f, 5.0f}}) {
    rb.set_velocity({0, 0, speed_kmh / 3.6f});
    step();
    EXPECT_NEAR(cc().Dist1, distance, 1e-3f) << speed_kmh;
    eng::Vec3 d = cam->transform().position() - car->transform().position();
    EXPECT_NEAR(d.y, 1.5f, 1e-3f);
  }
}

TEST(AnimatedParts, HubsFollowTheTravelAlongTheirAxisAndEnginePartsSpinOnlyWhileDriving) {
  ShippedGarage g;
  ASSERT_NE(g.core, nullptr);
  ParametersKeeper& k = g.keeper();
  aWheel& fl = *k.wheel_at(aWheel::WheelLocation::FL);
  eng::Transform& hub = fl.Hub->transform();
  ASSERT_EQ(fl.Hub->get_component<CarPart>()->rotationAxis, CarPart::RotationAxis::Y);
  eng::Vec3 before = hub.local_position();
  CarPart* cam = g.part("Camshaft Hatch");
  ASSERT_NE(cam, nullptr);
  auto* anim = g.core->Car->get_component<AnimatedCarParts>();
  ASSERT_EQ(anim->SpinningParts.size(), 2u);
  eng::Quat still = cam->transform().local_rotation();
  g.steps(50);
  EXPECT_TRUE(k.WheelsTouchedGround);
  // Only the hub's y follows the simulated wheel, in the hub parent's space.
  eng::Vec3 wheel_local = hub.parent()->inverse_transform_point(fl.WCPosition);
  EXPECT_NEAR(hub.local_position().y, wheel_local.y, 1e-4f);
  EXPECT_FLOAT_EQ(hub.local_position().x, before.x);
  EXPECT_FLOAT_EQ(hub.local_position().z, before.z);
  // Garage: the engine is off and nothing spins.
  EXPECT_EQ(cam->transform().local_rotation(), still);
  // At rest the spring holds the wheel at half its 0.2 travel: a travel of 0.2 x 0.4 + 0.02,
  // which gives the absorber its own length.
  EXPECT_NEAR(fl.Travel, 0.1f, 0.01f);
  EXPECT_NEAR(fl.Absorber->transform().local_scale().z, 1.0f, 0.02f);

  g.race();
  g.steps(1);
  eng::Quat a = cam->transform().local_rotation();
  g.steps(1);
  eng::Quat b = cam->transform().local_rotation();
  EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(a) * b)), 100.0f, 0.1f);
  // Steering turns the hub and, five times as far, the steering wheel.
  g.phone.hold_key("d", true);
  g.steps(3);
  float steer = fl.WheelCollider->steer_angle;
  EXPECT_FLOAT_EQ(steer, 25);
  EXPECT_NEAR(hub.local_euler_angles().y, fl.DefRot.y + steer, 1e-3f);
  float sw = k.Body.SteeringWheelDummy->transform().local_euler_angles().z;
  EXPECT_NEAR(std::fmod(sw + 360.0f, 360.0f), std::fmod(5 * steer + 360.0f, 360.0f), 1e-2f);
}

}  // namespace
}  // namespace hw::game::workshop::testing
