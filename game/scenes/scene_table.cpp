#include "game/scenes/scene_table.hpp"

#include <filesystem>

#include "engine/core/world.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/scenes/workshop_scene.hpp"

namespace hw::game::scenes {

namespace {

constexpr SceneRow kTable[] = {
    {scene_index::kMenu, "Menu", "levels/menu.json", SceneContent::Level, &build_menu_scene},
    {scene_index::kLobby, "Lobby", "levels/lobby.json", SceneContent::Level, &build_lobby_scene},
    {scene_index::kMatch, "Match", "levels/match.json", SceneContent::Level, &build_match_scene},
    {scene_index::kMatchLoading, "MatchLoading", "levels/match_loading.json", SceneContent::Level,
     &build_match_loading},
    {scene_index::kReturnLoading, "ReturnLoading", "levels/return_loading.json", SceneContent::Level,
     &build_return_loading_scene},
    {scene_index::kWorkshop, "Workshop", "workshop/garage.json", SceneContent::Own, &build_workshop_scene},
};

std::string describe() {
  std::string out;
  for (const SceneRow& r : kTable) {
    if (!out.empty()) out += ", ";
    out += std::to_string(r.build_index) + " " + std::string(r.name);
  }
  return out;
}

}  // namespace

std::span<const SceneRow> scene_table() { return kTable; }

const SceneRow* find_scene_row(engine::World& world, int build_index) {
  for (const SceneRow& r : kTable)
    if (r.build_index == build_index) return &r;
  world.log().error(logcat::scenes, "No scene with build index " + std::to_string(build_index) +
                                        " in the scene table (" + describe() + ")");
  return nullptr;
}

const SceneRow* find_scene_row(engine::World& world, std::string_view name) {
  for (const SceneRow& r : kTable)
    if (r.name == name) return &r;
  world.log().error(logcat::scenes,
                    "No scene named '" + std::string(name) + "' in the scene table (" + describe() + ")");
  return nullptr;
}

std::string content_path_of(engine::World& world, std::string_view assets_dir, int build_index) {
  const SceneRow* row = find_scene_row(world, build_index);
  if (!row) return {};
  return (std::filesystem::path(assets_dir) / row->content_file).string();
}

}  // namespace hw::game::scenes
