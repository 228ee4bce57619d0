#pragma once
// Level files (assets/levels/NAME.json): the geometry and placements of one scene.
//
//   { "format": "hushwood-level", "version": 1, "name": "match",
//     "objects": [ object descriptions (see game/scenes/object_description.hpp) ],
//     "spawn_points": { "SpawnManager": [ {"position": [...], "euler": [...]} ... ], ... },
//     "spawners": [ { "kind": "SpawnG", "name": "Spawner", "templates": ["..."], "i": 0,
//                     "position": [...] } ],
//     "outdoors": { generated ground and forest, see game/scenes/outdoors.hpp } }
//
// Spawn-point lists are keyed by holder class: SpawnManager, SpawnGameManager,
// SpawnGameManager1..3, SpawnGameManagerMonster, SpawnGameManagerMonster2 (the monster
// holder's second list) and SpawnAI. Spawner kinds are SpawnG, SpawnG2, SpawnG3, SpawnG4.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "game/scenes/object_description.hpp"
#include "game/scenes/outdoors.hpp"

namespace hw::game::scenes {

struct SpawnerPlacement {
  std::string kind;
  std::string name;
  std::vector<std::string> templates;
  int i = 0;
  ObjectDescription pose;
};

struct LevelData {
  std::string name;
  std::vector<ObjectDescription> objects;
  std::map<std::string, std::vector<ObjectDescription>, std::less<>> spawn_points;
  std::vector<SpawnerPlacement> spawners;
  std::optional<OutdoorsPlan> outdoors;  // generated ground and forest (game/scenes/outdoors.hpp)
};

inline constexpr std::string_view kLevelFormat = "hushwood-level";
inline constexpr int kLevelVersion = 1;

Expected<LevelData, std::string> parse_level(std::string_view text);
Expected<LevelData, std::string> load_level_file(const std::string& path);

}  // namespace hw::game::scenes
