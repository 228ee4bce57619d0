#include "engine/render/quality.hpp"

namespace hw::engine {

QualityPreset quality_preset(int level) {
  switch (level <= 0 ? 0 : level >= 2 ? 2 : level) {
    // Low keeps one shadow (the flashlight's when one is on), half the far trees and draws
    // the scene at half the window's size: a software rasteriser pays for every pixel.
    case 0: return {0.5f, 1024, 3, 25.0f, 1, 0.5f, 60.0f};
    case 1: return {0.9f, 1024, 6, 35.0f, 2, 0.75f, 100.0f};
    default: return {1.0f, 2048, 8, 45.0f, 3, 1.0f, 140.0f};
  }
}

bool shadows_drawn(const GraphicsSettings& graphics) {
  return graphics.shadows == ShadowMode::All && quality_preset(graphics.quality_level()).shadow_map_size > 0;
}

}  // namespace hw::engine
