#include "engine/rig/aim_axis.hpp"

#include <algorithm>
#include <cmath>

#include "engine/input/input.hpp"

namespace hw::engine {

float AimAxis::constrain(float v) const {
  if (!std::isfinite(v)) return min_value <= 0.0f && max_value >= 0.0f ? 0.0f : min_value;
  if (wrap) {
    float range = max_value - min_value;
    if (range <= 0.0f) return min_value;
    while (v > max_value) v -= range;
    while (v < min_value) v += range;
    return v;
  }
  return std::clamp(v, min_value, max_value);
}

void AimAxis::update(float dt_s, const Input& input) {
  if (!input_axis_name.empty()) input_value = input.axis(input_axis_name);
  float delta = input_value * max_speed * dt_s;
  value = constrain(value + (invert ? -delta : delta));
}

}  // namespace hw::engine
