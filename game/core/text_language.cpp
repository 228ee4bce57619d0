#include "game/core/text_language.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/localization.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

void LocalisedText::on_first_active() {
  for (engine::ui::Text* t : game_object().get_components<engine::ui::Text>())
    if (t->kind == kind_) {
      text = t->ref<engine::ui::Text>();
      return;
    }
  world().log().error(logcat::game, type_name() + " on " + game_object().name() + ": no " +
                                        (kind_ == engine::ui::TextKind::Plain ? "plain" : "rich") + " text label");
}

void LocalisedText::update() {
  language = keys::get(world().prefs(), keys::kLanguage);
  std::optional<int> idx = keys::language_index(language);
  if (!idx) return;
  engine::ui::Text* label = text.get();
  if (!label) return;
  const std::string* picked[] = {&textRu, &textEng, &textPor, &textUkr};
  label->set_text(*picked[*idx]);
  label->font_size = font_size_for(*idx);
}

}  // namespace hw::game
