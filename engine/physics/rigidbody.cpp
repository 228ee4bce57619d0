#include "engine/physics/rigidbody.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_internal.hpp"

namespace hw::engine {

using namespace physics_detail;

namespace {
btRigidBody* bullet_body(BodyEntry* e) { return e ? e->body.get() : nullptr; }
}  // namespace

void Rigidbody::on_enabled() { PhysicsWorld::of(world()).register_body(*this); }

void Rigidbody::on_disabled() {
  // Looks the system up without PhysicsWorld::of, which would create one just to unregister from
  // it.
  if (auto* p = world().system<PhysicsWorld>()) p->unregister_body(*this);
}

void Rigidbody::mark_dirty() {
  if (auto* p = world().system<PhysicsWorld>()) p->refresh_body(*this);
}

void Rigidbody::set_mass(float kg) {
  mass_ = kg > 0 ? kg : 1e-6f;
  if (btRigidBody* b = bullet_body(entry_); b && !kinematic_) {
    btVector3 inertia(0, 0, 0);
    if (entry_->compound && entry_->compound->getNumChildShapes() > 0)
      b->getCollisionShape()->calculateLocalInertia(mass_, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * mass_);
    b->setMassProps(mass_, inertia);
    b->updateInertiaTensor();
    b->activate(true);
  }
}

void Rigidbody::set_drag(float d) {
  drag_ = d;
  // Bullet scales velocity by (1 - damping)^dt, so this mapping yields exp(-drag * dt). Drag 1
  // gives damping 0.632, leaving about 37 % of the speed after one second; negative drag counts as
  // zero.
  if (btRigidBody* b = bullet_body(entry_))
    b->setDamping(1.0f - std::exp(-std::max(drag_, 0.0f)), 1.0f - std::exp(-std::max(angular_drag_, 0.0f)));
}

void Rigidbody::set_angular_drag(float d) {
  angular_drag_ = d;
  // Bullet takes both dampings in one call, so set_drag resends the pair.
  set_drag(drag_);
}

void Rigidbody::set_use_gravity(bool on) {
  use_gravity_ = on;
  if (btRigidBody* b = bullet_body(entry_)) {
    // The flag keeps the world from assigning its gravity to this body; the gravity already set
    // must still be cleared separately.
    b->setFlags(on ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b->setGravity(on ? to_bt(PhysicsWorld::of(world()).gravity()) : btVector3(0, 0, 0));
    b->activate(true);
  }
}

void Rigidbody::set_kinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (entry_) {
    // Keep the motion across the switch.
    if (btRigidBody* b = bullet_body(entry_)) {
      // Entering kinematic mode zeroes the stored velocities; leaving it saves what Bullet
      // reports.
      velocity_ = on ? Vec3(0) : from_bt(b->getLinearVelocity());
      angular_velocity_ = on ? Vec3(0) : from_bt(b->getAngularVelocity());
    }
    entry_->dirty = true;
    auto& p = PhysicsWorld::of(world());
    p.refresh_body(*this);
    // Syncing here applies the switch before returning, not at the next step or cast.
    p.sync();
  }
}

void Rigidbody::set_constraints(std::uint32_t c) {
  constraints_ = c;
  if (btRigidBody* b = bullet_body(entry_)) {
    b->setLinearFactor(
        btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1, c & kFreezePositionZ ? 0 : 1));
    b->setAngularFactor(
        btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1, c & kFreezeRotationZ ? 0 : 1));
    b->setLinearVelocity(b->getLinearVelocity() * b->getLinearFactor());
    b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
  }
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = bullet_body(entry_)) return from_bt(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::set_velocity(const Vec3& v) {
  if (btRigidBody* b = bullet_body(entry_)) {
    // A simulated kinematic body ignores the call; without a Bullet body the value is stored
    // either way.
    if (kinematic_) return;
    b->setLinearVelocity(to_bt(v) * b->getLinearFactor());
    b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vec3 Rigidbody::angular_velocity() const {
  if (btRigidBody* b = bullet_body(entry_)) return from_bt(b->getAngularVelocity());
  return angular_velocity_;
}

void Rigidbody::set_angular_velocity(const Vec3& w) {
  if (btRigidBody* b = bullet_body(entry_)) {
    if (kinematic_) return;
    b->setAngularVelocity(to_bt(w) * b->getAngularFactor());
    b->activate(true);
  } else {
    angular_velocity_ = w;
  }
}

Vec3 Rigidbody::world_center_of_mass() const { return transform().transform_point(center_of_mass); }

Vec3 Rigidbody::point_velocity(const Vec3& p) const {
  // Spin adds w x r: w = (0, 2, 0) at offset (1, 0, 0) contributes (0, 0, -2).
  return velocity() + glm::cross(angular_velocity(), p - world_center_of_mass());
}

void Rigidbody::add_force_at_position(const Vec3& f, const Vec3& world_point, ForceMode mode) {
  btRigidBody* b = bullet_body(entry_);
  if (kinematic_) return;
  float m = mass_;
  Vec3 rel = world_point - world_center_of_mass();
  if (!b) {
    // Not simulated yet: only instant modes can act, on the stored velocity.
    if (mode == ForceMode::Impulse) velocity_ += f / m;
    if (mode == ForceMode::VelocityChange) velocity_ += f;
    return;
  }
  b->activate(true);
  btVector3 F = to_bt(f);
  btVector3 R = to_bt(rel);
  switch (mode) {
    case ForceMode::Force: b->applyForce(F, R); break;
    case ForceMode::Acceleration: b->applyForce(F * m, R); break;
    case ForceMode::Impulse: b->applyImpulse(F, R); break;
    // Scaling by mass cancels Bullet's division: a change of 3 on 2 kg is an impulse of 6, which
    // adds 3 to the velocity.
    case ForceMode::VelocityChange: b->applyImpulse(F * m, R); break;
  }
}

void Rigidbody::add_force(const Vec3& f, ForceMode mode) { add_force_at_position(f, world_center_of_mass(), mode); }

void Rigidbody::add_relative_force(const Vec3& f, ForceMode mode) { add_force(transform().rotation() * f, mode); }

void Rigidbody::add_torque(const Vec3& t, ForceMode mode) {
  btRigidBody* b = bullet_body(entry_);
  if (kinematic_ || !b) return;
  b->activate(true);
  btVector3 T = to_bt(t);
  switch (mode) {
    case ForceMode::Force: b->applyTorque(T); break;
    case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * T); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(T); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + T * b->getAngularFactor()); break;
  }
}

void Rigidbody::add_relative_torque(const Vec3& t, ForceMode mode) { add_torque(transform().rotation() * t, mode); }

void Rigidbody::move_position(const Vec3& p) { transform().set_position(p); }
void Rigidbody::move_rotation(const Quat& q) { transform().set_rotation(q); }

bool Rigidbody::is_sleeping() const {
  btRigidBody* b = bullet_body(entry_);
  // Without a Bullet body this is false, not asleep.
  return b && !b->isActive();
}

void Rigidbody::wake_up() {
  if (btRigidBody* b = bullet_body(entry_)) b->activate(true);
}

}  // namespace hw::engine
