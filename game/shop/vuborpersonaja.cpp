#include "game/shop/vuborpersonaja.hpp"

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

namespace {
void set_shown(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* g = o.get()) g->set_active(on);
}
}  // namespace

void vuborpersonaja::declare_methods(engine::MethodTable& t) {
  t.add("ArrowRight", &vuborpersonaja::ArrowRight);
  t.add("ArrowLeft", &vuborpersonaja::ArrowLeft);
  t.add("SelectCharacter", &vuborpersonaja::SelectCharacter);
}

void vuborpersonaja::on_first_active() {
  auto& prefs = world().prefs();
  if (AllCharacters.empty()) {
    world().log().error(logcat::game,
                        "vuborpersonaja on " + game_object().name() + " has no characters (AllCharacters)");
    return;
  }
  if (keys::has(prefs, keys::kCurrentCharacter)) {
    i = currentCharacter = keys::get(prefs, keys::kCurrentCharacter);
    // A stored index the scene does not have (a damaged value, or fewer characters
    // than when it was chosen) counts as a first start: character 0, stored.
    if (i < 0 || i > last()) {
      world().log().error(logcat::game, "CurrentCharacter holds " + std::to_string(i) + ", but there are " +
                                            std::to_string(AllCharacters.size()) + " characters; choosing character 0");
      i = currentCharacter = 0;
      keys::set(prefs, keys::kCurrentCharacter, i);
    }
  } else {
    keys::set(prefs, keys::kCurrentCharacter, i);
  }
  show_model(i, true);
  set_shown(ButtonSelectCharacter, false);
  set_shown(TextSelectCharacter, true);
  if (i > 0) set_shown(ArrowToLeft, true);
  if (i == last()) set_shown(ArrowToRight, false);
}

void vuborpersonaja::ArrowRight() {
  // With 4 characters last() is 3, so a press at 3 does nothing. An empty list gives -1, and the
  // press also stops here.
  if (i >= last()) return;
  if (i == 0) set_shown(ArrowToLeft, true);
  // show_model() takes the index, so the old model must be hidden before i moves; otherwise two
  // models would stay visible.
  show_model(i, false);
  ++i;
  show_model(i, true);
  show_choice_state();
  if (i == last()) set_shown(ArrowToRight, false);
}

void vuborpersonaja::ArrowLeft() {
  if (i <= 0) return;
  show_model(i, false);
  --i;
  show_model(i, true);
  // After a step left there is always a character to the right, so this arrow needs no test.
  set_shown(ArrowToRight, true);
  show_choice_state();
  if (i == 0) set_shown(ArrowToLeft, false);
}

void vuborpersonaja::SelectCharacter() {
  keys::set(world().prefs(), keys::kCurrentCharacter, i);
  currentCharacter = i;
  set_shown(ButtonSelectCharacter, false);
  set_shown(TextSelectCharacter, true);
}

void vuborpersonaja::show_model(int k, bool on) {
  // The range check makes an index outside the list a no-op instead of a read past its end.
  if (k >= 0 && k <= last()) set_shown(AllCharacters[static_cast<std::size_t>(k)], on);
}

void vuborpersonaja::show_choice_state() {
  const bool chosen = i == currentCharacter;
  set_shown(ButtonSelectCharacter, !chosen);
  set_shown(TextSelectCharacter, chosen);
}

}  // namespace hw::game
