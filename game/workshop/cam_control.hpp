#pragma once
// CamControl: moves the workshop's main camera. In the garage it orbits the car, one wheel
// or the engine (dragged with the secondary button, the whole-car view zoomed with the
// wheel); while driving it follows the car at a distance that grows with speed, or sits
// at the driver's eye point. The garage component chooses the type (and disables the
// camera while the shop is open); this component only carries out the type it is given,
// every physics step, with the step time.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/workshop/car_records.hpp"

namespace hw::game::workshop {

class CarConstructorCore;
class ParametersKeeper;

class CamControl : public eng::Component {
 public:
  enum class CamType {
    BodyCam = 0,
    WheelFLCam = 1,
    WheelFRCam = 2,
    WheelRLCam = 3,
    WheelRRCam = 4,
    EngineCam = 5,
    Follow = 6,
    Driver = 7
  };

  float DistanceCam1 = 0;
  float DistanceCam = 0;
  float rotX = 0;  // degrees; -150 once started
  float rotY = 0;  // degrees; 10 once started
  float VelY = 0, VelZ = 0;
  float Dist1 = 0;
  float WantedRot = 0;
  float RotAngle = 0;
  ObjectRef target;  // a transform
  eng::Ref<CarConstructorCore> CarConstruct;
  eng::Ref<ParametersKeeper> ParamsKeeper;
  CamType camtype = CamType::BodyCam;
  float DistanceFollow = 4;
  float HeightFollow = 1.5f;
  float MouseSpeed = 4;
  float MouseScrollSpeed = 2;
  float WheelViewCameraDistance = 1;
  float BodyMinDistance = 3, BodyMaxDistance = 4;
  float EngineCamDistance = 1.2f;

 protected:
  void on_first_active() override;
  void fixed_update() override;

 private:
  void free_orbit(float dt);
};

std::string_view name_of(CamControl::CamType v);

}  // namespace hw::game::workshop
