#include "engine/anim/animator.hpp"

#include <cmath>

#include "engine/anim/animation.hpp"
#include "engine/anim/event_bindings.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::anim {

namespace detail {

void remember(std::vector<std::string>& history, const std::string& name) {
  // A state replayed every frame (a button showing its look) must not grow without end.
  constexpr std::size_t kKept = 256;
  if (history.size() >= kKept) history.erase(history.begin(), history.begin() + kKept / 2);
  history.push_back(name);
}

namespace {
void fire_one(Component& owner, const AnimationEvent& ev) {
  GameObject& o = owner.game_object();
  std::vector<Ref<Component>> receivers;
  for (auto& c : o.components())
    if (c->is_active_and_enabled() && c->has_method(ev.method)) receivers.push_back(c->ref());
  if (receivers.empty()) {
    owner.world().log().error(logcat::anim, "Animation event '" + ev.method + "' on " + o.name() + " has no receiver");
    return;
  }
  for (auto& r : receivers)
    if (Component* c = r.get()) c->call_method(ev.method, ev.args);
}
}  // namespace

void fire_events(Component& owner, const AnimationClip& clip, float from_s, float to_s) {
  if (clip.events.empty() || to_s <= from_s) return;
  float len = clip.length_s > 0 ? clip.length_s : 0;
  if (!clip.loop || len <= 0) {
    for (const AnimationEvent& ev : clip.events)
      if (ev.time_s > from_s && ev.time_s <= to_s) fire_one(owner, ev);
    return;
  }
  // A looping clip: walk each lap the step covers (bounded, so a huge step cannot spin).
  double lap = std::floor(from_s / len);
  for (int guard = 0; guard < 64 && lap * len < to_s; ++guard, lap += 1) {
    for (const AnimationEvent& ev : clip.events) {
      double t = lap * len + ev.time_s;
      if (t > from_s && t <= to_s) fire_one(owner, ev);
    }
  }
}

}  // namespace detail

Animator::Param& Animator::param(std::string_view name, ParameterType type) {
  auto it = params_.find(std::string(name));
  if (it == params_.end()) it = params_.emplace(std::string(name), Param{type}).first;
  it->second.type = type;
  return it->second;
}

bool Animator::get_bool_raw(std::string_view name, ParameterType type) const {
  auto it = params_.find(std::string(name));
  return it != params_.end() && it->second.type == type && it->second.b;
}

void Animator::set_float(std::string_view name, float value) {
  Param& p = param(name, ParameterType::Float);
  p.f = value;
  p.velocity = 0;
}

void Animator::set_float(std::string_view name, float value, float damp_time_s, float delta_time_s) {
  Param& p = param(name, ParameterType::Float);
  p.f = smooth_damp(p.f, value, p.velocity, damp_time_s, delta_time_s);
}

float Animator::get_float(std::string_view name) const {
  auto it = params_.find(std::string(name));
  return it == params_.end() ? 0.0f : it->second.f;
}

void Animator::set_integer(std::string_view name, int value) { param(name, ParameterType::Int).i = value; }

int Animator::get_integer(std::string_view name) const {
  auto it = params_.find(std::string(name));
  return it == params_.end() ? 0 : it->second.i;
}

void Animator::set_bool(std::string_view name, bool value) { param(name, ParameterType::Bool).b = value; }
bool Animator::get_bool(std::string_view name) const { return get_bool_raw(name, ParameterType::Bool); }
void Animator::set_trigger(std::string_view name) { param(name, ParameterType::Trigger).b = true; }
void Animator::reset_trigger(std::string_view name) { param(name, ParameterType::Trigger).b = false; }

bool Animator::consume_trigger(std::string_view name) {
  auto it = params_.find(std::string(name));
  if (it == params_.end() || it->second.type != ParameterType::Trigger || !it->second.b) return false;
  it->second.b = false;
  return true;
}

void Animator::play(std::string_view state, float normalized_time) {
  ClipRef clip;
  if (controller) {
    for (auto& c : controller->states)
      if (c && c->name == state) clip = c;
    if (!clip) {
      world().log().error(logcat::anim,
                          "Animator on " + game_object().name() + ": no state '" + std::string(state) + "'");
      return;
    }
  } else {
    clip = make_clip(std::string(state), 1.0f);
  }
  state_ = std::string(state);
  clip_ = std::move(clip);
  time_s_ = normalized_time * clip_->length_s;
  just_started_ = true;
  detail::remember(history_, state_);
}

float Animator::normalized_time() const {
  if (!clip_ || clip_->length_s <= 0) return 0;
  return time_s_ / clip_->length_s;
}

// Events are bound by method name: checked once the object is built, so a name no
// component declares is refused, with the classes named, when the binding is made.
void Animator::on_created() {
  if (controller) check_event_bindings(*this, controller->states);
}

void Animator::on_first_active() {
  if (controller && !controller->default_state.empty() && state_.empty()) play(controller->default_state);
}

void Animator::follow_transitions() {
  if (!controller) return;
  for (const AnimatorTransition& t : controller->transitions) {
    if (t.to == state_ || (!t.from.empty() && t.from != state_)) continue;
    auto it = params_.find(t.parameter);
    if (it == params_.end()) continue;
    Param& p = it->second;
    bool holds = p.type == ParameterType::Trigger ? p.b : p.type == ParameterType::Bool && p.b == t.when;
    if (!holds) continue;
    if (p.type == ParameterType::Trigger) p.b = false;
    play(t.to);
    return;
  }
}

void Animator::update() {
  follow_transitions();
  if (!clip_) return;
  float dt = world().time().delta_time() * speed;
  if (dt <= 0 && !just_started_) return;
  float from = just_started_ ? time_s_ - 1e-6f : time_s_;
  float to = time_s_ + std::max(dt, 0.0f);
  if (!clip_->loop) to = std::min(to, std::max(clip_->length_s, time_s_));
  just_started_ = false;
  ClipRef keep = clip_;  // an event may play another state
  time_s_ = to;
  detail::apply_curves(*this, *keep, to, reported_);
  detail::fire_events(*this, *keep, from, to);
}

}  // namespace hw::engine::anim
