#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.hpp"
#include "engine/anim/event_bindings.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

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

// ---- applying a clip's curves ----

namespace detail {

namespace {

const char* property_name(CurveProperty p) {
  switch (p) {
    case CurveProperty::GroupAlpha: return "canvas group alpha";
    case CurveProperty::GroupInteractable: return "canvas group interactable";
    case CurveProperty::GroupBlocksRaycasts: return "canvas group blocks raycasts";
    case CurveProperty::Active: return "active flag";
    case CurveProperty::LocalPosition: return "position";
    case CurveProperty::LocalScale: return "scale";
    case CurveProperty::AnchoredPosition: return "anchored position";
    case CurveProperty::Color: return "colour";
  }
  return "property";
}

// False when the object lacks what the property needs.
bool apply_one(GameObject& o, const AnimationCurve& c, const Vec4& v) {
  switch (c.property) {
    case CurveProperty::GroupAlpha:
    case CurveProperty::GroupInteractable:
    case CurveProperty::GroupBlocksRaycasts: {
      auto* g = o.get_component<ui::CanvasGroup>();
      if (!g) return false;
      if (c.property == CurveProperty::GroupAlpha) g->alpha = std::clamp(v.x, 0.0f, 1.0f);
      else if (c.property == CurveProperty::GroupInteractable) g->interactable = v.x >= 0.5f;
      else g->blocks_raycasts = v.x >= 0.5f;
      return true;
    }
    case CurveProperty::Active: {
      bool on = v.x >= 0.5f;
      if (o.active_self() != on) o.set_active(on);
      return true;
    }
    case CurveProperty::LocalPosition: o.transform().set_local_position(Vec3(v)); return true;
    case CurveProperty::LocalScale: o.transform().set_local_scale(Vec3(v)); return true;
    case CurveProperty::AnchoredPosition: {
      auto* rt = o.get_component<ui::RectTransform>();
      if (!rt) return false;
      rt->anchored_position = Vec2(v);
      return true;
    }
    case CurveProperty::Color: {
      auto graphics = o.get_components<ui::Graphic>();
      if (graphics.empty()) return false;
      for (ui::Graphic* g : graphics) g->color = Color(v.x, v.y, v.z, v.w);
      return true;
    }
  }
  return false;
}

}  // namespace

void apply_curves(Component& owner, const AnimationClip& clip, float time_s, std::vector<std::string>& reported) {
  if (clip.curves.empty()) return;
  float t = time_s;
  if (clip.loop && clip.length_s > 0) {
    t = std::fmod(time_s, clip.length_s);
    if (t < 0) t += clip.length_s;
    // The end of a lap shows the last frame, not the first of the next.
    if (t == 0 && time_s > 0) t = clip.length_s;
  } else {
    t = std::clamp(time_s, 0.0f, clip.length_s);
  }
  // Reference what the curves touch first: a curve that switches an object off must not
  // stop the others of the same frame.
  Ref<Component> self = owner.ref();
  GameObject& root = owner.game_object();
  for (const AnimationCurve& c : clip.curves) {
    if (!self.get()) return;
    GameObject* target = &root;
    if (!c.path.empty()) {
      Transform* tr = root.transform().find(c.path);
      target = tr ? &tr->game_object() : nullptr;
    }
    if (target && apply_one(*target, c, c.evaluate(t))) continue;
    std::string what = clip.name + "|" + c.path + "|" + property_name(c.property);
    if (std::find(reported.begin(), reported.end(), what) != reported.end()) continue;
    reported.push_back(what);
    owner.world().log().error(logcat::anim, "Animation clip '" + clip.name + "' on " + root.name() + ": " +
                                                (target ? "'" + target->name() + "' has no " + property_name(c.property)
                                                        : "no object at '" + c.path + "'"));
  }
}

}  // namespace detail

}  // namespace hw::engine::anim
