#include "engine/ai/perception.hpp"

#include <algorithm>

#include "engine/ai/health.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"

namespace hw::engine {

namespace {
constexpr double kNoiseLife_s = 1.0;
}

AiSenseBoard& AiSenseBoard::of(World& world) { return world.shared<AiSenseBoard>(); }

const std::vector<Ref<AiTarget>>& AiSenseBoard::live_targets() {
  std::erase_if(targets, [](const Ref<AiTarget>& t) { return !t; });
  return targets;
}

void emit_noise(World& world, const Vec3& position, float radius) {
  auto& board = AiSenseBoard::of(world);
  double now = world.time().time();
  std::erase_if(board.noises, [&](const AiNoise& n) { return now - n.time > kNoiseLife_s; });
  board.noises.push_back(AiNoise{position, radius, now});
}

Vec3 AiTarget::eye_point() const { return transform().position() + vec::up * eye_height; }

float AiTarget::noise_radius(float hearing_range) const {
  if (speed_ < moving_speed) return 0;
  return speed_ >= running_speed ? hearing_range * 2.0f : hearing_range;
}

bool AiTarget::alive() const {
  if (!is_active_and_enabled()) return false;
  const DamageReceiver* r = game_object().get_component<DamageReceiver>();
  return !r || !r->dead;
}

void AiTarget::on_enabled() {
  auto& list = AiSenseBoard::of(world()).targets;
  for (const auto& t : list)
    if (t.get() == this) return;
  list.push_back(ref<AiTarget>());
  has_last_ = false;
  speed_ = 0;
}

void AiTarget::on_disabled() {
  auto& list = AiSenseBoard::of(world()).targets;
  std::erase_if(list, [&](const Ref<AiTarget>& t) { return !t || t.get() == this; });
}

void AiTarget::late_update() {
  Vec3 p = transform().position();
  float dt = world().time().delta_time();
  if (has_last_ && dt > 0) speed_ = glm::length(Vec3(p.x - last_.x, 0, p.z - last_.z)) / dt;
  last_ = p;
  has_last_ = true;
}

bool can_see(World& world, const Vec3& eyes, const Vec3& forward, const SightCone& cone, const AiTarget& target,
             const Transform* self) {
  Vec3 to = target.eye_point() - eyes;
  float distance = glm::length(to);
  if (distance > cone.range) return false;
  if (distance > 1e-4f) {
    Vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : vec::forward;
    float half = cone.angle_deg * 0.5f;
    if (angle_between_deg(f, to / distance) > half) return false;
  }
  auto* physics = world.system<PhysicsWorld>();
  if (!physics) return true;  // a world without physics has nothing to hide behind
  const Transform& goal = target.transform();
  Ray ray{eyes, distance > 1e-4f ? to / distance : vec::forward};
  auto belongs = [](const Transform* t, const Transform& to) { return t && (t == &to || t->is_child_of(to)); };
  // The nearest hit decides, unless it is the looker's own (a solid body of its own): then
  // the hits behind it are walked.
  auto first = physics->raycast(ray, distance, cone.blockers, QueryTriggers::Ignore);
  if (!first) return true;
  if (!self || !belongs(first->transform(), *self)) return belongs(first->transform(), goal);
  for (const RaycastHit& hit : physics->raycast_all(ray, distance, cone.blockers, QueryTriggers::Ignore)) {
    const Transform* t = hit.transform();
    if (!t) continue;
    if (self && (t == self || t->is_child_of(*self))) continue;
    return t == &goal || t->is_child_of(goal);
  }
  return true;  // nothing in between, and the target has no collider of its own on the line
}

}  // namespace hw::engine
