#include "engine/ads/rewarded_video.hpp"

#include "engine/ads/house_video.hpp"
#include "engine/core/component.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::ads {

bool is_valid_app_key(std::string_view key) {
  if (key.size() != kAppKeyLength) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::string_view event_name(AdEvent e) {
  switch (e) {
    case AdEvent::Loaded: return "loaded";
    case AdEvent::FailedToLoad: return "failed to load";
    case AdEvent::ShowFailed: return "show failed";
    case AdEvent::Shown: return "shown";
    case AdEvent::Clicked: return "clicked";
    case AdEvent::Closed: return "closed";
    case AdEvent::Finished: return "finished";
    case AdEvent::Expired: return "expired";
  }
  return "?";
}

AdsSystem::AdsSystem(World& world) : world_(world), provider_(std::make_unique<HouseVideoProvider>()) {}
AdsSystem::~AdsSystem() = default;

AdsSystem& AdsSystem::of(World& world) {
  if (auto* s = world.system<AdsSystem>()) return *s;
  return world.add_system<AdsSystem>(world);
}

void AdsSystem::set_provider(std::unique_ptr<RewardedVideoProvider> provider) {
  provider_ = std::move(provider);
  initialized_ = false;
}

namespace {
std::string key_refusal(std::string_view key) {
  return "the application key is refused: it must be 48 hexadecimal characters, this one has " +
         std::to_string(key.size()) + " characters";
}
}  // namespace

void AdsSystem::set_app_key(std::string key) {
  app_key_ = std::move(key);
  if (!is_valid_app_key(app_key_)) {
    world_.log().error(logcat::ads, "Rewarded video: " + key_refusal(app_key_) + "; no video will load");
    refusal_logged_ = true;
  }
}

void AdsSystem::set_rewarded_video_callbacks(Component& receiver) {
  if (!dynamic_cast<RewardedVideoCallbacks*>(&receiver)) {
    world_.log().error(logcat::ads,
                       "Rewarded video: " + receiver.type_name() + " cannot receive rewarded-video events");
    return;
  }
  receiver_ = receiver.ref();
}

void AdsSystem::initialize(const std::string& app_key, int ad_types) {
  if (!(ad_types & kRewardedVideo)) {
    world_.log().warning(logcat::ads, "Rewarded video: initialised without the rewarded-video type; nothing loads");
    return;
  }
  const double now = world_.time().unscaled_time();
  auto refuse = [&](const std::string& why, bool fault = true) {
    initialized_ = false;
    // The first refusal is heard at once; one that follows a refusal waits, so a receiver
    // that initialises again on every failure does not do so every frame.
    bool first = refused_at_ < 0;
    if (!refusal_logged_) {
      std::string line = "Rewarded video: " + why + "; no video will load";
      if (fault) world_.log().error(logcat::ads, line);
      else world_.log().warning(logcat::ads, line);
    }
    refusal_logged_ = true;
    refused_at_ = now + (first ? 0.0 : refused_retry_s);
    refusal_pending_ = true;
  };
  if (app_key.empty()) {
    // A world the app did not set up (a test's, a tool's): no key was given, none is wrong.
    refuse("no application key is set", false);
    return;
  }
  if (!is_valid_app_key(app_key)) {
    refuse(key_refusal(app_key));
    return;
  }
  if (!provider_) {
    refuse("there is no video provider");
    return;
  }
  initialized_ = true;
  refusal_pending_ = false;
  provider_->start(world_, *this);
}

bool AdsSystem::is_loaded(int ad_types) const {
  return (ad_types & kRewardedVideo) && initialized_ && provider_ && provider_->is_loaded();
}

bool AdsSystem::is_showing() const { return provider_ && provider_->is_showing(); }

void AdsSystem::show(int ad_types) {
  if (!is_loaded(ad_types) || is_showing() || !provider_->show(world_, *this)) post(AdEvent::ShowFailed);
}

void AdsSystem::load(int ad_types) {
  if (!(ad_types & kRewardedVideo)) return;
  if (!initialized_ || !provider_) {
    post(AdEvent::FailedToLoad);
    return;
  }
  if (!provider_->is_loaded() && !provider_->is_showing()) provider_->load(world_, *this);
}

void AdsSystem::post(AdEvent e, bool finished) {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.push_back({e, finished});
}

void AdsSystem::frame_begin(World& world) {
  if (provider_ && initialized_) provider_->update(world, *this, world.time().unscaled_delta_time());
  if (refusal_pending_ && world.time().unscaled_time() >= refused_at_) {
    refusal_pending_ = false;
    post(AdEvent::FailedToLoad);
  }
  std::vector<Posted> due;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    due.swap(posted_);
  }
  for (const Posted& p : due) {
    delivered_.push_back(p.event);
    Component* c = receiver_.get();
    auto* r = c && !c->destroyed() ? dynamic_cast<RewardedVideoCallbacks*>(c) : nullptr;
    if (!r) continue;
    switch (p.event) {
      case AdEvent::Loaded: r->on_rewarded_video_loaded(); break;
      case AdEvent::FailedToLoad: r->on_rewarded_video_failed_to_load(); break;
      case AdEvent::ShowFailed: r->on_rewarded_video_show_failed(); break;
      case AdEvent::Shown: r->on_rewarded_video_shown(); break;
      case AdEvent::Clicked: r->on_rewarded_video_clicked(); break;
      case AdEvent::Closed: r->on_rewarded_video_closed(p.finished); break;
      case AdEvent::Finished: r->on_rewarded_video_finished(); break;
      case AdEvent::Expired: r->on_rewarded_video_expired(); break;
    }
  }
}

}  // namespace hw::engine::ads
