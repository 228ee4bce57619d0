#pragma once
// How far textures are filtered along a slant, from what the GL context reports.
#include <algorithm>
#include <string_view>

namespace hw::frontend {

// The anisotropy to ask of textures: up to 4 where the driver offers it, none on a
// software rasteriser. llvmpipe's anisotropic filter walks the texel footprint of each
// pixel, and a leaf card seen almost edge-on (or a sample at a set level) gives it a
// footprint so long that one draw ran for minutes and the game froze.
inline float texture_anisotropy(const char* renderer, float most) {
  std::string_view r = renderer ? renderer : "";
  if (r.empty() || r.find("llvmpipe") != r.npos || r.find("softpipe") != r.npos) return 1.0f;
  return std::clamp(most, 1.0f, 4.0f);
}

}  // namespace hw::frontend
