#include "engine/nav/nav_agent.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/raycast_hit.hpp"

namespace hw::engine {

namespace {
constexpr float kSnapDistance = 4.0f;    // m: how far off the surface an agent may start
constexpr float kCornerReached = 0.05f;  // m
Vec3 flat(const Vec3& v) { return {v.x, 0, v.z}; }
}  // namespace

Vec3 NavMeshAgent::foot() const { return transform().position() - vec::up * base_offset; }

void NavMeshAgent::place(const Vec3& p) {
  // The surface is voxelised (heights good to a cell height); stand on the collider
  // below it when there is one.
  Vec3 at = p;
  if (auto* physics = world().system<PhysicsWorld>()) {
    float reach = NavSurface::of(world()).settings().cell_height * 2 + 0.1f;
    for (const RaycastHit& h : physics->raycast_all(Ray{p + vec::up * reach, vec::down}, reach * 2,
                                                    kDefaultRaycastLayers, QueryTriggers::Ignore)) {
      GameObject* o = h.game_object();
      if (!o || o == &game_object() || o->transform().is_child_of(transform())) continue;
      at.y = h.point.y;
      break;
    }
  }
  transform().set_position(at + vec::up * base_offset);
}

// On failure poly_ becomes 0, so update() tries again every frame until the surface is within
// reach.
bool NavMeshAgent::snap() {
  auto& surface = NavSurface::of(world());
  auto hit = surface.sample_position(foot(), kSnapDistance);
  if (!hit) {
    poly_ = 0;
    return false;
  }
  poly_ = hit->polygon;
  place(hit->position);
  return true;
}

void NavMeshAgent::on_enabled() {
  if (NavSurface::of(world()).baked()) snap();
}

bool NavMeshAgent::set_destination(const Vec3& target) {
  requested_ = target;
  auto& surface = NavSurface::of(world());
  if (!surface.baked()) {
    pending_ = true;  // tried again each frame until a surface exists
    return true;
  }
  pending_ = false;
  if (!poly_ && !snap()) {
    world().log().warning(logcat::nav, "Navigation agent is not on the surface: " + game_object().name());
    return false;
  }
  NavPath path = surface.calculate_path(foot(), target);
  if (path.status == NavPathStatus::Invalid) {
    status_ = NavPathStatus::Invalid;
    return false;
  }
  corners_ = std::move(path.corners);
  status_ = path.status;
  next_corner_ = corners_.size() > 1 ? 1 : 0;
  destination_ = corners_.back();
  return true;
}

void NavMeshAgent::reset_path() {
  corners_.clear();
  next_corner_ = 0;
  pending_ = false;
  status_ = NavPathStatus::Invalid;
}

bool NavMeshAgent::warp(const Vec3& position) {
  // Sampled before anything is reset, so a failed warp leaves path, velocity and position
  // untouched.
  auto hit = NavSurface::of(world()).sample_position(position, kSnapDistance);
  if (!hit) return false;
  reset_path();
  velocity_ = Vec3(0);
  poly_ = hit->polygon;
  place(hit->position);
  return true;
}

// Measured on the ground plane, height ignored: from (0,0,0) by (3,0,0) to (3,2,4) gives 3 + 4 =
// 7.
float NavMeshAgent::remaining_distance() const {
  if (corners_.empty()) return 0;
  Vec3 at = foot();
  float d = 0;
  for (std::size_t i = next_corner_; i < corners_.size(); ++i) {
    d += glm::length(flat(corners_[i] - at));
    at = corners_[i];
  }
  return d;
}

Vec3 NavMeshAgent::steering_target() const {
  return corners_.empty() ? foot() : corners_[std::min(next_corner_, corners_.size() - 1)];
}

void NavMeshAgent::update() {
  auto& surface = NavSurface::of(world());
  if (!surface.baked()) return;
  if (pending_) set_destination(requested_);
  if (!poly_ && !snap()) return;
  float dt = world().time().delta_time();
  // The measured velocity below divides by dt.
  if (dt <= 0) return;

  Vec3 pos = foot();
  Vec3 desired(0);
  if (!corners_.empty() && !stopped_) {
    // Passes corners closer than 5 cm but stops at the last one, so next_corner_ stays a valid
    // index.
    while (next_corner_ + 1 < corners_.size() && glm::length(flat(corners_[next_corner_] - pos)) < kCornerReached)
      ++next_corner_;
    Vec3 to = flat(corners_[next_corner_] - pos);
    float dist = glm::length(to);
    float remaining = remaining_distance();
    float want = speed;
    if (remaining <= stopping_distance || remaining < 1e-3f) {
      want = 0;
    } else if (auto_braking) {
      // The highest speed that can still be shed in the distance left, v = sqrt(2ad). At 8 m/s^2
      // with 0.25 m to go it is 2 m/s; at 1 m it is 4, so the default speed of 3.5 still rules.
      want = std::min(want, std::sqrt(2.0f * acceleration * (remaining - stopping_distance)));
    }
    if (dist > 1e-6f) desired = to / dist * want;
  }
  velocity_ = move_towards(velocity_, desired, acceleration * dt);
  // desired is already zero when stopped, so this second pull lets a stopped agent slow by up to
  // twice acceleration * dt per frame.
  if (stopped_) velocity_ = move_towards(velocity_, Vec3(0), acceleration * dt);

  Vec3 step = velocity_ * dt;
  if (!corners_.empty() && !stopped_) {
    // Never run past the corner being steered to.
    Vec3 to = flat(corners_[next_corner_] - pos);
    if (glm::length(step) > glm::length(to)) step = to;
  }
  if (glm::length(step) > 1e-7f) {
    std::uint64_t poly = poly_;
    Vec3 moved = surface.move_along(poly_, pos, pos + step, poly);
    poly_ = poly;
    place(moved);
    // Takes the velocity from the ground really covered, so a wall or a shortened step also slows
    // the agent for the next frame.
    velocity_ = flat(moved - pos) / dt + Vec3(0, velocity_.y, 0);
  }
  if (update_rotation) {
    Vec3 look = flat(velocity_);
    // Below 1 mm/s there is no usable heading, and normalising a zero vector would give NaN.
    if (glm::length(look) > 1e-3f) {
      Quat target = look_rotation(glm::normalize(look));
      transform().set_rotation(rotate_towards(transform().rotation(), target, angular_speed * dt));
    }
  }
}

}  // namespace hw::engine
