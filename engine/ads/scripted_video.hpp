#pragma once
// A rewarded-video provider for tests: each load takes the next scripted outcome (a fill,
// no fill, a fill that fails when shown, a fill that expires), and a shown video waits
// until the test finishes or closes it. Events go through the system's queue like any
// provider's, so they arrive at the start of the next frame.
#include <deque>

#include "engine/ads/rewarded_video.hpp"

namespace hw::engine::ads {

enum class Fill { Video, NoFill, ShowFails, Expires };

class ScriptedVideoProvider : public RewardedVideoProvider {
 public:
  // Outcomes of the coming loads, in order; once they run out every load fills.
  std::deque<Fill> script;
  int loads = 0;   // loads asked for so far
  int starts = 0;  // accepted initialisations

  std::string_view name() const override { return "scripted video"; }
  void start(World& world, AdsSystem& ads) override;
  void load(World& world, AdsSystem& ads) override;
  bool is_loaded() const override { return loaded_; }
  bool show(World& world, AdsSystem& ads) override;
  bool is_showing() const override { return showing_; }

  // The viewer: a click on the advert, the video running to its end, the close button.
  void click(AdsSystem& ads);
  void finish(AdsSystem& ads);
  void close(World& world, AdsSystem& ads);

 private:
  bool loaded_ = false;
  bool showing_ = false;
  bool finished_ = false;
  Fill current_ = Fill::Video;
};

}  // namespace hw::engine::ads
