#pragma once
// What a scene builder works with, and the extension points of the scenes (scene_table.hpp).
//
// Each scene builder is a short list of steps over a SceneContext; another subsystem adds
// its screen to a scene with one call, either a line in the builder (its helper taking
// the context) or, without touching the builder, add_scene_extension(). Extensions run
// after the builder's own steps, in the order they were added.
//
// Scene objects that carry a network view take their ids from next_view_id() in build
// order, so every client of a room names them alike: add such objects in a fixed order.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.hpp"
#include "game/scenes/level_data.hpp"
#include "game/scenes/scenes_settings.hpp"

namespace hw::engine {
class World;
class NetworkView;
}  // namespace hw::engine

namespace hw::game::scenes {

struct SceneContext {
  SceneContext(engine::World& w, const ScenesSettings& s, int index, LevelData l)
      : world(w), settings(s), build_index(index), level(std::move(l)) {}

  engine::World& world;
  const ScenesSettings& settings;
  int build_index;
  // The file the scene's content comes from (its level file, or the row's own file).
  std::string content_path;
  LevelData level;
  // The scene's screen-space interface root (every scene has one).
  engine::GameObject* canvas = nullptr;
  // Level objects by name, as built from the level file.
  std::map<std::string, engine::GameObject*, std::less<>> level_objects;

  int next_view_id() { return ++last_view_id_; }
  // Adds a NetworkView with the next scene view id.
  engine::NetworkView& add_scene_view(engine::GameObject& object);
  // A level object by name; nullptr (and a logged fault naming the scene) when missing.
  engine::GameObject* level_object(std::string_view name);

 private:
  int last_view_id_ = 0;
};

using SceneStep = std::function<void(SceneContext&)>;

struct SceneExtensions {
  std::map<int, std::vector<SceneStep>> by_scene;
};

// Adds `step` to every later build of the scene with this build index.
void add_scene_extension(engine::World& world, int build_index, SceneStep step);

}  // namespace hw::game::scenes
