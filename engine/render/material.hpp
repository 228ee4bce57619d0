#pragma once
// What a renderer needs to shade one surface. Colours are linear RGBA 0..1; the emission
// colour adds light of its own (the workshop's highlight of a selected part), black for
// none. The main texture is a name the renderer resolves against the game's texture
// folder (assets/textures/NAME.png); an unknown name draws the plain colour.
#include <string>

#include "engine/core/math.hpp"

namespace hw::engine {

struct Material {
  Vec4 color{1, 1, 1, 1};
  Vec4 emission_color{0, 0, 0, 1};
  std::string main_texture;
  // Scales the uv coordinates (a 10 m plane tiling a 1 m texture uses 10, 10).
  Vec2 texture_scale{1, 1};
  bool has_emission() const { return emission_color.r > 0 || emission_color.g > 0 || emission_color.b > 0; }
};

}  // namespace hw::engine
