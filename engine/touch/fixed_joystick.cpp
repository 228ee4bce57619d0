#include "engine/touch/fixed_joystick.hpp"

#include <algorithm>

#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/touch/pointer_tracking.hpp"
#include "engine/touch/touch_button.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/touch/virtual_input.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::touch {

void FixedJoystick::on_pointer_down(const PointerEvent& e) {
  if (pointer_id_) return;  // already held by another pointer
  pointer_id_ = e.pointer_id;
  follow(e.position);
}

void FixedJoystick::on_drag(const PointerEvent& e) {
  if (pointer_id_ && *pointer_id_ == e.pointer_id) follow(e.position);
}

void FixedJoystick::on_pointer_up(const PointerEvent& e) {
  if (pointer_id_ && *pointer_id_ == e.pointer_id) release();
}

void FixedJoystick::update() {
  if (!pointer_id_) return;
  auto pos = pointer_position(world().input(), *pointer_id_);
  if (!pos) {
    release();  // the finger left without an up notice (cancelled touch)
    return;
  }
  follow(*pos);
}

void FixedJoystick::on_disabled() { release(); }

void FixedJoystick::follow(Vec2 p) {
  auto* rt = game_object().get_component<ui::RectTransform>();
  if (!rt) {
    world().log().error(logcat::game, "FixedJoystick on '" + game_object().name() + "': no RectTransform");
    return;
  }
  Rect r = rt->rect();
  Vec2 radius = r.size() * 0.5f;
  if (radius.x <= 0.0f || radius.y <= 0.0f) return;
  Vec2 v = (p - r.center()) / radius;
  if (axis_options == AxisOptions::Horizontal) v.y = 0.0f;
  if (axis_options == AxisOptions::Vertical) v.x = 0.0f;
  float len = glm::length(v);
  if (len <= dead_zone) v = {0, 0};
  else if (len > 1.0f) v /= len;
  value_ = v;
  if (GameObject* h = handle.get())
    if (auto* hrt = h->get_component<ui::RectTransform>())
      hrt->anchored_position = v * radius * handle_range / ui::layout_scale(*h);
}

void FixedJoystick::release() {
  pointer_id_.reset();
  value_ = {0, 0};
  if (GameObject* h = handle.get())
    if (auto* hrt = h->get_component<ui::RectTransform>()) hrt->anchored_position = {0, 0};
}

}  // namespace hw::engine::touch
