#include "game/workshop/parameters_keeper.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "support/phone.hpp"

namespace hw::game::workshop {
namespace {

namespace eng = ::hw::engine;
using WL = aWheel::WheelLocation;

TEST(ParametersKeeper, LaterWheelOfACornerIsTheOneItsReferencePointsTo) {
  test::Phone phone;
  ParametersKeeper* k = nullptr;
  phone->build([&] {
    auto& car = phone->create_object("Car");
    car.add_component<eng::Rigidbody>().set_kinematic(true);
    k = &car.add_component<ParametersKeeper>();
    // FL comes twice, at positions 0 and 2, and the later one must win, so WheelFL ends as 2. RL
    // is absent, so its index stays -1 and wheel_at gives null.
    for (WL loc : {WL::FL, WL::FR, WL::FL, WL::RR}) {
      aWheel w;
      w.wheelLocation = loc;
      k->Wheels.push_back(w);
    }
  });
  EXPECT_EQ(k->WheelFL, 2);
  EXPECT_EQ(k->WheelFR, 1);
  EXPECT_EQ(k->WheelRL, -1);
  EXPECT_EQ(k->WheelRR, 3);
  EXPECT_EQ(k->wheel_at(WL::FL), &k->Wheels[2]);
  EXPECT_EQ(k->wheel_at(WL::RL), nullptr);
  EXPECT_EQ(k->match_corner(0), &k->Wheels[2]);
}

TEST(ParametersKeeper, CreationCapturesArmAndHubPoses) {
  test::Phone phone;
  ParametersKeeper* k = nullptr;
  eng::GameObject* arm = nullptr;
  phone->build([&] {
    auto& car = phone->create_object("Car");
    car.add_component<eng::Rigidbody>().set_kinematic(true);
    k = &car.add_component<ParametersKeeper>();
    arm = &phone->create_object("Arm pivot", &car);
    // Arm, hub and driveshaft each turn about a different axis by a different angle, so a pose
    // stored in the wrong field would show.
    arm->transform().set_local_euler_angles({0, 0, 15});
    auto& hub = phone->create_object("Hub", &car);
    hub.transform().set_local_euler_angles({0, 20, 0});
    auto& rwd = phone->create_object("RWD pivot", &car);
    rwd.transform().set_local_euler_angles({5, 0, 0});
    aWheel w;
    w.ArmDummy = arm->ref();
    w.Hub = hub.ref();
    k->Wheels.push_back(w);
    k->Engine.DriveshaftRWDDummy = rwd.ref();
  });
  EXPECT_EQ(k->Wheels[0].ArmDummyDefRot, arm->transform().local_rotation());
  EXPECT_TRUE(k->Wheels[0].IsDefRotSet);
  EXPECT_NEAR(k->Wheels[0].DefRot.y, 20, 1e-3);
  EXPECT_NEAR(k->Engine.DriveshaftRWDDummyDefRot.x, 5, 1e-3);
}

// The body joins the simulation in the step it is added, so its velocity (and the speed)
// shows from the step after.
TEST(ParametersKeeper, CarWithoutRigidBodyGetsOneAndSpeedChangesFromTheSecondStep) {
  test::Phone phone({.frame_time_s = 0.02f});
  auto& car = phone->create_object("Car");
  auto& k = car.add_component<ParametersKeeper>();
  // Makes sure the body found after the first frame was added during that frame.
  ASSERT_EQ(car.get_component<eng::Rigidbody>(), nullptr);

  phone.frame();
  EXPECT_NE(car.get_component<eng::Rigidbody>(), nullptr);
  EXPECT_EQ(k.Speed, 0);
  phone.frame();
  EXPECT_GT(k.Speed, 0);
  float s2 = k.Speed;
  phone.frame();
  EXPECT_GT(k.Speed, s2);  // falling: 9.81 m/s^2 * 3.6 km/h per m/s
}

TEST(ParametersKeeper, WheelSamplesPoseContactAndTravel) {
  test::Phone phone({.frame_time_s = 0.02f});
  auto& ground = phone->create_object("Ground");
  auto& floor = ground.add_component<eng::BoxCollider>();
  // The box is 1 high and centred at -0.5, so its top lies at y = 0, the contact height expected
  // below.
  floor.size = {50, 1, 50};
  floor.center = {0, -0.5f, 0};
  ParametersKeeper* k = nullptr;
  eng::WheelCollider* wc = nullptr;
  phone->build([&] {
    auto& car = phone->create_object("Car");
    car.transform().set_position({0, 0.5f, 0});
    auto& rb = car.add_component<eng::Rigidbody>();  // held still, but simulated: wheels cast
    rb.set_use_gravity(false);
    rb.set_constraints(eng::kFreezeAll);
    k = &car.add_component<ParametersKeeper>();
    auto& wo = phone->create_object("WC", &car);
    wc = &wo.add_component<eng::WheelCollider>();
    wc->radius = 0.3f;
    // The mount sits at 0.5 with 0.3 of radius plus 0.3 of suspension below it, 0.6 in all, which
    // is enough to reach the floor.
    wc->suspension_distance = 0.3f;
    // Both wheels share one collider, so a difference in Travel can only come from the hub.
    aWheel with_hub, without_hub;
    with_hub.WheelCollider = wc->ref<eng::WheelCollider>();
    with_hub.Hub = phone->create_object("Hub", &car).ref();
    without_hub.WheelCollider = wc->ref<eng::WheelCollider>();
    without_hub.wheelLocation = WL::FR;
    k->Wheels = {with_hub, without_hub};
  });
  phone.frames(5);

  const aWheel& a = k->Wheels[0];
  ASSERT_TRUE(a.Grounded);
  EXPECT_NEAR(a.wheelhit.point.y, 0, 1e-3);
  // The hub's default axis is X; the contact lies straight below the mount, so its local
  // x is 0 and the travel is minus the radius.
  EXPECT_NEAR(a.Travel, -0.3f, 1e-3);
  eng::Vec3 p;
  eng::Quat q;
  // The car is frozen, so the pose read now still equals the one sampled in the last step.
  wc->get_world_pose(p, q);
  EXPECT_EQ(a.WCPosition, p);
  EXPECT_EQ(k->Wheels[1].Travel, 0);  // no hub: no travel
  EXPECT_TRUE(k->Wheels[1].Grounded);
}

}  // namespace
}  // namespace hw::game::workshop
