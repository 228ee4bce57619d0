#pragma once
// Animation: the legacy player. A list of clips by name; play() starts one (stopping the
// others), it advances by frame time times speed, fires its events, and stops at its end
// unless it loops. play_automatically starts the default clip when the object starts.
// While a clip plays its curves set what they animate; the last frame stays after it ends.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/component.hpp"

namespace hw::engine::anim {

class Animation : public Component {
 public:
  std::vector<ClipRef> clips;
  ClipRef clip;  // the default clip
  bool play_automatically = true;
  float speed = 1.0f;

  // Returns false (and logs) when no clip has that name.
  bool play(std::string_view name);
  bool play();  // the default clip
  void stop();
  bool is_playing() const { return playing_ != nullptr; }
  bool is_playing(std::string_view name) const { return playing_ && playing_->name == name; }
  const std::vector<std::string>& played() const { return history_; }
  float time_s() const { return time_s_; }

 protected:
  void on_created() override;
  void on_first_active() override;
  void update() override;

 private:
  const AnimationClip* playing_ = nullptr;
  ClipRef playing_ref_;
  float time_s_ = 0;
  bool just_started_ = false;
  std::vector<std::string> history_;
  std::vector<std::string> reported_;
};

}  // namespace hw::engine::anim
