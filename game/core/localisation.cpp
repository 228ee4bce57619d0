#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/chooselanguage.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/localization.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/text_language.hpp"

namespace hw::game {

namespace {
void store_language(engine::Component& c, std::string_view code) {
  keys::set(c.world().prefs(), keys::kLanguage, code);
}

void log_unset(engine::Component& c, const char* field) {
  c.world().log().error(logcat::game, c.type_name() + " on " + c.game_object().name() + ": " + field + " is not set");
}
}  // namespace

// ---- language buttons ----

void localization::Ru() { store_language(*this, "Ru"); }
void localization::Eng() { store_language(*this, "Eng"); }
void localization::Por() { store_language(*this, "Por"); }
void localization::Ukr() { store_language(*this, "Ukr"); }

// ---- localised texts ----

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
  // An empty code does not stop here: it gives index 0 and so the Russian text.
  if (!idx) return;
  engine::ui::Text* label = text.get();
  if (!label) return;
  // The order must match kLanguageCodes: "Por" gives index 2, which picks textPor.
  const std::string* picked[] = {&textRu, &textEng, &textPor, &textUkr};
  label->set_text(*picked[*idx]);
  label->font_size = font_size_for(*idx);
}

// ---- the language window ----

void chooselanguage::on_first_active() {
  if (auto* a = game_object().get_component<engine::anim::Animator>())
    mWindowAnimator = a->ref<engine::anim::Animator>();
  else log_unset(*this, "the window's Animator");
  if (!keys::has(world().prefs(), keys::kChooseLanguage)) invoke("ModalWindowIn", keys::kChooseLanguageDelay_s);
}

void chooselanguage::play_splash(const char* state) {
  if (!enableSplash) return;
  if (auto* b = brushAnimator.get()) b->play(state);
  else log_unset(*this, "brushAnimator");
}

// The two animations run crosswise: the window comes in while the splash goes out, and
// ModalWindowOut does the reverse.
void chooselanguage::ModalWindowIn() {
  if (auto* w = mWindowAnimator.get()) w->play(kWindowIn);
  play_splash(kSplashOut);
}

void chooselanguage::ModalWindowOut() {
  if (auto* w = mWindowAnimator.get()) w->play(kWindowOut);
  play_splash(kSplashIn);
  // Stored on closing, not on opening, so a session that ends with the window still open shows it
  // again at the next start.
  keys::set_flag(world().prefs(), keys::kChooseLanguage);
}

// ---- language variants ----

void show_language_variant(int idx, engine::GameObject* ru, engine::GameObject* eu, engine::GameObject* por,
                           engine::GameObject* ukr) {
  // Slots follow the language index, and idx must be 0 to 3 because it is used unchecked below.
  engine::GameObject* variants[] = {ru, eu, por, ukr};
  // Hide first, then show: a variant shared by two slots ends up shown.
  for (int i = 0; i < 4; ++i)
    if (variants[i] && i != idx) variants[i]->set_active(false);
  if (variants[idx]) variants[idx]->set_active(true);
}

void Filtringbutton::on_first_active() {
  // Unset variants are only reported, once; show_language_variant skips them.
  if (!dropEu) log_unset(*this, "dropEu");
  if (!dropRu) log_unset(*this, "dropRu");
  if (!dropPor) log_unset(*this, "dropPor");
  if (!dropUkr) log_unset(*this, "dropUkr");
}

void Filtringbutton::update() {
  language = keys::get(world().prefs(), keys::kLanguage);
  // Arguments go in index order, Russian first, which differs from the order of the fields.
  if (std::optional<int> idx = keys::language_index(language))
    show_language_variant(*idx, dropRu.get(), dropEu.get(), dropPor.get(), dropUkr.get());
}

}  // namespace hw::game
