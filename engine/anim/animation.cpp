#include "engine/anim/animation.hpp"

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/anim/event_bindings.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::anim {

bool Animation::play(std::string_view name) {
  for (auto& c : clips)
    if (c && c->name == name) {
      playing_ref_ = c;
      playing_ = c.get();
      time_s_ = 0;
      just_started_ = true;
      detail::remember(history_, c->name);
      return true;
    }
  if (clip && clip->name == name) {
    playing_ref_ = clip;
    playing_ = clip.get();
    time_s_ = 0;
    just_started_ = true;
    detail::remember(history_, clip->name);
    return true;
  }
  world().log().error(logcat::anim, "Animation on " + game_object().name() + ": no clip '" + std::string(name) + "'");
  return false;
}

bool Animation::play() {
  if (!clip) {
    world().log().error(logcat::anim, "Animation on " + game_object().name() + ": no default clip");
    return false;
  }
  return play(clip->name);
}

void Animation::stop() {
  playing_ = nullptr;
  playing_ref_.reset();
  time_s_ = 0;
}

// Events are bound by method name: see Animator::on_created.
void Animation::on_created() {
  std::vector<ClipRef> all = clips;
  if (clip) all.push_back(clip);
  check_event_bindings(*this, all);
}

void Animation::on_first_active() {
  if (play_automatically && clip) play(clip->name);
}

void Animation::update() {
  if (!playing_) return;
  ClipRef keep = playing_ref_;
  float dt = world().time().delta_time() * speed;
  float from = just_started_ ? time_s_ - 1e-6f : time_s_;
  float to = time_s_ + std::max(dt, 0.0f);
  bool ends = !keep->loop && to >= keep->length_s;
  if (ends) to = keep->length_s;
  just_started_ = false;
  time_s_ = to;
  detail::apply_curves(*this, *keep, to, reported_);
  detail::fire_events(*this, *keep, from, to);
  if (ends && playing_ == keep.get() && time_s_ >= keep->length_s) stop();
}

}  // namespace hw::engine::anim
