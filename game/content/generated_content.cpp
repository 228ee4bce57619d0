#include "game/content/generated_content.hpp"

#include "game/sound/game_sounds.hpp"

namespace hw::game {

void add_generated_content(engine::content::ContentCatalog& catalog) { sound::add_generated_sounds(catalog); }

}  // namespace hw::game
