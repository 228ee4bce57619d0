#pragma once
// CarController: drives an assembled car on the engine's wheel model (docs/wheels.md). It
// reads the driver's axes, models a simple engine and automatic gearbox (revolutions from
// the driven wheels' speed), turns engine power into motor torque, brakes, loosens the
// rear grip on the handbrake, steers, adds anti-roll forces and air drag, shows skid
// effects and sounds, switches stop and reverse lights and draws the dials. The car
// record's IsEngineWorking decides whether the car is driven (race) or held (garage).
//
// Physics step, in order: Lights; take the block's engine sound; driving: GearsShifting,
// Controls, AntirollBar, Skidding, sub-steps once, engine sound pitch, exhaust, air drag;
// held: everything reset and braking; then the wheel loop (torque, pose holder, redline
// walk-down, brakes, handbrake grip, steering), in both modes.
//
// Units follow the part data: MotorPower is used directly as torque (N*m) and a wheel's
// BrakingEfficiency as brake torque (N*m).
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "game/workshop/car_records.hpp"
#include "game/workshop/sound_source.hpp"

namespace hw::engine {
class Rigidbody;
}

namespace hw::game::workshop {

class CarPart;
class ParametersKeeper;
class ParticleEffect;

class CarController : public eng::Component {
 public:
  CarController();

  // ---- fields, in the design's declaration order ----
  eng::Ref<eng::Rigidbody> RB;
  eng::Ref<ParametersKeeper> ParamsKeeper;
  std::vector<float> GearRatios;
  eng::WheelFrictionCurve TempFriction;
  float SteeringAngle = 0;
  float TorqToWheel = 0;
  float WheelRPM = 0;
  float TopGear = 0;
  float TravelFL = 0, TravelFR = 0, TravelRL = 0, TravelRR = 0;
  float AntirollforceFront = 0, AntirollforceRear = 0;
  bool isBraking = false;
  bool isHandBraking = false;
  bool WCSubstepsApplyed = false;
  bool RevsMoreThanDecrease = false;
  bool isRedlined = false;
  // Dial faces and needle, by texture name.
  std::string Speedometer, Tahometer, Pointer;
  eng::Ref<ParticleEffect> ExhaustParticle;
  // Template name of the skid effect; each skidding wheel gets its own copy.
  std::string SkidParticles;
  float MaxSteeringAngle;
  float AirResistanceCoefficient;
  float HandbrakeSidewaysFriction;
  float AntirollBarForce;
  float IdleRpm;
  float MaxRpm;
  float IncreaseGearRpm;
  float DecreaseGearRpm;
  int CurrentGear = 0;
  float CurrentRPM = 0;
  ObjectRef LeftStoplight, RightStoplight, LeftReverselight, RightReverselight;
  SoundRef EngineSound;
  SoundRef skidSound;

  // Used when no usable gearbox is mounted.
  static constexpr float kDefaultRatios[] = {3.6f, 1.9f, 1.4f, 0.9f, 0.6f};
  static constexpr float kDefaultTopGear = 4.0f;

  // ---- the step's parts ----
  void Lights();
  void GearsShifting();
  void Controls();
  void AntirollBar();
  void Skidding();
  void WCSubstepsApply();

 protected:
  void on_first_active() override;
  void fixed_update() override;
  void on_gui() override;

 private:
  bool engine_runs() const;
  void wheel_loop();
  eng::Ref<CarPart> gearbox_;  // the part of the mounted gearbox, found once per gearbox
};

}  // namespace hw::game::workshop
