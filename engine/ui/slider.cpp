#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::ui {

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

}  // namespace hw::engine::ui
