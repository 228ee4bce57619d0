#include "game/death/canvasdie.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

namespace ads = engine::ads;

void canvasdie::declare_methods(engine::MethodTable& t) {
  t.add("vozrojdenie", &canvasdie::vozrojdenie);
  t.add("ClosePanel", &canvasdie::ClosePanel);
}

void canvasdie::on_first_active() { initialise(); }

void canvasdie::initialise() {
  auto& service = ads::AdsSystem::of(world());
  service.disable_location_permission_check();
  service.set_rewarded_video_callbacks(*this);
  service.mute_videos_if_call_muted(true);
  service.initialize(service.app_key(), ads::kRewardedVideo);
}

void canvasdie::vozrojdenie() {
  auto& service = ads::AdsSystem::of(world());
  // The panel hears the video's events from here on, also after the shop's button had them.
  service.set_rewarded_video_callbacks(*this);
  if (service.is_loaded(ads::kRewardedVideo)) service.show(ads::kRewardedVideo);
}

void canvasdie::ClosePanel() {
  if (engine::GameObject* b = buttonReward2.get()) b->set_active(true);
  if (auto* c = canvas.get()) c->set_enabled(false);
}

void canvasdie::on_rewarded_video_finished() {
  keys::set(world().prefs(), keys::kVozrd, 1);
  if (engine::GameObject* b = buttonReward2.get()) b->set_active(false);
}

void canvasdie::on_rewarded_video_failed_to_load() { initialise(); }

void canvasdie::on_rewarded_video_loaded() { world().log().info(logcat::game, "Video loaded"); }
void canvasdie::on_rewarded_video_show_failed() { world().log().info(logcat::game, "Video show failed"); }
void canvasdie::on_rewarded_video_shown() { world().log().info(logcat::game, "Video shown"); }
void canvasdie::on_rewarded_video_clicked() { world().log().info(logcat::game, "Video clicked"); }
void canvasdie::on_rewarded_video_closed(bool) { world().log().info(logcat::game, "Video closed"); }
void canvasdie::on_rewarded_video_expired() { world().log().info(logcat::game, "Video expired"); }

}  // namespace hw::game
