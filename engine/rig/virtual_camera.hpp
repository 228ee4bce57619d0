#pragma once
// VirtualCamera: one candidate pose for the world's camera. The camera brain (see
// camera_brain.hpp) picks the live one, the enabled virtual camera of highest priority
// (the one enabled last among equals), lets it compute its pose for the frame and puts
// the engine camera there.
//
// Position: the follow target's position plus follow_offset (world metres), or the
// virtual camera's own position when it follows nothing. Rotation: with the
// point-of-view aim stage, Euler (vertical value, horizontal value, 0); otherwise
// looking at look_at when set, else its own rotation. The virtual camera's own transform
// is moved to the computed pose, so code that reads it sees what the camera shows.
//
// The aim axes start where the transform looks when the camera first becomes active, so
// a camera placed by a template or a spawn point keeps its view.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/rig/aim_axis.hpp"

namespace hw::engine {

class GameObject;

// The point-of-view aim stage: yaw and pitch, each an aim axis. Pitch is inverted by
// default, so a positive vertical input (a drag upwards) looks up.
struct PovAim {
  AimAxis horizontal{0.0f, 300.0f, "Mouse X", 0.0f, -180.0f, 180.0f, true, false};
  AimAxis vertical{0.0f, 300.0f, "Mouse Y", 0.0f, -70.0f, 70.0f, false, true};
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  Ref<GameObject> follow;
  Ref<GameObject> look_at;
  Vec3 follow_offset{0, 0, 0};
  bool use_pov_aim = true;
  PovAim pov;
  float field_of_view = 60.0f;  // vertical, degrees; given to the engine camera

  void set_follow(GameObject* target);

  // The pose of the last update_state.
  const Vec3& state_position() const { return state_position_; }
  const Quat& state_rotation() const { return state_rotation_; }
  // One step of the aim axes and the pose; the brain calls it for the live camera.
  void update_state(float dt_s);
  // The order in which cameras became enabled: among equal priorities the later wins.
  std::uint64_t activation_order() const { return activation_order_; }

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_first_active() override;

 private:
  Vec3 state_position_{0, 0, 0};
  Quat state_rotation_{1, 0, 0, 0};
  std::uint64_t activation_order_ = 0;
};

}  // namespace hw::engine
