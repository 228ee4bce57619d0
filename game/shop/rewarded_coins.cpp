#include "game/shop/rewarded_coins.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"
#include "game/shop/money_manager.hpp"

namespace hw::game {

namespace ads = engine::ads;

void RewardedCoins::declare_methods(engine::MethodTable& t) { t.add("WatchVideo", &RewardedCoins::WatchVideo); }

void RewardedCoins::on_first_active() {
  auto& service = ads::AdsSystem::of(world());
  service.set_rewarded_video_callbacks(*this);
  if (!service.initialized()) {
    service.disable_location_permission_check();
    service.mute_videos_if_call_muted(true);
    service.initialize(service.app_key(), ads::kRewardedVideo);
  }
}

void RewardedCoins::say(const char* ru, const char* eng, const char* por, const char* ukr) {
  engine::ui::Text* t = status.get();
  if (!t) return;
  switch (keys::language_index(world().prefs()).value_or(-1)) {
    case 0: t->set_text(ru); break;
    case 1: t->set_text(eng); break;
    case 2: t->set_text(por); break;
    case 3: t->set_text(ukr); break;
    default: break;
  }
}

void RewardedCoins::say_amount() {
  engine::ui::Text* t = status.get();
  if (!t) return;
  std::string n = std::to_string(amount);
  switch (keys::language_index(world().prefs()).value_or(-1)) {
    case 0: t->set_text("+" + n + " монет"); break;
    case 1: t->set_text("+" + n + " coins"); break;
    case 2: t->set_text("+" + n + " moedas"); break;
    case 3: t->set_text("+" + n + " монет"); break;
    default: break;
  }
}

void RewardedCoins::WatchVideo() {
  auto& service = ads::AdsSystem::of(world());
  service.set_rewarded_video_callbacks(*this);
  if (service.is_showing()) return;
  if (service.is_loaded(ads::kRewardedVideo)) {
    waiting_ = false;
    service.show(ads::kRewardedVideo);
    return;
  }
  waiting_ = true;
  say("Видео загружается…", "Loading a video…", "Carregando um vídeo…", "Відео завантажується…");
  if (!service.initialized()) service.initialize(service.app_key(), ads::kRewardedVideo);
}

void RewardedCoins::on_rewarded_video_loaded() {
  if (!waiting_) return;
  waiting_ = false;
  say("", "", "", "");
  ads::AdsSystem::of(world()).show(ads::kRewardedVideo);
}

void RewardedCoins::on_rewarded_video_failed_to_load() {
  if (!waiting_) return;
  waiting_ = false;
  say("Видео сейчас нет", "No video right now", "Nenhum vídeo agora", "Відео зараз немає");
}

void RewardedCoins::on_rewarded_video_show_failed() {
  say("Видео не показалось", "The video did not play", "O vídeo não abriu", "Відео не показалося");
}

void RewardedCoins::on_rewarded_video_finished() {
  if (MoneyManager* m = money.get()) m->IncrementPoint2AfterAds(amount);
  say_amount();
}

void RewardedCoins::on_rewarded_video_closed(bool finished) {
  if (!finished)
    say("Закрыто раньше: без монет", "Closed early: no coins", "Fechado antes: sem moedas",
        "Закрито раніше: без монет");
}

}  // namespace hw::game
