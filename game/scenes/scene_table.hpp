#pragma once
// The game's scenes, one row each: build index, name, content file and builder. The scene
// registry, the loaders, the level-file lookup and (handed over as data) the automation
// console all read this one table, so a scene is added or renamed in one place.
//
//   index  name            content file               builder
//   0      "Menu"          levels/menu.json           build_menu_scene
//   1      "Lobby"         levels/lobby.json          build_lobby_scene
//   2      "Match"         levels/match.json          build_match_scene
//   3      "MatchLoading"  levels/match_loading.json  build_match_loading
//   4      "ReturnLoading" levels/return_loading.json build_return_loading_scene
//   5      "Workshop"      workshop/garage.json       build_workshop_scene
#include <span>
#include <string>
#include <string_view>

namespace hw::engine {
class World;
}

namespace hw::game::scenes {

struct SceneContext;

// What the loader prepares before a row's builder runs.
enum class SceneContent {
  Level,  // a level file: its objects are built and a screen canvas is made first
  Own,    // the builder reads its content file itself (the garage's workshop data)
};

struct SceneRow {
  int build_index;
  std::string_view name;
  std::string_view content_file;  // relative to the assets folder
  SceneContent content;
  void (*build)(SceneContext&);
};

std::span<const SceneRow> scene_table();

// The row of a build index or scene name; nullptr, with a logged error naming what was
// asked for and what the table holds, when there is none.
const SceneRow* find_scene_row(engine::World& world, int build_index);
const SceneRow* find_scene_row(engine::World& world, std::string_view name);

// The content file of a build index under `assets_dir`; empty (and logged) when the index
// is not in the table.
std::string content_path_of(engine::World& world, std::string_view assets_dir, int build_index);

}  // namespace hw::game::scenes
