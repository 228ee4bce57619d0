#include "game/core/chooselanguage.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/localization.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/text_language.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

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

void chooselanguage::ModalWindowIn() {
  if (auto* w = mWindowAnimator.get()) w->play(kWindowIn);
  play_splash(kSplashOut);
}

void chooselanguage::ModalWindowOut() {
  if (auto* w = mWindowAnimator.get()) w->play(kWindowOut);
  play_splash(kSplashIn);
  keys::set_flag(world().prefs(), keys::kChooseLanguage);
}

}  // namespace hw::game
