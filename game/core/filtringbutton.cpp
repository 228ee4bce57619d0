#include "game/core/filtringbutton.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/localization.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/text_language.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

void show_language_variant(int idx, engine::GameObject* ru, engine::GameObject* eu, engine::GameObject* por,
                           engine::GameObject* ukr) {
  engine::GameObject* variants[] = {ru, eu, por, ukr};
  // Hide first, then show: a variant shared by two slots ends up shown.
  for (int i = 0; i < 4; ++i)
    if (variants[i] && i != idx) variants[i]->set_active(false);
  if (variants[idx]) variants[idx]->set_active(true);
}

void Filtringbutton::on_first_active() {
  if (!dropEu) log_unset(*this, "dropEu");
  if (!dropRu) log_unset(*this, "dropRu");
  if (!dropPor) log_unset(*this, "dropPor");
  if (!dropUkr) log_unset(*this, "dropUkr");
}

void Filtringbutton::update() {
  language = keys::get(world().prefs(), keys::kLanguage);
  if (std::optional<int> idx = keys::language_index(language))
    show_language_variant(*idx, dropRu.get(), dropEu.get(), dropPor.get(), dropUkr.get());
}

}  // namespace hw::game
