#pragma once
// SkeletalAnimator: poses a skeleton from what the object's Animator is doing. The Animator
// stays the driver (its parameters, states, transitions and events); this component maps
// each Animator state to a motion and samples it every late step:
//
//   - a motion is a one-dimensional blend of bone clips placed along an Animator float
//     ("Walk" over the ground speed: walk at 1.4, run at 5); the two clips around the
//     parameter's value blend by where it lies between them, and outside the range the
//     end clip plays alone;
//   - a motion that follows the state's time samples its clips at the Animator state's
//     time, so a clip as long as the state's clip lands its feet when the state fires its
//     footstep events, whatever the Animator's speed; otherwise it keeps its own clock
//     (times the Animator's speed) from when it started;
//   - when the state changes, the last pose of the old motion fades out over the new
//     motion's fade time.
//
// The results are the bones' transforms in the object's space and the skinning matrices
// that skinned mesh renderers on the object (or its children) draw with. A state without a
// motion plays the fallback motion, or holds the bind pose.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/bone_clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine::anim {

class Animator;

struct MotionPoint {
  BoneClipRef clip;
  float at = 0;  // the parameter value at which this clip plays alone
};

// Two bones of a chain that follow three scene points over the sampled pose, by weight:
// the upper bone turns to point from `root` to `mid`, the lower from `mid` to `tip` (an arm
// an IK rig bends towards a held item). Only directions are taken, so the points' chain may
// be longer or shorter than the bones.
struct BoneFollow {
  int upper = -1, lower = -1, end = -1;  // bones: the chain's two and the one at its tip
  Ref<Transform> root, mid, tip;
  float weight = 0;
};

struct Motion {
  std::string state;                // the Animator state it plays under
  std::string parameter;            // Animator float along which the points blend
  std::vector<MotionPoint> points;  // by rising `at`
  bool follow_state_time = true;
  float fade_s = 0.2f;
};

class SkeletalAnimator : public Component {
 public:
  SkeletonRef skeleton;
  std::vector<Motion> motions;
  std::string fallback_state;  // the motion for states that have none
  Ref<Animator> animator;      // the object's own when not set
  std::vector<BoneFollow> follows;

  // Replaces the skeleton and motions at once (a rebuilt body); the pose restarts.
  void set_body(SkeletonRef s, std::vector<Motion> m);

  // One step of dt_s seconds (late_update runs it with the frame time).
  void evaluate(float dt_s);
  // The motion playing now (null with none) and the fade into it (1: done).
  const Motion* current_motion() const { return current_; }
  float fade_weight() const { return fade_w_; }

  // The pose of the last evaluation (sampled on first read).
  const Pose& pose() const {
    pose_now();
    return pose_;
  }
  const std::vector<Mat4>& model_transforms() const {  // per bone, object space
    pose_now();
    return model_;
  }
  const std::vector<Mat4>& skin_matrices() const {
    pose_now();
    return skin_;
  }
  // Position of a bone in the object's space (zero for an unknown index).
  Vec3 bone_position(int bone) const;
  // Counts evaluations: a renderer skins again only when it changed.
  std::uint64_t pose_version() const { return version_; }

  // Samples a motion into `out` at the given state time or clock time (whichever the motion
  // follows), with the parameter's value; `out` starts from the bind pose.
  void sample_motion(const Motion& m, float state_time_s, float clock_s, float parameter, Pose& out) const;

 protected:
  void on_first_active() override;
  void late_update() override;

 private:
  const Motion* motion_for(const std::string& state) const;
  void reset_pose();
  void pose_now() const;
  bool apply_follows() const;

  const Motion* current_ = nullptr;
  std::string current_state_;
  float clock_s_ = 0;
  float fade_w_ = 1;
  float state_s_ = 0, param_ = 0;  // what the next sampling reads
  mutable bool dirty_ = true;
  Pose bind_, from_;
  mutable Pose pose_, scratch_a_, scratch_b_;
  mutable std::vector<Mat4> model_, skin_;
  std::uint64_t version_ = 0;
};

}  // namespace hw::engine::anim
