// Animation curves: evaluation, the clip builder, and applying a clip's curves to the
// object an animation component sits on.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/anim/clip_builder.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::anim {

Vec4 AnimationCurve::evaluate(float t) const {
  if (keys.empty()) return Vec4(0);
  if (!(t > keys.front().time_s)) return keys.front().value;  // NaN holds the first key too
  if (t >= keys.back().time_s) return keys.back().value;
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time_s; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  Interpolation mode = is_switch(property) ? Interpolation::Step : interpolation;
  if (mode == Interpolation::Step) return a.value;
  float span = b.time_s - a.time_s;
  float f = span > 0 ? (t - a.time_s) / span : 1.0f;
  if (mode == Interpolation::Smooth) f = f * f * (3.0f - 2.0f * f);
  return a.value + (b.value - a.value) * f;
}

// ---- builder ---------------------------------------------------------------------------

ClipBuilder::ClipBuilder(std::string name, float length_s) {
  clip_.name = std::move(name);
  clip_.length_s = length_s > 0 ? length_s : 0.0f;
}

ClipBuilder& ClipBuilder::loop(bool on) {
  clip_.loop = on;
  return *this;
}

ClipBuilder& ClipBuilder::interpolation(Interpolation i) {
  interpolation_ = i;
  return *this;
}

ClipBuilder& ClipBuilder::add(CurveProperty p, std::string path, std::vector<Keyframe> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time_s < b.time_s; });
  clip_.curves.push_back(AnimationCurve{std::move(path), p, interpolation_, std::move(keys)});
  return *this;
}

namespace {
template <class T, class F>
std::vector<Keyframe> keyframes(const std::vector<Key<T>>& keys, F to_vec4) {
  std::vector<Keyframe> out;
  out.reserve(keys.size());
  for (const Key<T>& k : keys) out.push_back({k.time_s, to_vec4(k.value)});
  return out;
}
Vec4 of_float(float v) { return Vec4(v, 0, 0, 0); }
Vec4 of_bool(bool v) { return Vec4(v ? 1.0f : 0.0f, 0, 0, 0); }
Vec4 of_vec3(const Vec3& v) { return Vec4(v, 0); }
Vec4 of_vec2(const Vec2& v) { return Vec4(v, 0, 0); }
Vec4 of_color(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }
}  // namespace

ClipBuilder& ClipBuilder::group_alpha(std::vector<Key<float>> k, std::string path) {
  return add(CurveProperty::GroupAlpha, std::move(path), keyframes(k, of_float));
}
ClipBuilder& ClipBuilder::interactable(std::vector<Key<bool>> k, std::string path) {
  return add(CurveProperty::GroupInteractable, std::move(path), keyframes(k, of_bool));
}
ClipBuilder& ClipBuilder::blocks_raycasts(std::vector<Key<bool>> k, std::string path) {
  return add(CurveProperty::GroupBlocksRaycasts, std::move(path), keyframes(k, of_bool));
}
ClipBuilder& ClipBuilder::active(std::vector<Key<bool>> k, std::string path) {
  return add(CurveProperty::Active, std::move(path), keyframes(k, of_bool));
}
ClipBuilder& ClipBuilder::position(std::vector<Key<Vec3>> k, std::string path) {
  return add(CurveProperty::LocalPosition, std::move(path), keyframes(k, of_vec3));
}
ClipBuilder& ClipBuilder::scale(std::vector<Key<Vec3>> k, std::string path) {
  return add(CurveProperty::LocalScale, std::move(path), keyframes(k, of_vec3));
}
ClipBuilder& ClipBuilder::anchored_position(std::vector<Key<Vec2>> k, std::string path) {
  return add(CurveProperty::AnchoredPosition, std::move(path), keyframes(k, of_vec2));
}
ClipBuilder& ClipBuilder::color(std::vector<Key<Color>> k, std::string path) {
  return add(CurveProperty::Color, std::move(path), keyframes(k, of_color));
}

ClipBuilder& ClipBuilder::event(float time_s, std::string method, CallArgs args) {
  clip_.events.push_back({time_s, std::move(method), std::move(args)});
  return *this;
}

ClipRef ClipBuilder::build() const { return std::make_shared<const AnimationClip>(clip_); }

ClipRef make_fade(std::string name, float from_alpha, float to_alpha, float seconds, std::string path) {
  ClipBuilder b(std::move(name), seconds);
  b.group_alpha({{0, from_alpha}, {seconds, to_alpha}}, path);
  if (to_alpha <= 0.0f)
    b.blocks_raycasts({{0, true}, {seconds, false}}, path).interactable({{0, true}, {seconds, false}}, path);
  else b.blocks_raycasts({{0, true}}, path).interactable({{0, true}}, path);
  return b.build();
}

// ---- applying --------------------------------------------------------------------------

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
