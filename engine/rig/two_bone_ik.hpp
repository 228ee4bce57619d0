#pragma once
// TwoBoneIKConstraint: bends a chain root -> mid -> tip (an arm: upper arm, forearm,
// hand) so that the tip reaches the target, keeping both bone lengths. The bend turns in
// the plane of the chain (or towards the hint, when one is given), and a target out of
// reach stretches the chain straight towards it. The tip also takes the target's
// rotation, by target_rotation_weight.
//
// The constraint rides on whatever posed the bones: each evaluation starts from the pose
// the bones had before the constraint last wrote them, unless something else has
// changed them since (an animation), in which case that new pose is the start.
#include "engine/core/ref.hpp"
#include "engine/rig/rig_layer.hpp"

namespace hw::engine {

class GameObject;

struct TwoBoneIKData {
  Ref<GameObject> root;
  Ref<GameObject> mid;
  Ref<GameObject> tip;
  Ref<GameObject> target;
  Ref<GameObject> hint;  // optional
  float target_position_weight = 1.0f;
  float target_rotation_weight = 1.0f;
  float hint_weight = 1.0f;
};

class TwoBoneIKConstraint : public RigConstraint {
 public:
  TwoBoneIKData data;

  bool bind() override;
  void unbind() override {
    bound_ = {};
    has_bound_ = false;
  }
  bool bound() const override { return has_bound_; }
  void evaluate(float weight) override;
  // The target the last build bound (what the constraint is reaching for).
  GameObject* bound_target() const { return bound_.target.get(); }

 private:
  TwoBoneIKData bound_;
  bool has_bound_ = false;
  struct BonePose {
    Quat source{1, 0, 0, 0};
    Quat written{1, 0, 0, 0};
    bool has_written = false;
  };
  BonePose poses_[3];
};

}  // namespace hw::engine
