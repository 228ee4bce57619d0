#pragma once
// A simulated wheel on Bullet casts (the model is written out in docs/wheels.md): a
// suspension ray from the wheel's mount along the body's down axis, a spring-damper
// holding the body up, tyre forces from slip through two friction curves, and wheel spin
// from motor and brake torque against the tyre's reaction and the wheel's inertia.
//
// The wheel's object sits under a Rigidbody (its own or a parent's); the mount point is
// the object's position plus `center`. The wheel is at full compression when its centre
// is at the mount and at full extension suspension_distance below it.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/physics_types.hpp"

namespace hw::engine {

class Collider;
class Rigidbody;

// Friction as a function of slip: rises to (extremum_slip, extremum_value), falls to
// (asymptote_slip, asymptote_value) and stays there; scaled by stiffness and the load.
struct WheelFrictionCurve {
  float extremum_slip = 0.4f;
  float extremum_value = 1.0f;
  float asymptote_slip = 0.8f;
  float asymptote_value = 0.5f;
  float stiffness = 1.0f;
  // Friction coefficient at a slip (sign ignored), including stiffness.
  float evaluate(float slip) const;
};

struct JointSpring {
  float spring = 35000.0f;       // N/m
  float damper = 4500.0f;        // N*s/m
  float target_position = 0.5f;  // rest point along the travel, 0 extended .. 1 compressed
};

struct WheelHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec3 forward_dir{0, 0, 1};
  Vec3 sideways_dir{1, 0, 0};
  float force = 0;          // suspension force, N
  float forward_slip = 0;   // (surface speed - ground speed) / max(|both|, 1 m/s), -1..1
  float sideways_slip = 0;  // slip angle, radians (atan of sideways over forward speed)
  Ref<Collider> collider;
};

class WheelCollider : public Component {
 public:
  float radius = 0.5f;
  float mass = 20.0f;  // kg; the inertia is that of a disc, mass * radius^2 / 2
  float suspension_distance = 0.3f;
  float wheel_damping_rate = 0.25f;       // N*m per rad/s, slows a free wheel
  float force_app_point_distance = 0.0f;  // above the contact, where forces act
  Vec3 center{0, 0, 0};
  JointSpring suspension_spring;
  WheelFrictionCurve forward_friction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sideways_friction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  float motor_torque = 0;  // N*m, positive drives forward
  float brake_torque = 0;  // N*m, always opposes spin
  float steer_angle = 0;   // degrees about the body's up axis, positive to the right
  LayerMask ground_mask = kDefaultRaycastLayers;

  float rpm() const;
  bool is_grounded() const { return grounded_; }
  // The last step's contact; false (and `hit` untouched) when the wheel is in the air.
  bool get_ground_hit(WheelHit& hit) const;
  void get_world_pose(Vec3& position, Quat& rotation) const;
  // Sub-steps of the tyre and spin integration: steps_below under speed_threshold (m/s),
  // steps_above at or over it.
  void configure_vehicle_substeps(float speed_threshold, int steps_below, int steps_above);
  int substeps_for_speed(float speed) const;
  float sprung_mass() const { return sprung_mass_; }
  // Present compression of the suspension, 0 (extended) .. suspension_distance.
  float compression() const { return compression_; }

  // Called by the physics world before each Bullet step, after every wheel's
  // find_body().
  void find_body();
  void simulate(float dt);

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  Rigidbody* attached_body_ = nullptr;  // for this step only
  float omega_ = 0;                     // spin, rad/s
  float spin_angle_ = 0;                // degrees, for the pose
  float compression_ = 0;
  Vec3 center_world_{0, 0, 0};
  Quat pose_rotation_{1, 0, 0, 0};
  float sprung_mass_ = 0;
  bool grounded_ = false;
  WheelHit hit_;
  float substep_threshold_ = 5.0f;
  int steps_below_ = 5;
  int steps_above_ = 1;
};

}  // namespace hw::engine
