#pragma once
// ParametersKeeper: the car's record. Its slots for four wheels, the engine and the body
// are filled by the mount rules; by itself it only resolves its corner references when
// created and samples speed and wheel contact every physics step, for the controller,
// the animated parts and the cameras to read.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/workshop/car_records.hpp"

namespace hw::engine {
class Rigidbody;
}

namespace hw::game::workshop {

class CarPart;

class ParametersKeeper : public eng::Component {
 public:
  std::vector<aWheel> Wheels;
  engine Engine;
  body Body;
  std::vector<Vinyls> vinyls;
  std::string CarName;
  ObjectRef BeamAxleDummy;
  ObjectRef CameraDriverPosition;  // a transform
  ObjectRef BeamAxle;
  float Speed = 0;  // km/h
  // Corner references into Wheels, resolved at creation (index, -1 for none). Indices
  // rather than pointers: Wheels is scene data a builder may still resize before then.
  int WheelFL = -1, WheelFR = -1, WheelRL = -1, WheelRR = -1;
  bool WheelsTouchedGround = false;

  // The wheel of a corner, or nullptr.
  aWheel* wheel_at(aWheel::WheelLocation loc);
  // Corner matching of the mount rules: the last wheel of Wheels on that corner.
  aWheel* match_corner(int location);

  // Exposed so that a builder that adds wheels after creation can resolve again.
  void resolve_wheels();

 protected:
  void on_created() override;
  void fixed_update() override;

 private:
  eng::Ref<eng::Rigidbody> body_;
  std::vector<eng::Ref<CarPart>> hub_parts_;  // by wheel index
};

}  // namespace hw::game::workshop
