#include "engine/ads/scripted_video.hpp"

namespace hw::engine::ads {

void ScriptedVideoProvider::start(World& world, AdsSystem& ads) {
  ++starts;
  load(world, ads);
}

void ScriptedVideoProvider::load(World&, AdsSystem& ads) {
  if (showing_) return;
  ++loads;
  current_ = Fill::Video;
  if (!script.empty()) {
    current_ = script.front();
    script.pop_front();
  }
  loaded_ = current_ != Fill::NoFill;
  if (current_ == Fill::NoFill) {
    ads.post(AdEvent::FailedToLoad);
    return;
  }
  ads.post(AdEvent::Loaded);
  if (current_ == Fill::Expires) {
    loaded_ = false;
    ads.post(AdEvent::Expired);
  }
}

bool ScriptedVideoProvider::show(World&, AdsSystem& ads) {
  if (!loaded_) return false;
  loaded_ = false;
  if (current_ == Fill::ShowFails) return false;
  showing_ = true;
  finished_ = false;
  ads.post(AdEvent::Shown);
  return true;
}

void ScriptedVideoProvider::click(AdsSystem& ads) {
  if (showing_) ads.post(AdEvent::Clicked);
}

void ScriptedVideoProvider::finish(AdsSystem& ads) {
  if (!showing_ || finished_) return;
  finished_ = true;
  ads.post(AdEvent::Finished);
}

void ScriptedVideoProvider::close(World& world, AdsSystem& ads) {
  if (!showing_) return;
  showing_ = false;
  ads.post(AdEvent::Closed, finished_);
  load(world, ads);
}

}  // namespace hw::engine::ads
