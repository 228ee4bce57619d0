#pragma once
// Skeletons and poses. A skeleton is a list of bones, each with a parent (parents come
// before their children) and a bind pose: the bone's place relative to its parent when the
// mesh was modelled. A pose is one local transform per bone; evaluating it walks the list
// once and gives every bone's transform in the space of the skeleton's object (model
// space). Skinning multiplies that by the inverse of the bone's bind transform, so a
// vertex bound in the bind pose follows its bone.
//
// Poses blend bone by bone: positions and scales linearly, rotations along the shorter
// arc (normalised lerp, which for the small angles between two animation poses is
// indistinguishable from slerp and several times cheaper).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine::anim {

struct BoneTransform {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  Mat4 matrix() const { return trs_matrix(position, rotation, scale); }
};

struct Bone {
  std::string name;
  int parent = -1;     // index of the parent bone, -1 for a root
  BoneTransform bind;  // relative to the parent
};

class Skeleton {
 public:
  // Adds a bone; returns its index. The parent must already be in the list.
  int add(std::string name, int parent, BoneTransform bind);
  int find(std::string_view name) const;  // -1 when absent
  std::size_t size() const { return bones_.size(); }
  const Bone& bone(std::size_t i) const { return bones_[i]; }
  const std::vector<Bone>& bones() const { return bones_; }
  // Model-space bind transform of bone i and its inverse (what skinning divides by).
  const Mat4& bind_model(std::size_t i) const { return bind_model_[i]; }
  const Mat4& inverse_bind(std::size_t i) const { return inverse_bind_[i]; }

 private:
  std::vector<Bone> bones_;
  std::vector<Mat4> bind_model_;
  std::vector<Mat4> inverse_bind_;
};
using SkeletonRef = std::shared_ptr<const Skeleton>;

struct Pose {
  std::vector<BoneTransform> local;  // one per bone
};

Pose bind_pose(const Skeleton& skeleton);

// Model-space transform of every bone (`out` is resized to the skeleton).
void model_transforms(const Skeleton& skeleton, const Pose& pose, std::vector<Mat4>& out);
// Skinning matrices: model transform times inverse bind, per bone.
void skin_matrices(const Skeleton& skeleton, const std::vector<Mat4>& model, std::vector<Mat4>& out);

BoneTransform blend(const BoneTransform& a, const BoneTransform& b, float t);
// out = a towards b by t (0: a, 1: b), bone by bone; out may be a or b.
void blend_poses(const Pose& a, const Pose& b, float t, Pose& out);

}  // namespace hw::engine::anim
