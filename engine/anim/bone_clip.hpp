#pragma once
// Bone clips: keyed local rotations and positions of a skeleton's bones over time. A track
// names a bone by index; its keys are in time order and interpolate linearly (rotations
// along the shorter arc). Bones without a track keep what the pose held, so a clip that
// only moves the head can play over any pose. A looping clip wraps its time, others hold
// their ends.
//
// Clips are made for one skeleton layout (bone indices); skeletons that share the layout
// (every humanoid, whatever its proportions) share clips that key rotations only.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.hpp"

namespace hw::engine::anim {

template <class T>
struct TrackKey {
  float time_s = 0;
  T value{};
};

struct BoneTrack {
  int bone = 0;
  std::vector<TrackKey<Quat>> rotations;  // empty: the rotation is not animated
  std::vector<TrackKey<Vec3>> positions;  // empty: the position is not animated
};

struct BoneClip {
  std::string name;
  float length_s = 1.0f;
  bool loop = true;
  std::vector<BoneTrack> tracks;

  // Wraps (loop) or clamps `time_s` into the clip.
  float local_time(float time_s) const;
  // Writes the animated bones of `pose` at `time_s`.
  void sample(float time_s, Pose& pose) const;
};
using BoneClipRef = std::shared_ptr<const BoneClip>;

// Builds a clip by sampling functions of the clip's phase (0..1) at a fixed rate, the
// way generated motion is written: each call adds one bone's track.
class BoneClipBuilder {
 public:
  BoneClipBuilder(std::string name, float length_s, bool loop, int samples);
  // Rotation from Euler degrees (engine order) at each phase, optionally a position.
  template <class RotFn>
  BoneClipBuilder& rotate(int bone, RotFn euler_at_phase) {
    if (bone < 0) return *this;
    BoneTrack& t = track(bone);
    for (int i = 0; i <= samples_; ++i) {
      float ph = static_cast<float>(i) / static_cast<float>(samples_);
      t.rotations.push_back({ph * clip_.length_s, quat_from_euler(euler_at_phase(ph))});
    }
    return *this;
  }
  template <class PosFn>
  BoneClipBuilder& move(int bone, PosFn position_at_phase) {
    if (bone < 0) return *this;
    BoneTrack& t = track(bone);
    for (int i = 0; i <= samples_; ++i) {
      float ph = static_cast<float>(i) / static_cast<float>(samples_);
      t.positions.push_back({ph * clip_.length_s, position_at_phase(ph)});
    }
    return *this;
  }
  BoneClipRef build() const { return std::make_shared<const BoneClip>(clip_); }

 private:
  BoneTrack& track(int bone);
  BoneClip clip_;
  int samples_;
};

}  // namespace hw::engine::anim
