#pragma once
// What each graphics quality level (0 low, 1 medium, 2 high) means to the renderer.
#include "engine/app/application.hpp"

namespace hw::engine {

struct QualityPreset {
  float resolution_scale = 1.0f;  // of the window, for the 3D scene (interface stays sharp)
  int shadow_map_size = 2048;     // texels per side; 0 means no shadows at this level
  int max_lights = 8;             // lights beyond it (least important first) are dropped
  float shadow_distance_m = 40.0f;
  int max_shadow_lights = 3;    // lights that get a shadow map of their own
  float tree_density = 1.0f;    // share of the decorative trees a scene plants (0..1)
  float draw_distance_m = 140;  // instanced scenery (trees) further from the camera is not drawn
};

QualityPreset quality_preset(int level);  // out-of-range levels clamp to 0..2

// Shadows are drawn in the "all" mode only (the game switches between off and all), and
// only when the level's preset has a shadow map.
bool shadows_drawn(const GraphicsSettings& graphics);

}  // namespace hw::engine
