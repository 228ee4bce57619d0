#pragma once
// Touch look and the look-input feeders.
//
//   CameraControllerPanel  a finger that went down on the panel drives the virtual
//                          camera's aim axes (touch mode) or the axes read the mouse
//   touchpadss228          a touch field's drag raises the aim axes' maximum speeds, for
//                          as long as the finger stays down
//   FPSControllerCustom    joystick and touch field feed the virtual input axes while a
//                          finger holds them
//   TurnController         smooths "Mouse X" into the animator float "MouseX"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class VirtualCamera;
namespace anim {
class Animator;
}
namespace touch {
class FixedJoystick;
class TouchField;
}  // namespace touch
}  // namespace hw::engine

namespace hw::game {

class CameraControllerPanel : public engine::Component {
 public:
  bool pressed = false;
  bool isMobile = true;
  float sensitivity = 0.0f;  // scene value: both axes' maximum speed without a stored "Sens"
  engine::Ref<engine::VirtualCamera> CVC;
  int fingerId = 0;

  void on_pointer_down(const engine::PointerEvent& e) override;
  void on_pointer_up(const engine::PointerEvent& e) override;

 protected:
  void on_first_active() override;
  void update() override;
};

// The raised speeds are the drag's look acceleration: they grow with the drag's size in
// either direction from the speeds the axes had when the finger went down, up to
// kMaxGain times those, and go back to them when it lifts. Grown by the signed drag and
// never reset, a few drags to the right would spin the view and a few to the left would
// stall it or turn it backwards.
class touchpadss228 : public engine::Component {
 public:
  engine::Ref<engine::VirtualCamera> CVC;
  engine::Ref<engine::touch::TouchField> touchField;
  float SenstivityX = 2.0f;
  float SenstivityY = 2.0f;

  static constexpr float kMaxGain = 3.0f;

 protected:
  void update() override;
  void on_disabled() override;

 private:
  void restore();
  bool dragging_ = false;
  float base_h_ = 0.0f, base_v_ = 0.0f;
};

// The axes are written while the stick or the field is held and handed back to the
// devices when let go (and when the component goes), so keys and mouse still reach
// "Horizontal", "Mouse X" ... and a later scene reading them is not left with a stale 0.
class FPSControllerCustom : public engine::Component {
 public:
  engine::Ref<engine::touch::FixedJoystick> MoveJoystick;
  engine::Ref<engine::touch::TouchField> TouchField;

 protected:
  void update() override;
  void on_disabled() override;

 private:
  bool stick_set_ = false, field_set_ = false;
};

class TurnController : public engine::Component {
 public:
  engine::Ref<engine::anim::Animator> _animator;
  float slowMouseX = 0.0f;

 protected:
  void on_first_active() override;
  void update() override;
};

}  // namespace hw::game
