#pragma once
// RewardedCoins: the shop's "watch a video" button. A video watched to the end pays
// `amount` coins through the balance's IncrementPoint2AfterAds (docs/economy.md); a video
// closed early pays nothing. `status` tells the player what happened.
#include "engine/ads/rewarded_video.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/graphic.hpp"
#include "game/shop/economy.hpp"

namespace hw::engine {
class MethodTable;
}

namespace hw::game {

class MoneyManager;

class RewardedCoins : public engine::Component, public engine::ads::RewardedVideoCallbacks {
 public:
  engine::Ref<MoneyManager> money;
  engine::Ref<engine::ui::Text> status;
  int amount = economy::kCoinsPerRewardedVideo;

  void WatchVideo();
  static void declare_methods(engine::MethodTable& t);

  void on_rewarded_video_loaded() override;
  void on_rewarded_video_failed_to_load() override;
  void on_rewarded_video_show_failed() override;
  void on_rewarded_video_closed(bool finished) override;
  void on_rewarded_video_finished() override;

 protected:
  void on_first_active() override;

 private:
  void say(const char* ru, const char* eng, const char* por, const char* ukr);
  void say_amount();
  bool waiting_ = false;  // pressed while none was loaded: show it once it is
};

}  // namespace hw::game
