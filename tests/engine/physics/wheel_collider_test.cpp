#include "engine/physics/wheel_collider.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// A 1200 kg test car on flat ground: a 1.8 x 0.5 x 4 m body, wheels of radius 0.35 at
// the corners (front at +Z), default springs and friction curves.
struct TestCar {
  hw::test::Phone phone;
  Rigidbody* rb = nullptr;
  WheelCollider* wheels[4] = {};  // FL FR RL RR

  TestCar() : phone(options()) {
    World& w = phone.world();
    hw::test::make_ground(w, 2000);
    w.build([&] {
      auto& car = w.create_object("Car");
      car.transform().set_position({0, 0.5f, 0});
      car.add_component<BoxCollider>().size = {1.8f, 0.5f, 4.0f};
      rb = &car.add_component<Rigidbody>();
      rb->set_mass(1200);
      const Vec3 corners[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
      for (int i = 0; i < 4; ++i) {
        auto& wo = w.create_object("Wheel" + std::to_string(i), &car);
        wo.transform().set_local_position(corners[i]);
        wheels[i] = &wo.add_component<WheelCollider>();
        wheels[i]->radius = 0.35f;
      }
    });
    phone.run(1.0);  // settle on the springs
  }
  static hw::test::PhoneOptions options() {
    hw::test::PhoneOptions o;
    o.frame_time_s = 0.02f;
    return o;
  }
  float speed() const { return glm::length(rb->velocity()); }
  Vec3 position() const { return rb->transform().position(); }
  void set_motor(float t) {
    for (int i = 2; i < 4; ++i) wheels[i]->motor_torque = t;  // rear-wheel drive
  }
  void set_brake(float t) {
    for (auto* wh : wheels) wh->brake_torque = t;
  }
  void set_steer(float deg) {
    wheels[0]->steer_angle = deg;
    wheels[1]->steer_angle = deg;
  }
  // Drives up to a speed (m/s) under motor torque.
  void drive_to(float target) {
    for (int i = 0; i < 1500 && speed() < target; ++i) {
      set_motor(600);
      phone.frame();
    }
    set_motor(0);
  }
};

TEST(WheelFrictionCurve, RisesToTheExtremumAndSettlesOnTheAsymptote) {
  WheelFrictionCurve c;  // 0.4 -> 1, 0.8 -> 0.5
  EXPECT_FLOAT_EQ(c.evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.evaluate(0.4f), 1.0f);
  EXPECT_FLOAT_EQ(c.evaluate(-0.4f), 1.0f);
  EXPECT_GT(c.evaluate(0.2f), 0.5f);
  EXPECT_LT(c.evaluate(0.2f), 1.0f);
  EXPECT_GT(c.evaluate(0.6f), 0.5f);
  EXPECT_LT(c.evaluate(0.6f), 1.0f);
  EXPECT_FLOAT_EQ(c.evaluate(0.8f), 0.5f);
  EXPECT_FLOAT_EQ(c.evaluate(3.0f), 0.5f);
  c.stiffness = 0.8f;
  EXPECT_FLOAT_EQ(c.evaluate(0.4f), 0.8f);
}

TEST(WheelCollider, CarRestsOnItsSpringsAtTheTargetPoint) {
  TestCar car;
  car.phone.run(2.0);
  for (auto* w : car.wheels) {
    EXPECT_TRUE(w->is_grounded());
    // The suspension holds the wheel's share of the weight at the target: half travel.
    EXPECT_NEAR(w->compression(), 0.15f, 0.02f);
    WheelHit hit;
    ASSERT_TRUE(w->get_ground_hit(hit));
    EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 150);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    Vec3 p;
    Quat q;
    w->get_world_pose(p, q);
    EXPECT_NEAR(p.y, 0.35f, 1e-3f);
  }
  EXPECT_LT(car.speed(), 0.05f);
}

TEST(WheelCollider, CarAcceleratesUnderMotorTorque) {
  TestCar car;
  for (int i = 0; i < 150; ++i) {  // 3 s
    car.set_motor(400);
    car.phone.frame();
  }
  // 800 N*m at the rear axle through 0.35 m wheels: about 2290 N, 1.9 m/s^2 without
  // losses; the wheels' own inertia takes a little.
  float v = car.rb->velocity().z;
  EXPECT_GT(v, 4.5f);
  EXPECT_LT(v, 6.0f);
  // Each rear tyre carries ~1140 N on a ~2940 N load: friction 0.39 of the curve's peak
  // 1.0, reached below the extremum slip 0.4 at a slip of about 0.1.
  WheelHit hit;
  ASSERT_TRUE(car.wheels[2]->get_ground_hit(hit));
  EXPECT_GT(hit.forward_slip, 0.05f);
  EXPECT_LT(hit.forward_slip, 0.2f);
  EXPECT_GT(car.wheels[2]->rpm() * 2 * kPi / 60 * 0.35f, v);          // the driven wheel runs ahead
  EXPECT_NEAR(car.wheels[0]->rpm() * 2 * kPi / 60 * 0.35f, v, 0.1f);  // the free one rolls
  EXPECT_NEAR(car.position().x, 0.0f, 0.05f);                         // straight
}

TEST(WheelCollider, LockedWheelsStopFromFiftyKmhOnTheAsymptoteFriction) {
  TestCar car;
  car.drive_to(50 / 3.6f);
  float v0 = car.speed();
  ASSERT_GT(v0, 50 / 3.6f - 0.2f);
  // 3000 N*m per wheel exceeds what the tyre can hold (peak 1.0 x ~2950 N x 0.35 m), so
  // the wheels lock and slide at slip -1, past the asymptote: friction 0.5 of the load.
  // The four loads sum to the weight, so the deceleration is 0.5 g and the stopping
  // distance v^2 / (2 x 0.5 g): 19.7 m from 50 km/h. Air drag is not modelled here.
  Vec3 start = car.position();
  car.set_brake(3000);
  int steps = 0;
  while (car.speed() > 0.05f && steps < 1000) {
    car.phone.frame();
    ++steps;
  }
  float expected = v0 * v0 / (2 * 0.5f * 9.81f);
  float distance = glm::length(car.position() - start);
  EXPECT_NEAR(distance, expected, expected * 0.1f);
  EXPECT_EQ(car.wheels[0]->rpm(), 0.0f);
  // And it stays stopped.
  car.phone.run(1.0);
  EXPECT_LT(car.speed(), 0.05f);
}

TEST(WheelCollider, HandbrakeLooseningTheRearGripTurnsTheCarMore) {
  auto heading_change = [](bool handbrake) {
    TestCar car;
    car.drive_to(12.0f);
    float yaw0 = car.rb->transform().euler_angles().y;
    for (int i = 0; i < 50; ++i) {  // 1 s of full lock
      car.set_steer(25);
      if (handbrake) {
        for (int r = 2; r < 4; ++r) {
          car.wheels[r]->sideways_friction.stiffness = 0.8f;
          car.wheels[r]->brake_torque = 2000;
        }
      }
      car.phone.frame();
    }
    return delta_angle(yaw0, car.rb->transform().euler_angles().y);
  };
  float normal = heading_change(false);
  float with_handbrake = heading_change(true);
  EXPECT_GT(normal, 15.0f);  // steering right turns right
  EXPECT_GT(with_handbrake, normal + 5.0f);
}

TEST(WheelCollider, WheelInTheAirSpinsUpAndBrakesToRest) {
  hw::test::Phone phone;
  World& w = phone.world();
  WheelCollider* wheel = nullptr;
  w.build([&] {
    auto& car = w.create_object("Car");
    car.transform().set_position({0, 50, 0});
    car.add_component<Rigidbody>().set_use_gravity(false);
    wheel = &w.create_object("Wheel", &car).add_component<WheelCollider>();
  });
  wheel->motor_torque = 100;
  phone.run(0.5);
  EXPECT_FALSE(wheel->is_grounded());
  WheelHit untouched;
  untouched.force = -7;
  EXPECT_FALSE(wheel->get_ground_hit(untouched));
  EXPECT_EQ(untouched.force, -7);
  EXPECT_GT(wheel->rpm(), 100);
  wheel->motor_torque = 0;
  wheel->brake_torque = 1000;
  phone.run(0.1);
  EXPECT_EQ(wheel->rpm(), 0.0f);
  EXPECT_NEAR(wheel->compression(), 0.0f, 1e-6f);
  wheel->configure_vehicle_substeps(50, 50, 50);
  EXPECT_EQ(wheel->substeps_for_speed(0), 50);
  EXPECT_EQ(wheel->substeps_for_speed(60), 50);
}

}  // namespace
