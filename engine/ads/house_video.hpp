#pragma once
// The house video: the rewarded video that ships with the game. No network, no third party:
// a full-screen clip of the game's own drawn by the interface (the forest at night, the
// Weeper coming closer, the title), with a countdown. Watching it to the end is the reward;
// the close button ends it at any time, early without reward.
//
// Objects, for bindings and scripts: the canvas "HouseVideo" (above every screen), the
// countdown "HouseVideoCountdown", the bar "HouseVideoProgress", the close button
// "HouseVideoClose" and the link "HouseVideoInfo" (a click, as on any advert).
//
// Life of one video: loading (`load_s`) -> loaded; a loaded video that is not shown within
// `expire_s` expires and loads again; show -> shown, the countdown runs in unscaled time
// (a paused match does not stop it), at its end finished; close -> closed, then the next
// one loads.
#include <string>

#include "engine/ads/rewarded_video.hpp"
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
namespace ui {
class Text;
class Image;
}  // namespace ui
}  // namespace hw::engine

namespace hw::engine::ads {

struct HouseVideoSettings {
  float length_s = 15.0f;                    // the countdown
  float load_s = 0.5f;                       // a fetch, so a press right after a show waits a moment
  float expire_s = 3600.0f;                  // a loaded video older than this expires
  int sort_order = 1000;                     // above every screen of the game
  std::string reward_caption = "Reward in";  // followed by the seconds left
  std::string done_caption = "Reward earned";
  std::string close_caption = "Close";
  std::string info_caption = "Hushwood";
};

class HouseVideoProvider : public RewardedVideoProvider {
 public:
  explicit HouseVideoProvider(HouseVideoSettings settings = {}) : settings_(std::move(settings)) {}
  std::string_view name() const override { return "house video"; }
  void start(World& world, AdsSystem& ads) override;
  void load(World& world, AdsSystem& ads) override;
  bool is_loaded() const override { return state_ == State::Loaded; }
  bool show(World& world, AdsSystem& ads) override;
  bool is_showing() const override { return state_ == State::Showing; }
  void update(World& world, AdsSystem& ads, float dt_s) override;

  // The panel's buttons.
  void close(World& world, AdsSystem& ads);
  void click(AdsSystem& ads);

  const HouseVideoSettings& settings() const { return settings_; }
  float watched_s() const { return watched_s_; }

 private:
  enum class State { Idle, Loading, Loaded, Showing };
  void build_panel(World& world);
  void animate(float t);
  HouseVideoSettings settings_;
  State state_ = State::Idle;
  float timer_s_ = 0;
  float watched_s_ = 0;
  bool finished_ = false;
  Ref<GameObject> panel_;
  Ref<ui::Text> countdown_;
  Ref<ui::Image> progress_;
  Ref<ui::Text> tagline_;
  Ref<ui::Text> title_;
  Ref<GameObject> weeper_;
  Ref<GameObject> trees_;
};

// The panel's binding target: its buttons call these by name.
class HouseVideoPanel : public Component {
 public:
  void Close();
  void Click();
  static void declare_methods(MethodTable& t) {
    t.add("Close", &HouseVideoPanel::Close);
    t.add("Click", &HouseVideoPanel::Click);
  }
};

}  // namespace hw::engine::ads
