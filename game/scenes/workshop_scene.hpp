#pragma once
// The garage scene (build index 5, a row of the scene table): builds the workshop from its
// content file. The workshop uses no networking and stores nothing; its money and garage
// contents last as long as the scene.
#include <string>

#include "game/lobby/scene_indices.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

inline constexpr int kWorkshopSceneIndex = scene_index::kWorkshop;
inline constexpr const char* kWorkshopSceneName = "Workshop";
inline constexpr const char* kWorkshopDataFile = "assets/workshop/garage.json";

// Registers the scene's table row with another content file. `data_path` is relative to
// the working directory unless absolute. A missing or broken file is logged when the
// scene loads and the scene comes up empty.
void register_workshop_scene(hw::engine::World& world, std::string data_path = kWorkshopDataFile);

}  // namespace hw::game
