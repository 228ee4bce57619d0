#include "game/scenes/workshop_scene.hpp"

#include "engine/core/world.hpp"
#include "game/scenes/register_scenes.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/scenes/scene_table.hpp"
#include "game/workshop/workshop_data.hpp"

namespace hw::game {

namespace scenes {

void build_workshop_scene(SceneContext& ctx) {
  auto built = workshop::build_workshop_file(ctx.world, ctx.content_path);
  if (!built) {
    ctx.world.log().error(logcat::game, "Workshop scene not built: " + built.error());
    return;
  }
  if (built.value().skipped_entries > 0)
    ctx.world.log().warning(logcat::game, "Workshop scene built with " + std::to_string(built.value().skipped_entries) +
                                              " broken entries left out.");
}

}  // namespace scenes

void register_workshop_scene(hw::engine::World& world, std::string data_path) {
  if (const scenes::SceneRow* row = scenes::find_scene_row(world, kWorkshopSceneIndex))
    scenes::register_scene_row(world, {}, *row, std::move(data_path));
}

}  // namespace hw::game
