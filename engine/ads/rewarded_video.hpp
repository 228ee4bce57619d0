#pragma once
// Rewarded video: the interface the game shows its videos through, and the world's
// service that holds the provider.
//
//   RewardedVideoCallbacks  what a receiver hears: loaded, failed to load, show failed,
//                           shown, clicked, closed (with whether it was watched to the
//                           end), finished (watched to the end: the reward), expired
//   RewardedVideoProvider   a source of videos: the house video that ships with the game
//                           (house_video.hpp) or a scripted one for tests
//                           (scripted_video.hpp)
//   AdsSystem               the world's rewarded-video service: initialise with the
//                           application key, the location-check and call-audio switches,
//                           load, is-loaded, show; one receiver of events at a time
//
// Providers may report from any thread (a network fetch, a decoder): they post their events
// to the system, which delivers them to the receiver on the main thread at the start of the
// next frame. So a receiver never hears an event in the middle of its own call to show().
//
// The application key identifies the game to the provider. A key that is not 48
// hexadecimal characters is refused at initialisation with a log line, and the provider
// then reports failed-to-load (after `refused_retry_s`, so a receiver that initialises
// again on each failure does not spin every frame).
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/world_system.hpp"

namespace hw::engine {
class Component;
}

namespace hw::engine::ads {

// Ad kinds, as flags (only rewarded video is served).
inline constexpr int kRewardedVideo = 128;

inline constexpr std::size_t kAppKeyLength = 48;
// True for exactly 48 characters 0-9, a-f, A-F.
bool is_valid_app_key(std::string_view key);

enum class AdEvent { Loaded, FailedToLoad, ShowFailed, Shown, Clicked, Closed, Finished, Expired };
std::string_view event_name(AdEvent e);

class RewardedVideoCallbacks {
 public:
  virtual ~RewardedVideoCallbacks() = default;
  virtual void on_rewarded_video_loaded() {}
  virtual void on_rewarded_video_failed_to_load() {}
  virtual void on_rewarded_video_show_failed() {}
  virtual void on_rewarded_video_shown() {}
  virtual void on_rewarded_video_clicked() {}
  // `finished`: the video ran to its end before it was closed.
  virtual void on_rewarded_video_closed(bool finished) {}
  virtual void on_rewarded_video_finished() {}
  virtual void on_rewarded_video_expired() {}
};

class AdsSystem;

class RewardedVideoProvider {
 public:
  virtual ~RewardedVideoProvider() = default;
  virtual std::string_view name() const = 0;
  // The key was accepted; start filling.
  virtual void start(World& world, AdsSystem& ads) = 0;
  // Fetch the next video (after a failure or once one was shown).
  virtual void load(World& world, AdsSystem& ads) = 0;
  virtual bool is_loaded() const = 0;
  // Show the loaded video; false (the system reports show-failed) when none is loaded.
  virtual bool show(World& world, AdsSystem& ads) = 0;
  virtual bool is_showing() const = 0;
  // Once a frame on the main thread, with the frame's unscaled time.
  virtual void update(World& world, AdsSystem& ads, float dt_s) {}
};

class AdsSystem : public WorldSystem {
 public:
  explicit AdsSystem(World& world);
  ~AdsSystem() override;
  // The system of a world, added on first use (with the house video as its provider).
  static AdsSystem& of(World& world);

  // ---- setup by the app (before the first initialise) ----
  void set_provider(std::unique_ptr<RewardedVideoProvider> provider);
  RewardedVideoProvider* provider() { return provider_.get(); }
  // The game's application key: the build's, or the command line's. A key of the wrong
  // form is refused here at once, with a log line; initialising with it fails to load.
  void set_app_key(std::string key);
  const std::string& app_key() const { return app_key_; }
  float refused_retry_s = 5.0f;

  // ---- what the game calls ----
  void disable_location_permission_check() { location_check_ = false; }
  bool location_permission_check() const { return location_check_; }
  void mute_videos_if_call_muted(bool on) { mute_with_call_audio_ = on; }
  bool mutes_videos_with_call_audio() const { return mute_with_call_audio_; }
  // The receiver: a component that also derives from RewardedVideoCallbacks. Held by a
  // handle, so a receiver that is gone simply hears nothing.
  void set_rewarded_video_callbacks(Component& receiver);
  void initialize(const std::string& app_key, int ad_types);
  bool initialized() const { return initialized_; }
  bool is_loaded(int ad_types) const;
  // Shows the loaded video; show-failed when none is loaded.
  void show(int ad_types);
  bool is_showing() const;
  // Fetch again (providers load by themselves after start and after a show).
  void load(int ad_types);

  // ---- for providers: any thread ----
  void post(AdEvent e, bool finished = false);

  // The events delivered so far, oldest first (tests and the automation log read it).
  const std::vector<AdEvent>& delivered() const { return delivered_; }

  void frame_begin(World& world) override;

 private:
  struct Posted {
    AdEvent event;
    bool finished;
  };
  World& world_;
  std::unique_ptr<RewardedVideoProvider> provider_;
  std::string app_key_;
  bool location_check_ = true;
  bool mute_with_call_audio_ = false;
  bool initialized_ = false;
  double refused_at_ = -1;  // unscaled time a refused key's failure is due (-1: never refused)
  bool refusal_pending_ = false;
  bool refusal_logged_ = false;
  Ref<Component> receiver_;
  std::mutex mutex_;
  std::vector<Posted> posted_;
  std::vector<AdEvent> delivered_;
};

}  // namespace hw::engine::ads

namespace hw::engine {
template <>
struct SystemSlotOf<ads::AdsSystem> {
  static constexpr SystemSlot value = SystemSlot::Ads;
};
}  // namespace hw::engine
