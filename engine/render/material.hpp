#pragma once
// What a renderer needs to shade one surface. Colours are linear RGBA 0..1; the emission
// colour adds light of its own (the workshop's highlight of a selected part), black for
// none. The main texture is a name the renderer resolves against the game's texture
// folder (assets/textures/NAME.png); an unknown name draws the plain colour.
//
// A generated material (`name`, one of engine/content/textures.hpp's) brings an albedo,
// a normal map and a roughness map; `color` then tints the albedo. Ground that blends
// materials names up to two more in `layer1` and `layer2`, weighted by the mesh's vertex
// colours (green for layer1, blue for layer2, the rest the base).
#include <string>

#include "engine/core/math.hpp"

namespace hw::engine {

struct Material {
  Vec4 color{1, 1, 1, 1};
  Vec4 emission_color{0, 0, 0, 1};
  std::string main_texture;
  // Scales the uv coordinates (a 10 m plane tiling a 1 m texture uses 10, 10).
  Vec2 texture_scale{1, 1};
  std::string name;  // a generated material; empty for the plain colour and main texture
  std::string layer1, layer2;
  // How rough the surface is where no roughness map says otherwise: 1 matte, 0 a mirror.
  float roughness = 0.85f;
  // Texels with coverage under one half are not drawn (leaf cards); no blending needed.
  bool alpha_cutout = false;
  // Texture coordinates from the world position, projected along the face's main axis,
  // at texture_scale repeats per metre: boxes of any size get texels of one size.
  bool world_uv = false;
  bool has_emission() const { return emission_color.r > 0 || emission_color.g > 0 || emission_color.b > 0; }
};

}  // namespace hw::engine
