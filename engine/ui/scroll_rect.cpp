#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::ui {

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
