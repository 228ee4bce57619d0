#pragma once
// Touch look and the look-input feeders.
//
//   CameraControllerPanel  a finger that went down on the panel drives the virtual
//                          camera's aim axes (touch mode) or the axes read the mouse
//   touchpadss228          a touch field's drag raises the aim axes' maximum speeds
//   FPSControllerCustom    joystick and touch field feed the virtual input axes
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

class touchpadss228 : public engine::Component {
 public:
  engine::Ref<engine::VirtualCamera> CVC;
  engine::Ref<engine::touch::TouchField> touchField;
  float SenstivityX = 2.0f;
  float SenstivityY = 2.0f;

 protected:
  void update() override;
};

class FPSControllerCustom : public engine::Component {
 public:
  engine::Ref<engine::touch::FixedJoystick> MoveJoystick;
  engine::Ref<engine::touch::TouchField> TouchField;

 protected:
  void update() override;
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
