#include "engine/physics/wheel_collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hw::engine {

using namespace physics_detail;

namespace {

constexpr float kSlipSpeedFloor = 1.0f;  // m/s: slips are not blown up by tiny speeds

// The suspension ray: closest solid, non-trigger surface on the ground mask that is not
// the car itself.
struct GroundRay : btCollisionWorld::ClosestRayResultCallback {
  GroundRay(const PhysicsWorld::Impl& im, const btCollisionObject* car, LayerMask mask, const btVector3& from,
            const btVector3& to)
      : ClosestRayResultCallback(from, to), im(im), car(car), mask(mask) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kQueryGroup;
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // precise on large boxes
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == car || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    const btCollisionObject* o = r.m_collisionObject;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = im.entry_of(o, o->getUserIndex() == static_cast<int>(OwnerKind::Body) ? child : -1);
    if (!e || !collider_passes(*e->raw, mask, false)) return m_closestHitFraction;
    entry = r.m_hitFraction < m_closestHitFraction ? e : entry;
    return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
  }
  const PhysicsWorld::Impl& im;
  const btCollisionObject* car;
  LayerMask mask;
  ColliderEntry* entry = nullptr;
};

float sign_of(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

float WheelFrictionCurve::evaluate(float slip) const {
  float s = std::fabs(slip);
  float y;
  if (s <= extremum_slip) {
    float t = extremum_slip > 0 ? s / extremum_slip : 1.0f;
    y = extremum_value * (1.5f * t - 0.5f * t * t * t);
  } else if (s < asymptote_slip) {
    float t = (s - extremum_slip) / (asymptote_slip - extremum_slip);
    y = extremum_value + (asymptote_value - extremum_value) * (3 * t * t - 2 * t * t * t);
  } else {
    y = asymptote_value;
  }
  return y * stiffness;
}

void WheelCollider::on_enabled() { PhysicsWorld::of(world()).register_wheel(*this); }

void WheelCollider::on_disabled() {
  if (auto* p = world().system<PhysicsWorld>()) p->unregister_wheel(*this);
  grounded_ = false;
}

float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * kPi); }

bool WheelCollider::get_ground_hit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::get_world_pose(Vec3& position, Quat& rotation) const {
  position = center_world_;
  rotation = pose_rotation_;
}

void WheelCollider::configure_vehicle_substeps(float speed_threshold, int steps_below, int steps_above) {
  substep_threshold_ = speed_threshold;
  steps_below_ = std::max(1, steps_below);
  steps_above_ = std::max(1, steps_above);
}

int WheelCollider::substeps_for_speed(float speed) const {
  return speed < substep_threshold_ ? steps_below_ : steps_above_;
}

void WheelCollider::find_body() { attached_body_ = game_object().get_component_in_parent<Rigidbody>(); }

void WheelCollider::simulate(float dt) {
  auto& physics = PhysicsWorld::of(world());
  auto& im = physics.impl();
  Rigidbody* rb = attached_body_;
  BodyEntry* body = rb ? im.body_entry(rb) : nullptr;
  const Transform& car = rb ? rb->transform() : transform();
  Quat car_rot = car.rotation();
  Vec3 up = car_rot * vec::up;
  Vec3 mount = transform().transform_point(center);
  float travel = std::max(suspension_distance, 0.0f);
  float inertia = std::max(0.5f * mass * radius * radius, 1e-4f);

  int wheels_on_body = 0;
  for (const auto& r : im.wheels)
    if (WheelCollider* w = r.get(); w && w->is_active_and_enabled() && w->attached_body_ == rb) ++wheels_on_body;
  sprung_mass_ = rb && wheels_on_body > 0 ? rb->mass() / static_cast<float>(wheels_on_body) : 0.0f;

  Quat steer = angle_axis(steer_angle, up);
  grounded_ = false;
  float reach = travel + radius;
  btVector3 from = to_bt(mount), to = to_bt(mount - up * reach);
  GroundRay ray(im, body ? body->body.get() : nullptr, ground_mask, from, to);
  if (body && body->body && !rb->is_kinematic()) im.dynamics.rayTest(from, to, ray);

  if (ray.hasHit() && ray.entry) {
    grounded_ = true;
    body->in_contact = true;
    float d = ray.m_closestHitFraction * reach;
    float to_center = std::clamp(d - radius, 0.0f, travel);
    compression_ = travel - to_center;
    center_world_ = mount - up * to_center;
    Vec3 p = from_bt(ray.m_hitPointWorld);
    Vec3 n = glm::normalize(from_bt(ray.m_hitNormalWorld));

    Rigidbody* ground_rb = ray.entry->raw->attached_rigidbody();
    Vec3 v_ground = ground_rb && ground_rb != rb ? ground_rb->point_velocity(p) : Vec3(0);
    Vec3 v_rel = rb->point_velocity(p) - v_ground;

    // Suspension: holds the wheel's share of the weight at the target point, plus spring
    // and damper about it; it can push but never pull.
    float g = glm::length(physics.gravity());
    float rest = std::clamp(suspension_spring.target_position, 0.0f, 1.0f) * travel;
    float compression_speed = -glm::dot(v_rel, up);
    float load = sprung_mass_ * g + suspension_spring.spring * (compression_ - rest) +
                 suspension_spring.damper * compression_speed;
    load = std::max(load, 0.0f);

    Vec3 fwd = steer * (car_rot * vec::forward);
    Vec3 f_g = fwd - n * glm::dot(fwd, n);
    f_g = glm::length(f_g) > 1e-6f ? glm::normalize(f_g) : car_rot * vec::forward;
    Vec3 s_g = glm::cross(n, f_g);
    float v_long = glm::dot(v_rel, f_g);
    float v_lat = glm::dot(v_rel, s_g);
    Vec3 at = center_world_ - up * (radius - force_app_point_distance);

    // The body's share seen at the contact, along a direction: the mass an impulse there
    // meets (translation and turn), split between the grounded wheels, which push
    // together. Caps below keep a step's force from reversing the slip it removes.
    btRigidBody& bb = *body->body;
    Vec3 r_at = at - from_bt(bb.getCenterOfMassPosition());
    auto share = [&](const Vec3& d) {
      Vec3 rxd = glm::cross(r_at, d);
      btVector3 t = bb.getInvInertiaTensorWorld() * to_bt(rxd);
      float k = bb.getInvMass() + glm::dot(rxd, from_bt(t));
      return k > 1e-9f ? 1.0f / (k * static_cast<float>(std::max(wheels_on_body, 1))) : sprung_mass_;
    };
    float m_long = share(f_g), m_lat = share(s_g);

    // Longitudinal: wheel spin and tyre force integrated together in sub-steps with the
    // body speed held for the step. Each sub-step is semi-implicit in the slip speed u
    // (the tyre's slope at u taken into the spin update), so a stiff tyre on a light
    // wheel stays stable at any step.
    int n_sub = substeps_for_speed(glm::length(rb->velocity()));
    float h = dt / static_cast<float>(n_sub);
    auto tyre_force = [&](float u) {
      float denom = std::max({std::fabs(v_long), std::fabs(u + v_long), kSlipSpeedFloor});
      return sign_of(u) * forward_friction.evaluate(u / denom) * load;
    };
    float fx_sum = 0;
    for (int i = 0; i < n_sub; ++i) {
      float u = omega_ * radius - v_long;
      float f0 = tyre_force(u);
      const float du = 1e-3f;
      float slope = std::max(0.0f, (tyre_force(u + du) - tyre_force(u - du)) / (2 * du));
      float drive = motor_torque - wheel_damping_rate * omega_;
      float a = radius * h / inertia;
      float u_next = (u + (drive - f0 * radius + slope * u * radius) * a) / (1 + slope * radius * a);
      float omega_next = (u_next + v_long) / radius;
      float fx = f0 + slope * (u_next - u);
      // The brake slows the spin but never reverses it; a locked wheel slides.
      float brake_step = std::max(brake_torque, 0.0f) * h / inertia;
      if (brake_step > 0) {
        if (std::fabs(omega_next) <= brake_step) {
          omega_next = 0;
          fx = tyre_force(-v_long);
        } else {
          omega_next -= sign_of(omega_next) * brake_step;
        }
      }
      omega_ = omega_next;
      fx_sum += fx;
    }
    float fx = fx_sum / static_cast<float>(n_sub);
    float u_end = omega_ * radius - v_long;
    float body_cap = m_long * std::fabs(u_end) / dt;
    if (omega_ == 0) body_cap = m_long * std::fabs(v_long) / dt;
    fx = std::clamp(fx, -body_cap, body_cap);
    float slip = u_end / std::max({std::fabs(v_long), std::fabs(omega_ * radius), kSlipSpeedFloor});

    // Sideways: slip angle through the sideways curve, capped like the above.
    float slip_angle = std::atan2(v_lat, std::max(std::fabs(v_long), kSlipSpeedFloor));
    float fy = -sign_of(v_lat) * sideways_friction.evaluate(slip_angle) * load;
    float lat_cap = m_lat * std::fabs(v_lat) / dt;
    fy = std::clamp(fy, -lat_cap, lat_cap);

    rb->add_force_at_position(up * load + f_g * fx + s_g * fy, at, ForceMode::Force);

    hit_.point = p;
    hit_.normal = n;
    hit_.forward_dir = f_g;
    hit_.sideways_dir = s_g;
    hit_.force = load;
    hit_.forward_slip = slip;
    hit_.sideways_slip = slip_angle;
    hit_.collider = ray.entry->collider;
  } else {
    compression_ = 0;
    center_world_ = mount - up * travel;
    // In the air the wheel only spins up, slows and brakes.
    float omega_free = omega_ + (motor_torque - wheel_damping_rate * omega_) * dt / inertia;
    float brake_step = std::max(brake_torque, 0.0f) * dt / inertia;
    omega_ = std::fabs(omega_free) <= brake_step ? 0.0f : omega_free - sign_of(omega_free) * brake_step;
  }
  spin_angle_ = std::fmod(spin_angle_ + omega_ * dt * kRad2Deg, 360.0f);
  pose_rotation_ = steer * car_rot * angle_axis(spin_angle_, vec::right);
}

}  // namespace hw::engine
