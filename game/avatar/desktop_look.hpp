#pragma once
// DesktopLook: mouse look for a player at a desk. While the right mouse button is held, or
// while the pointer is locked (the lock key toggles it; Escape lets it go), mouse motion
// turns the look camera's aim axes, the vertical one within its pitch limits. The turn is
// degrees_per_pixel at the look panel's own sensitivity (reference_speed) and grows or
// shrinks with the stored look sensitivity, which the look panel puts into the axes'
// maximum speed; so 500 pixels turn 75 degrees at the start values.
//
// Touch look (CameraControllerPanel) is untouched: a finger or a left drag on the panel
// still turns the view as on a phone.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class VirtualCamera;
}

namespace hw::game {

class DesktopLook : public engine::Component {
 public:
  engine::Ref<engine::VirtualCamera> camera;
  float degrees_per_pixel = 0.15f;
  float reference_speed = 5.0f;
  std::string lock_key = "l";

  bool pointer_locked() const { return locked_; }
  void set_pointer_locked(bool on);

 protected:
  void update() override;
  void on_disabled() override;

 private:
  bool locked_ = false;
};

}  // namespace hw::game
