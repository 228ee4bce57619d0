#pragma once
// Everything the game makes by code (sounds, textures, meshes), as one catalog: the client
// warms its content cache from it at start, and the benchmark times a first start with it.
// Each subsystem adds its products here with one line.
#include "engine/content/content_cache.hpp"

namespace hw::game {

void add_generated_content(engine::content::ContentCatalog& catalog);

}  // namespace hw::game
