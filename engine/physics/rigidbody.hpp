#pragma once
// A simulated body. It moves its object (world pose) after every physics step and takes
// the colliders of its object and of children without their own body as its shape.
// Removing it (destroying the component) leaves the object where it was; its colliders
// then become static.
//
// The centre of mass is the object's origin plus center_of_mass. Velocities are world
// space; angular velocity is radians per second about world axes, read in the engine's
// left-handed sense (positive about Y swings +Z towards +X).
#include "engine/core/component.hpp"
#include "engine/physics/physics_types.hpp"

namespace hw::engine {

namespace physics_detail {
struct BodyEntry;
}

class Rigidbody : public Component {
 public:
  float mass() const { return mass_; }
  void set_mass(float kg);
  float drag() const { return drag_; }
  void set_drag(float d);
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float d);
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);
  bool is_kinematic() const { return kinematic_; }
  void set_kinematic(bool on);
  std::uint32_t constraints() const { return constraints_; }
  void set_constraints(std::uint32_t c);
  Vec3 center_of_mass{0, 0, 0};

  Vec3 velocity() const;
  void set_velocity(const Vec3& v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(const Vec3& w);
  // Velocity of the body at a world point (linear plus angular part).
  Vec3 point_velocity(const Vec3& world_point) const;
  Vec3 world_center_of_mass() const;

  void add_force(const Vec3& f, ForceMode mode = ForceMode::Force);
  void add_relative_force(const Vec3& f, ForceMode mode = ForceMode::Force);
  void add_force_at_position(const Vec3& f, const Vec3& world_point, ForceMode mode = ForceMode::Force);
  void add_torque(const Vec3& t, ForceMode mode = ForceMode::Force);
  void add_relative_torque(const Vec3& t, ForceMode mode = ForceMode::Force);

  // Kinematic bodies: where the body goes at the next step.
  void move_position(const Vec3& p);
  void move_rotation(const Quat& q);
  bool is_sleeping() const;
  void wake_up();

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  void mark_dirty();
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool kinematic_ = false;
  std::uint32_t constraints_ = kFreezeNone;
  // Velocities kept here while the body is not in the simulation yet.
  Vec3 velocity_{0, 0, 0};
  Vec3 angular_velocity_{0, 0, 0};
  physics_detail::BodyEntry* entry_ = nullptr;
};

}  // namespace hw::engine
