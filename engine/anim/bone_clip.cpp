#include "engine/anim/bone_clip.hpp"

#include <algorithm>
#include <cmath>

namespace hw::engine::anim {

namespace {

// Index of the last key at or before t (keys non-empty), and the fraction towards the next.
template <class T>
std::size_t locate(const std::vector<TrackKey<T>>& keys, float t, float& frac) {
  frac = 0;
  if (t <= keys.front().time_s) return 0;
  if (t >= keys.back().time_s) return keys.size() - 1;
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const TrackKey<T>& k) { return v < k.time_s; });
  std::size_t i = static_cast<std::size_t>(it - keys.begin()) - 1;
  float span = keys[i + 1].time_s - keys[i].time_s;
  frac = span > 0 ? (t - keys[i].time_s) / span : 0;
  return i;
}

}  // namespace

float BoneClip::local_time(float time_s) const {
  if (length_s <= 0) return 0;
  if (!loop) return std::clamp(time_s, 0.0f, length_s);
  float t = std::fmod(time_s, length_s);
  return t < 0 ? t + length_s : t;
}

void BoneClip::sample(float time_s, Pose& pose) const {
  float t = local_time(time_s);
  for (const BoneTrack& tr : tracks) {
    if (tr.bone < 0 || static_cast<std::size_t>(tr.bone) >= pose.local.size()) continue;
    BoneTransform& b = pose.local[static_cast<std::size_t>(tr.bone)];
    float f;
    if (!tr.rotations.empty()) {
      std::size_t i = locate(tr.rotations, t, f);
      if (f <= 0 || i + 1 >= tr.rotations.size()) {
        b.rotation = tr.rotations[i].value;
      } else {
        BoneTransform a, c;
        a.rotation = tr.rotations[i].value;
        c.rotation = tr.rotations[i + 1].value;
        b.rotation = blend(a, c, f).rotation;
      }
    }
    if (!tr.positions.empty()) {
      std::size_t i = locate(tr.positions, t, f);
      b.position = (f <= 0 || i + 1 >= tr.positions.size())
                       ? tr.positions[i].value
                       : tr.positions[i].value + (tr.positions[i + 1].value - tr.positions[i].value) * f;
    }
  }
}

BoneClipBuilder::BoneClipBuilder(std::string name, float length_s, bool loop, int samples)
    : samples_(std::max(samples, 1)) {
  clip_.name = std::move(name);
  clip_.length_s = length_s;
  clip_.loop = loop;
}

BoneTrack& BoneClipBuilder::track(int bone) {
  for (BoneTrack& t : clip_.tracks)
    if (t.bone == bone) return t;
  clip_.tracks.push_back({bone, {}, {}});
  return clip_.tracks.back();
}

}  // namespace hw::engine::anim
