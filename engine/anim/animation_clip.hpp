#pragma once
// What the animation components know of an animation asset: its name, length, whether
// it loops, the events along it and the curves that move the animated object and its
// children (canvas group alpha, positions, scales, colours, active flags). Skeletal
// poses are the renderer's business.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_curve.hpp"
#include "engine/core/call_args.hpp"

namespace hw::engine::anim {

// At time_s into the clip, the named method is called on every component of the
// animated object that declares it (with the given arguments).
struct AnimationEvent {
  float time_s = 0;
  std::string method;
  CallArgs args;
};

struct AnimationClip {
  std::string name;
  float length_s = 1.0f;
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::vector<AnimationCurve> curves;
};
using ClipRef = std::shared_ptr<const AnimationClip>;

inline ClipRef make_clip(std::string name, float length_s, bool loop = false, std::vector<AnimationEvent> events = {}) {
  return std::make_shared<const AnimationClip>(AnimationClip{std::move(name), length_s, loop, std::move(events), {}});
}

}  // namespace hw::engine::anim
