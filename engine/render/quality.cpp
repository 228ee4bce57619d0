/*
 * Holds the fixed renderer limits per quality level and derives from them whether shadows are
 * drawn.
 */
#include "engine/render/quality.hpp"

namespace hw::engine {

QualityPreset quality_preset(int level) {
  // Level -1 becomes 0 and level 7 becomes 2.
  switch (level <= 0 ? 0 : level >= 2 ? 2 : level) {
    case 0: return {0.75f, 512, 2, 20.0f};
    case 1: return {0.9f, 1024, 4, 30.0f};
    default: return {1.0f, 2048, 8, 40.0f};
  }
}

bool shadows_drawn(const GraphicsSettings& graphics) {
  return graphics.shadows == ShadowMode::All && quality_preset(graphics.quality_level()).shadow_map_size > 0;
}

}  // namespace hw::engine
