#include "engine/anim/skeleton.hpp"

#include "engine/core/assert.hpp"

namespace hw::engine::anim {

int Skeleton::add(std::string name, int parent, BoneTransform bind) {
  HW_ASSERT(parent < static_cast<int>(bones_.size()), "a bone's parent must come before it");
  Mat4 local = bind.matrix();
  Mat4 model = parent >= 0 ? bind_model_[static_cast<std::size_t>(parent)] * local : local;
  bones_.push_back({std::move(name), parent, bind});
  bind_model_.push_back(model);
  inverse_bind_.push_back(glm::inverse(model));
  return static_cast<int>(bones_.size()) - 1;
}

int Skeleton::find(std::string_view name) const {
  for (std::size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == name) return static_cast<int>(i);
  return -1;
}

Pose bind_pose(const Skeleton& skeleton) {
  Pose p;
  p.local.reserve(skeleton.size());
  for (const Bone& b : skeleton.bones()) p.local.push_back(b.bind);
  return p;
}

void model_transforms(const Skeleton& skeleton, const Pose& pose, std::vector<Mat4>& out) {
  HW_ASSERT(pose.local.size() == skeleton.size(), "a pose has one transform per bone");
  out.resize(skeleton.size());
  for (std::size_t i = 0; i < skeleton.size(); ++i) {
    Mat4 local = pose.local[i].matrix();
    int parent = skeleton.bone(i).parent;
    out[i] = parent >= 0 ? out[static_cast<std::size_t>(parent)] * local : local;
  }
}

void skin_matrices(const Skeleton& skeleton, const std::vector<Mat4>& model, std::vector<Mat4>& out) {
  HW_ASSERT(model.size() == skeleton.size(), "one model transform per bone");
  out.resize(skeleton.size());
  for (std::size_t i = 0; i < skeleton.size(); ++i) out[i] = model[i] * skeleton.inverse_bind(i);
}

BoneTransform blend(const BoneTransform& a, const BoneTransform& b, float t) {
  BoneTransform r;
  r.position = a.position + (b.position - a.position) * t;
  r.scale = a.scale + (b.scale - a.scale) * t;
  // The shorter arc: q and -q are the same rotation.
  Quat qb = glm::dot(a.rotation, b.rotation) < 0 ? -b.rotation : b.rotation;
  Quat q = a.rotation * (1.0f - t) + qb * t;
  float len = glm::length(q);
  r.rotation = len > 1e-8f ? q / len : a.rotation;
  return r;
}

void blend_poses(const Pose& a, const Pose& b, float t, Pose& out) {
  HW_ASSERT(a.local.size() == b.local.size(), "blended poses belong to one skeleton");
  out.local.resize(a.local.size());
  for (std::size_t i = 0; i < a.local.size(); ++i) out.local[i] = blend(a.local[i], b.local[i], t);
}

}  // namespace hw::engine::anim
