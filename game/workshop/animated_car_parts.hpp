#pragma once
// AnimatedCarParts: makes the mounted parts follow the simulated wheels (hub travel and
// steering, arms, brake disks, absorbers, the rear axle, drive shafts, spinning engine
// parts, the steering wheel). The mount rules refill SpinningParts after every engine
// check; the switches are scene settings. It runs every physics step in both modes, on
// the samples ParametersKeeper took earlier in the same step.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/workshop/car_records.hpp"

namespace hw::game::workshop {

class CarPart;
class CarController;
class ParametersKeeper;

class AnimatedCarParts : public eng::Component {
 public:
  eng::Ref<ParametersKeeper> ParamsKeeper;
  eng::Vec3 HubHeight{0, 0, 0};
  eng::Vec3 Temp{0, 0, 0};
  std::vector<eng::Ref<CarPart>> SpinningParts;
  eng::Ref<CarController> CarControl;  // not read
  bool HubTravelUpDown = true;
  bool HubTurningDueToSteering = true;
  bool BrakeDiskRotation = true;
  bool AmrLookingAtHub = true;
  bool AbsorberCompression = true;
  bool BeamAxlePosition = true;
  bool DriveshaftLookAtHub = true;
  bool SpinningEngineParts = true;
  bool SteeringWheelSpinning = true;

 protected:
  void on_first_active() override;
  void fixed_update() override;

 private:
  std::vector<eng::Ref<CarPart>> hub_parts_;  // by wheel index
};

}  // namespace hw::game::workshop
