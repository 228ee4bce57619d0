#pragma once
// Generated surface textures: every material the game draws is made here from a seed, so
// nothing needs shipping or downloading. Each material gives two square, tiling images:
//   albedo       RGBA8, the colour as it looks on screen (alpha is coverage: the leaf
//                cards' cut-out; 255 elsewhere)
//   normal_rough RGBA8, a tangent-space normal in RGB (0.5 + n / 2; +X along the rows'
//                pixels, +Y from one row to the next, +Z out of the surface) and the
//                roughness in A (0 mirror .. 255 fully rough)
// Rows are stored in the order GL uploads them: row 0 is texture coordinate v = 0.
// Generation is integer-hashed noise and plain float arithmetic in a fixed order, so the
// same name, seed and size give byte-identical images on every start (the on-disk cache
// relies on it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw::engine::content {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
};

struct MaterialTextures {
  std::string name;
  Image albedo;
  Image normal_rough;
};

// The names of every generated material, in a fixed order.
const std::vector<std::string>& material_names();
bool is_generated_material(std::string_view name);

inline constexpr std::uint32_t kDefaultContentSeed = 20270102u;
inline constexpr int kDefaultTextureSize = 256;

// Empty when `name` is not a generated material. `size` is rounded up to a power of two
// between 16 and 1024.
std::optional<MaterialTextures> generate_material(std::string_view name, std::uint32_t seed = kDefaultContentSeed,
                                                  int size = kDefaultTextureSize);

}  // namespace hw::engine::content
