#include "engine/rig/target_group.hpp"

#include <algorithm>

#include "engine/core/world.hpp"

namespace hw::engine {

int CameraTargetGroup::find_member(const Transform& t) const {
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (targets[i].object.get() == &t.game_object()) return static_cast<int>(i);
  return -1;
}

void CameraTargetGroup::add_member(Transform& t, float weight, float radius) {
  int i = find_member(t);
  if (i >= 0) {
    targets[static_cast<std::size_t>(i)].weight = weight;
    targets[static_cast<std::size_t>(i)].radius = radius;
    return;
  }
  targets.push_back(Target{t.game_object().ref(), weight, radius});
}

void CameraTargetGroup::remove_member(const Transform& t) {
  int i = find_member(t);
  if (i >= 0) targets.erase(targets.begin() + i);
}

bool CameraTargetGroup::is_empty() const {
  for (const auto& m : targets)
    if (m.object && m.weight > 0.0f) return false;
  return true;
}

Vec3 CameraTargetGroup::weighted_center() const {
  Vec3 sum{0, 0, 0};
  float w = 0.0f;
  for (const auto& m : targets) {
    if (!m.object || m.weight <= 0.0f) continue;
    sum += m.object->transform().position() * m.weight;
    w += m.weight;
  }
  return w > 0.0f ? sum / w : transform().position();
}

float CameraTargetGroup::bounding_radius() const {
  Vec3 c = weighted_center();
  float r = 0.0f;
  for (const auto& m : targets) {
    if (!m.object || m.weight <= 0.0f) continue;
    r = std::max(r, glm::length(m.object->transform().position() - c) + m.radius);
  }
  return r;
}

void CameraTargetGroup::late_update() {
  if (!is_empty()) transform().set_position(weighted_center());
}

}  // namespace hw::engine
