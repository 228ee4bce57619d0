#include "game/core/localization.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/text_language.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

namespace {
void store_language(engine::Component& c, std::string_view code) {
  keys::set(c.world().prefs(), keys::kLanguage, code);
}
}  // namespace

void localization::Ru() { store_language(*this, "Ru"); }
void localization::Eng() { store_language(*this, "Eng"); }
void localization::Por() { store_language(*this, "Por"); }
void localization::Ukr() { store_language(*this, "Ukr"); }

}  // namespace hw::game
