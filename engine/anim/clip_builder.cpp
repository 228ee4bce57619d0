#include "engine/anim/clip_builder.hpp"

#include <algorithm>
#include <cmath>

namespace hw::engine::anim {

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

}  // namespace hw::engine::anim
