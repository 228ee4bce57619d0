#include "engine/anim/animation_curve.hpp"

#include <algorithm>

namespace hw::engine::anim {

Vec4 AnimationCurve::evaluate(float t) const {
  if (keys.empty()) return Vec4(0);
  if (!(t > keys.front().time_s)) return keys.front().value;  // NaN holds the first key too
  if (t >= keys.back().time_s) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time_s; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  Interpolation mode = is_switch(property) ? Interpolation::Step : interpolation;
  if (mode == Interpolation::Step) return a.value;
  float span = b.time_s - a.time_s;
  float f = span > 0 ? (t - a.time_s) / span : 1.0f;
  if (mode == Interpolation::Smooth) f = f * f * (3.0f - 2.0f * f);
  return a.value + (b.value - a.value) * f;
}

}  // namespace hw::engine::anim
