#pragma once
// The plain records a car keeps in its ParametersKeeper: one aWheel per wheel, the engine
// record, the body record and the liveries. Scene references are weak handles: a slot
// whose object has gone reads as empty, and a slot whose object was deactivated is
// cleared by the next check of the mount rules.
//
// The record named `engine` shares its name with the engine's namespace, so code in this
// namespace names the engine layer through the alias `eng`.
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game::workshop {

namespace eng = ::hw::engine;
using ObjectRef = eng::Ref<eng::GameObject>;

struct aWheel {
  // Same numbers as CarPart::Location.
  enum class WheelLocation { FL = 0, FR = 1, RL = 2, RR = 3 };

  WheelLocation wheelLocation = WheelLocation::FL;
  eng::Ref<eng::WheelCollider> WheelCollider;
  bool steering = false;
  bool handbrake = false;
  ObjectRef HubDummy;
  ObjectRef ArmDummy;
  ObjectRef WCRotationHolder;  // a transform: the object turned to the simulated wheel
  bool motor = false;
  ObjectRef SkidParticle;  // the skid effect instance of this wheel
  eng::Quat ArmDummyDefRot{1, 0, 0, 0};
  ObjectRef Hub, BrakeDisk, Absorber, Wider, Arm, Wheel;
  float BrakingEfficiency = 0;
  bool IsDefRotSet = false;
  eng::Vec3 DefRot{0, 0, 0};
  eng::Quat WCRotation{1, 0, 0, 0};
  eng::Vec3 WCPosition{0, 0, 0};
  float WiderOffset = 0;
  float Travel = 0;
  bool Grounded = false;
  eng::WheelHit wheelhit;
  float DefaultSidewaysFriction = 0;
};

std::string_view name_of(aWheel::WheelLocation v);

struct engine {
  ObjectRef DriveshaftLDummy, DriveshaftRDummy, DriveshaftRWDDummy;
  ObjectRef EngineDummy;  // a transform
  bool IsEngineWorking = false;
  float MotorPower = 0;
  ObjectRef EngineBlock, GearBox, Camshaft, Crankshaft, Carburetor, CylinderHead, CylinderHeadCover, IntakeManifold,
      OilPan, Pistons, IgnitionSystem, TimingBelt, CamshaftBearingBridge;
  // Declared slots the workshop leaves empty.
  ObjectRef DriveshaftL, DriveshaftR, DriveshftRWD;
  eng::Vec3 DriveshaftLDummyDefRot{0, 0, 0}, DriveshaftRDummyDefRot{0, 0, 0}, DriveshaftRWDDummyDefRot{0, 0, 0};
};

struct body {
  ObjectRef SteeringWheelDummy;  // a transform
  ObjectRef CarBody, SteeringWheel, BrakeLightLeft, BrakeLightRight, DriverSeat;
};

struct Vinyls {
  std::string Name;
  std::string texture;  // texture name, resolved by the renderer
};

}  // namespace hw::game::workshop
