#include "game/scenes/workshop_scene.hpp"

#include "engine/core/world.hpp"
#include "game/workshop/workshop_data.hpp"

namespace hw::game {

void register_workshop_scene(hw::engine::World& world, std::string data_path) {
  world.scenes().add(kWorkshopSceneIndex, kWorkshopSceneName, [path = std::move(data_path)](hw::engine::World& w) {
    auto built = workshop::build_workshop_file(w, path);
    if (!built) {
      w.log().error(logcat::game, "Workshop scene not built: " + built.error());
      return;
    }
    if (built.value().skipped_entries > 0)
      w.log().warning(logcat::game, "Workshop scene built with " + std::to_string(built.value().skipped_entries) +
                                        " broken entries left out.");
  });
}

}  // namespace hw::game
