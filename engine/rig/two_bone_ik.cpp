#include "engine/rig/two_bone_ik.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"

namespace hw::engine {

namespace {

constexpr float kEpsilon = 1e-5f;

// Angle opposite side `a` in a triangle with sides a, b, c (radians).
float triangle_angle(float a, float b, float c) {
  float d = (b * b + c * c - a * a) / (2.0f * b * c);
  return std::acos(std::clamp(d, -1.0f, 1.0f));
}

Quat scaled_rotation(const Quat& q, float w) { return quat_slerp(quat_identity(), q, w); }

}  // namespace

bool TwoBoneIKConstraint::bind() {
  std::string missing;
  if (!data.root) missing += " root";
  if (!data.mid) missing += " mid";
  if (!data.tip) missing += " tip";
  if (!data.target) missing += " target";
  if (!missing.empty()) {
    world().log().error(logcat::game, "TwoBoneIKConstraint on '" + game_object().name() + "': no" + missing);
    unbind();
    return false;
  }
  bound_ = data;
  has_bound_ = true;
  for (auto& p : poses_) p = BonePose{};
  return true;
}

void TwoBoneIKConstraint::evaluate(float w) {
  if (!has_bound_) return;
  GameObject* objs[3] = {bound_.root.get(), bound_.mid.get(), bound_.tip.get()};
  GameObject* target = bound_.target.get();
  if (!objs[0] || !objs[1] || !objs[2] || !target) return;  // a bone or the target is gone

  // Start from the pose the bones had before this constraint last wrote them.
  for (int k = 0; k < 3; ++k) {
    Transform& t = objs[k]->transform();
    BonePose& p = poses_[k];
    if (p.has_written && t.local_rotation() == p.written) t.set_local_rotation(p.source);
    else p.source = t.local_rotation();
  }
  Transform& root = objs[0]->transform();
  Transform& mid = objs[1]->transform();
  Transform& tip = objs[2]->transform();

  w = std::clamp(w, 0.0f, 1.0f);
  if (w <= 0.0f) {
    // Off: the bones keep the pose they were given.
    for (int k = 0; k < 3; ++k) poses_[k].has_written = false;
    return;
  }
  Vec3 a = root.position(), b = mid.position(), c = tip.position();
  Vec3 goal = glm::mix(c, target->transform().position(), w * std::clamp(bound_.target_position_weight, 0.0f, 1.0f));
  Vec3 ab = b - a, bc = c - b, ac = c - a, at = goal - a;
  float lab = glm::length(ab), lbc = glm::length(bc);
  if (lab > kEpsilon && lbc > kEpsilon) {
    float lat = std::clamp(glm::length(at), kEpsilon, lab + lbc - kEpsilon);
    float old_angle = triangle_angle(glm::length(ac), lab, lbc);
    float new_angle = triangle_angle(lat, lab, lbc);
    Vec3 axis = glm::cross(ab, bc);
    GameObject* hint = bound_.hint.get();
    if (glm::dot(axis, axis) < kEpsilon * kEpsilon) {
      axis = hint ? glm::cross(hint->transform().position() - a, bc) : Vec3(0);
      if (glm::dot(axis, axis) < kEpsilon * kEpsilon) axis = glm::cross(at, bc);
      if (glm::dot(axis, axis) < kEpsilon * kEpsilon) axis = vec::up;
    }
    axis = glm::normalize(axis);
    mid.set_rotation(glm::angleAxis(old_angle - new_angle, axis) * mid.rotation());
    Vec3 a_tip = tip.position() - a;
    if (glm::length(at) > kEpsilon) root.set_rotation(from_to_rotation(a_tip, at) * root.rotation());

    // Swing the bend plane about the root-to-goal line towards the hint.
    if (hint && bound_.hint_weight > 0.0f) {
      Vec3 acd = tip.position() - a;
      float ac_len = glm::length(acd);
      if (ac_len > kEpsilon) {
        Vec3 n = acd / ac_len;
        Vec3 abd = mid.position() - a;
        Vec3 ah = hint->transform().position() - a;
        Vec3 ab_proj = abd - n * glm::dot(abd, n);
        Vec3 ah_proj = ah - n * glm::dot(ah, n);
        float reach = lab + lbc;
        if (glm::dot(ab_proj, ab_proj) > reach * reach * 0.001f && glm::dot(ah_proj, ah_proj) > 0.0f)
          root.set_rotation(
              scaled_rotation(from_to_rotation(ab_proj, ah_proj), w * std::clamp(bound_.hint_weight, 0.0f, 1.0f)) *
              root.rotation());
      }
    }
  }
  float rw = w * std::clamp(bound_.target_rotation_weight, 0.0f, 1.0f);
  if (rw > 0.0f) tip.set_rotation(quat_slerp(tip.rotation(), target->transform().rotation(), rw));

  for (int k = 0; k < 3; ++k) {
    poses_[k].written = objs[k]->transform().local_rotation();
    poses_[k].has_written = true;
  }
}

}  // namespace hw::engine
