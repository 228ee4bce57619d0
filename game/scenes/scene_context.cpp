#include "game/scenes/scene_context.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"

namespace hw::game::scenes {

engine::NetworkView& SceneContext::add_scene_view(engine::GameObject& object) {
  auto& v = object.add_component<engine::NetworkView>();
  v.view_id = next_view_id();
  return v;
}

engine::GameObject* SceneContext::level_object(std::string_view name) {
  auto it = level_objects.find(name);
  if (it != level_objects.end() && it->second) return it->second;
  world.log().error(logcat::game, "Scene " + world.scenes().name_of(build_index) + ": the level has no object named " +
                                      std::string(name));
  return nullptr;
}

void add_scene_extension(engine::World& world, int build_index, SceneStep step) {
  world.shared<SceneExtensions>().by_scene[build_index].push_back(std::move(step));
}

}  // namespace hw::game::scenes
