#pragma once
// Everything the game makes by code (sounds, textures, meshes), as one catalog: the client
// warms its content cache from it at start, and the benchmark times a first start with it.
// Each subsystem adds its products here with one line.
#include "engine/content/content_cache.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

void add_generated_content(engine::content::ContentCatalog& catalog);

// Points the world's content cache at <data dir>/cache/content, the data dir being the
// folder of the world's preference file; a world whose preferences live in memory (most
// tests) keeps its content in memory too. Products are made when first asked for.
void open_content_cache(engine::World& world);

}  // namespace hw::game
