/*
 * Gives the share of surface colour that fog leaves at a distance, by one of three falloff curves,
 * clamped to 0..1.
 */
#include "engine/render/render_settings.hpp"

#include <cmath>

namespace hw::engine {

float RenderSettings::fog_factor(float distance) const {
  if (!fog) return 1.0f;
  float f = 1.0f;
  switch (fog_mode) {
    case FogMode::Linear: {
      float span = fog_end_distance - fog_start_distance;
      // Start 100, end 300, distance 150 gives 150 / 200 = 0.75.
      f = span > 1e-6f ? (fog_end_distance - distance) / span : (distance < fog_end_distance ? 1.0f : 0.0f);
      break;
    }
    case FogMode::Exponential: f = std::exp(-fog_density * distance); break;
    case FogMode::ExponentialSquared: {
      float d = fog_density * distance;
      f = std::exp(-d * d);
      break;
    }
  }
  return clamp01(f);
}

}  // namespace hw::engine
