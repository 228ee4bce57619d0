#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/bound_event.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"

namespace hw::engine::ui {

// ---- bound events ----

void detail::log_missing_target(Logger* log, const MethodBinding& b, std::string_view owner) {
  if (!log) return;
  log->error(logcat::ui, std::string(owner) + ": the target of '" + b.method + "' is missing");
}

// ---- rect transform ----

Rect RectTransform::parent_rect() const {
  const GameObject& self = game_object();
  const World& w = self.world();
  Rect screen{0, 0, static_cast<float>(const_cast<World&>(w).app().screen_width),
              static_cast<float>(const_cast<World&>(w).app().screen_height)};
  if (self.get_component<Canvas>()) return screen;  // a canvas covers the screen
  for (GameObject* p = self.parent(); p; p = p->parent())
    if (auto* rt = p->get_component<RectTransform>()) return rt->rect();
  return screen;
}

Rect RectTransform::rect() const {
  if (game_object().get_component<Canvas>() && !game_object().parent()) return parent_rect();
  Rect pr = parent_rect();
  // Sizes and offsets are reference pixels; anchors are fractions and need no scaling.
  Vec2 s = layout_scale(game_object());
  Vec2 own{game_object().transform().local_scale()};
  Vec2 a_min = pr.min() + anchor_min * pr.size();
  Vec2 a_max = pr.min() + anchor_max * pr.size();
  Vec2 size = ((a_max - a_min) + size_delta * s) * own;
  Vec2 pivot_pos = a_min + (a_max - a_min) * pivot + anchored_position * s;
  Vec2 mn = pivot_pos - size * pivot;
  return {mn.x, mn.y, size.x, size.y};
}

Vec2 RectTransform::world_position() const {
  Rect r = rect();
  return r.min() + r.size() * pivot;
}

void RectTransform::set_world_position(Vec2 p) {
  anchored_position += (p - world_position()) / layout_scale(game_object());
}

void RectTransform::set_fixed(Vec2 anchor, Vec2 size, Vec2 position) {
  anchor_min = anchor_max = anchor;
  size_delta = size;
  anchored_position = position;
}

void RectTransform::set_stretch(float inset) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  pivot = {0.5f, 0.5f};
  anchored_position = {0, 0};
  size_delta = {2 * inset, 2 * inset};
}

// ---- canvas and groups ----

float CanvasScaler::scale_for(Vec2 screen) const {
  float s = 1.0f;
  if (ui_scale_mode == ScaleMode::ConstantPixelSize) {
    s = scale_factor;
  } else if (reference_resolution.x > 0 && reference_resolution.y > 0 && screen.x > 0 && screen.y > 0) {
    float rw = screen.x / reference_resolution.x, rh = screen.y / reference_resolution.y;
    switch (screen_match_mode) {
      case ScreenMatchMode::Expand: s = std::min(rw, rh); break;
      case ScreenMatchMode::Shrink: s = std::max(rw, rh); break;
      case ScreenMatchMode::MatchWidthOrHeight: {
        float m = clamp01(match_width_or_height);
        s = std::exp2(std::log2(rw) * (1.0f - m) + std::log2(rh) * m);
        break;
      }
    }
  }
  return std::isfinite(s) && s > 1e-3f ? s : 1.0f;
}

float canvas_scale(const GameObject& object) {
  const GameObject* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->get_component<Canvas>()) root = o;
  if (!root) return 1.0f;
  auto* scaler = root->get_component<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1.0f;
  World& w = root->world();
  return scaler->scale_for({static_cast<float>(w.app().screen_width), static_cast<float>(w.app().screen_height)});
}

Vec2 layout_scale(const GameObject& object) {
  Vec2 s{canvas_scale(object)};
  if (object.get_component<Canvas>()) return s;
  for (const GameObject* o = object.parent(); o; o = o->parent()) {
    if (o->get_component<Canvas>()) break;  // a canvas lays out against the screen
    s *= Vec2(o->transform().local_scale());
  }
  return s;
}

Vec2 ui_scale(const GameObject& object) { return layout_scale(object) * Vec2(object.transform().local_scale()); }

void Canvas::on_created() { EventSystem::ensure(world()); }

GroupState group_state(const GameObject& object) {
  GroupState s;
  for (const GameObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (CanvasGroup* g : o->get_components<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocks_raycasts = s.blocks_raycasts && g->blocks_raycasts;
      stop = stop || g->ignore_parent_groups;
    }
    if (stop) break;
  }
  return s;
}

Canvas* canvas_of(const GameObject& object) {
  Canvas* found = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* c = o->get_component<Canvas>()) found = c;
  return found && found->is_active_and_enabled() ? found : nullptr;
}

// ---- text ----

std::string Text::visible_text() const {
  if (kind == TextKind::Plain) return text_;
  std::string out;
  out.reserve(text_.size());
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '<') {
      auto close = text_.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out += text_[i];
  }
  return out;
}

// ---- selectables ----

bool Selectable::is_interactable() const {
  return interactable && is_active_and_enabled() && group_state(game_object()).interactable;
}

void Button::press() {
  if (!is_interactable()) return;
  ++clicks_;
  on_click.set_log(&world().log());
  on_click.invoke("Button '" + game_object().name() + "'");
}

void Button::on_pointer_click(const PointerEvent& e) {
  if (e.button == 0) press();
}

float Slider::fit(float v) const {
  float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  if (std::isnan(v)) v = lo;
  v = v < lo ? lo : (v > hi ? hi : v);
  if (whole_numbers) v = std::round(v);
  return v;
}

void Slider::set_value(float v) {
  float f = fit(v);
  if (f == value_) return;
  value_ = f;
  on_value_changed.set_log(&world().log());
  on_value_changed.invoke("Slider '" + game_object().name() + "'", value_);
}

void Slider::set_value_without_notify(float v) { value_ = fit(v); }

float Slider::normalized_value() const {
  if (max_value == min_value) return 0.0f;
  return (value_ - min_value) / (max_value - min_value);
}

void Slider::set_normalized_value(float t) { set_value(min_value + (max_value - min_value) * clamp01(t)); }

void Slider::set_from_pointer(Vec2 screen) {
  if (!is_interactable()) return;
  auto* rt = game_object().get_component<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  if (r.width <= 0) return;
  set_normalized_value((screen.x - r.x) / r.width);
}

void Slider::on_pointer_down(const PointerEvent& e) { set_from_pointer(e.position); }
void Slider::on_drag(const PointerEvent& e) { set_from_pointer(e.position); }

// ---- input field ----

namespace {
std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

void InputField::set_text_without_notify(std::string_view t) { text_.assign(t.data(), t.size()); }

void InputField::set_text(std::string_view t) {
  if (t == text_) return;
  text_.assign(t.data(), t.size());
  on_value_changed.set_log(&world().log());
  on_value_changed.invoke("InputField '" + game_object().name() + "'", text_);
}

void InputField::focus() {
  if (!is_interactable() || focused_) return;
  focused_ = true;
  EventSystem::ensure(world()).set_focused_field(this);
}

void InputField::unfocus() {
  if (!focused_) return;
  focused_ = false;
  if (auto* es = EventSystem::of(world()); es && es->focused_field() == this) es->set_focused_field(nullptr);
  on_end_edit.set_log(&world().log());
  on_end_edit.invoke("InputField '" + game_object().name() + "'", text_);
}

void InputField::type(std::string_view chars) {
  if (!focused_ || !is_interactable()) return;
  std::string next = text_;
  for (std::size_t i = 0; i < chars.size();) {
    unsigned char c = static_cast<unsigned char>(chars[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > chars.size()) break;  // a cut-off sequence is dropped
    if (c < 0x20 || c == 0x7F) {        // control characters are not text
      i += len;
      continue;
    }
    if (character_limit > 0 && utf8_length(next) >= static_cast<std::size_t>(character_limit)) break;
    next.append(chars.substr(i, len));
    i += len;
  }
  set_text(next);
}

void InputField::backspace() {
  if (!focused_ || !is_interactable() || text_.empty()) return;
  std::string next = text_;
  std::size_t i = next.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
  next.erase(i);
  set_text(next);
}

void InputField::on_pointer_click(const PointerEvent&) { focus(); }

void InputField::on_disabled() { unfocus(); }

// ---- scroll rect ----

Rect ScrollRect::view_rect() const {
  if (RectTransform* v = viewport.get()) return v->rect();
  if (auto* rt = game_object().get_component<RectTransform>()) return rt->rect();
  return {};
}

void ScrollRect::clamp_content() {
  RectTransform* c = content.get();
  if (!c) return;
  Rect view = view_rect();
  Rect r = c->rect();
  Vec2 fix{0, 0};
  // Content larger than the view may not leave a gap; smaller content stays at the top left.
  auto axis = [](float view_min, float view_max, float c_min, float c_max, bool top) -> float {
    if (c_max - c_min <= view_max - view_min) return top ? view_max - c_max : view_min - c_min;
    if (c_min > view_min) return view_min - c_min;
    if (c_max < view_max) return view_max - c_max;
    return 0.0f;
  };
  fix.x = axis(view.x, view.x_max(), r.x, r.x_max(), false);
  fix.y = axis(view.y, view.y_max(), r.y, r.y_max(), true);
  c->anchored_position += fix / layout_scale(c->game_object());
}

void ScrollRect::scroll_by(Vec2 d) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  c->anchored_position += d / layout_scale(c->game_object());
  clamp_content();
}

void ScrollRect::on_wheel(float notches) { scroll_by({0, -notches * scroll_sensitivity_px}); }

void ScrollRect::on_drag(const PointerEvent& e) { scroll_by(e.delta); }

Vec2 ScrollRect::normalized_position() const {
  RectTransform* c = content.get();
  if (!c) return {0, 0};
  Rect view = view_rect(), r = c->rect();
  auto axis = [](float v_min, float v_len, float c_min, float c_len) {
    float travel = c_len - v_len;
    return travel <= 0 ? 0.0f : clamp01((v_min - c_min) / travel);
  };
  return {axis(view.x, view.width, r.x, r.width), axis(view.y, view.height, r.y, r.height)};
}

void ScrollRect::set_normalized_position(Vec2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  Rect view = view_rect(), r = c->rect();
  float tx = view.x - clamp01(p.x) * std::max(0.0f, r.width - view.width);
  float ty = view.y - clamp01(p.y) * std::max(0.0f, r.height - view.height);
  c->anchored_position += Vec2{tx - r.x, ty - r.y} / layout_scale(c->game_object());
  clamp_content();
}

}  // namespace hw::engine::ui
