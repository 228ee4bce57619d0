#include "game/core/text_language.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/localization.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

engine::ui::Text* LocalisedText::own_label() {
  for (engine::ui::Text* t : game_object().get_components<engine::ui::Text>())
    if (t->kind == kind_) return t;
  return nullptr;
}

void LocalisedText::on_created() {
  // Only a text the scene gave: made outside a build, the component is created before its
  // texts are set, and an empty text here would blank the label until the first frame.
  if (engine::ui::Text* label = own_label()) apply(*label, keys::get(world().prefs(), keys::kLanguage), false);
}

void LocalisedText::on_first_active() {
  if (engine::ui::Text* t = own_label()) {
    text = t->ref<engine::ui::Text>();
    return;
  }
  world().log().error(logcat::game, type_name() + " on " + game_object().name() + ": no " +
                                        (kind_ == engine::ui::TextKind::Plain ? "plain" : "rich") + " text label");
}

void LocalisedText::update() {
  language = keys::get(world().prefs(), keys::kLanguage);
  if (engine::ui::Text* label = text.get()) apply(*label, language, true);
}

bool LocalisedText::apply(engine::ui::Text& label, std::string_view code, bool even_empty) {
  std::optional<int> idx = keys::language_index(code);
  if (!idx) return false;
  const std::string* picked[] = {&textRu, &textEng, &textPor, &textUkr};
  if (!even_empty && picked[*idx]->empty()) return false;
  label.set_text(*picked[*idx]);
  label.font_size = font_size_for(*idx);
  return true;
}

}  // namespace hw::game
