#include "game/content/generated_content.hpp"

#include <filesystem>

#include "engine/content/texture_store.hpp"
#include "engine/core/world.hpp"
#include "game/sound/game_sounds.hpp"

namespace hw::game {

void add_generated_content(engine::content::ContentCatalog& catalog) {
  sound::add_generated_sounds(catalog);
  engine::content::add_materials(catalog);
}

void open_content_cache(engine::World& world) {
  auto& cache = world.shared<engine::content::ContentCache>();
  cache.set_log(&world.log());
  const std::string& prefs = world.prefs().file_path();
  if (prefs.empty() || !cache.directory().empty()) return;
  cache.set_directory((std::filesystem::path(prefs).parent_path() / "cache" / "content").string());
}

}  // namespace hw::game
