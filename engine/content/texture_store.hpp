#pragma once
// Generated materials through the generated-content cache (content_cache.hpp): the first
// start makes them (textures.hpp) and the cache keeps them on disk; later starts read
// them back. Kind "texture", named by the material, keyed by seed and size.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/content/content_cache.hpp"
#include "engine/content/textures.hpp"

namespace hw::engine::content {

// Bump whenever a recipe in textures.cpp changes its output.
inline constexpr std::uint32_t kTextureGeneratorVersion = 2;

ContentKey material_key(std::string_view name, std::uint32_t seed = kDefaultContentSeed,
                        int size = kDefaultTextureSize);
Bytes encode_material(const MaterialTextures& t);
// Empty when the bytes are not a whole material of `size` texels a side.
std::optional<MaterialTextures> decode_material(std::string_view name, const Bytes& bytes, int size);

// The material from `cache` (memory, disk, or made now); empty for an unknown name.
std::optional<MaterialTextures> cached_material(ContentCache& cache, std::string_view name,
                                                std::uint32_t seed = kDefaultContentSeed,
                                                int size = kDefaultTextureSize);

// Every generated material, for preparing them all at once (and timing it).
void add_materials(ContentCatalog& catalog, std::uint32_t seed = kDefaultContentSeed, int size = kDefaultTextureSize);

}  // namespace hw::engine::content
