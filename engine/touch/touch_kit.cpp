// The touch-controls kit: joystick, touch field, virtual input.
#include <algorithm>

#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/pointer_tracking.hpp"
#include "engine/touch/touch_button.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/touch/virtual_input.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::touch {

// A negative id reads the mouse and so always gives a position, while a finger id gives nothing
// once its touch is gone. Both update() methods below use that empty result to let go of a lost
// pointer.
std::optional<Vec2> pointer_position(const Input& input, int pointer_id) {
  if (pointer_id < 0) return input.mouse_position();
  const Touch* t = input.touch_by_finger(pointer_id);
  if (!t) return std::nullopt;
  return t->position;
}

// ---- joystick --------------------------------------------------------------------------

void FixedJoystick::on_pointer_down(const PointerEvent& e) {
  if (pointer_id_) return;  // already held by another pointer
  pointer_id_ = e.pointer_id;
  // The value is set on the press itself, without waiting for the next update().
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

// ---- touch field -----------------------------------------------------------------------

void TouchField::on_pointer_down(const PointerEvent& e) {
  if (pointer_id_) return;
  pointer_id_ = e.pointer_id;
  // The first update() measures from the press point, not from where an earlier pointer left off.
  last_ = e.position;
}

void TouchField::on_pointer_up(const PointerEvent& e) {
  if (pointer_id_ && *pointer_id_ == e.pointer_id) {
    pointer_id_.reset();
    TouchDist = {0, 0};
  }
}

void TouchField::update() {
  if (!pointer_id_) {
    TouchDist = {0, 0};
    return;
  }
  auto pos = pointer_position(world().input(), *pointer_id_);
  if (!pos) {
    pointer_id_.reset();
    TouchDist = {0, 0};
    return;
  }
  // A move from (10, 10) to (13, 8) gives (3, -2); moving last_ along makes a resting pointer read
  // 0 on the next frame.
  TouchDist = *pos - last_;
  last_ = *pos;
}

void TouchField::on_disabled() {
  pointer_id_.reset();
  TouchDist = {0, 0};
}

// ---- touch button ----------------------------------------------------------------------

void TouchButton::on_pointer_down(const PointerEvent& e) {
  if (pointer_id_) return;
  pointer_id_ = e.pointer_id;
  VirtualInput::of(world()).set_button(button_name, true);
}

void TouchButton::on_pointer_up(const PointerEvent& e) {
  if (!pointer_id_ || *pointer_id_ != e.pointer_id) return;
  pointer_id_.reset();
  VirtualInput::of(world()).set_button(button_name, false);
}

void TouchButton::on_disabled() {
  if (!pointer_id_) return;
  pointer_id_.reset();
  VirtualInput::of(world()).set_button(button_name, false);
}

// ---- virtual input ---------------------------------------------------------------------

VirtualInput& VirtualInput::of(World& world) {
  auto& v = world.shared<VirtualInput>();
  // The constructor allows a null world, and the setters dereference world_, so it is filled in on
  // each lookup.
  v.world_ = &world;
  return v;
}

void VirtualInput::set_axis(std::string_view name, float value) {
  world_->input().set_virtual_axis(name, value);
  if (!axes_.contains(name)) axes_.emplace(name);
}

void VirtualInput::set_button(std::string_view name, bool down) { world_->input().set_virtual_button(name, down); }

float VirtualInput::axis(std::string_view name) const { return world_->input().axis(name); }

bool VirtualInput::axis_exists(std::string_view name) const { return axes_.contains(name); }

void VirtualInput::release_axis(std::string_view name) {
  world_->input().clear_virtual_axis(name);
  if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
}

// Clears just the names recorded by set_axis(); buttons are not recorded in axes_ and keep their
// state.
void VirtualInput::release_all() {
  for (const auto& n : axes_) world_->input().clear_virtual_axis(n);
  axes_.clear();
}

}  // namespace hw::engine::touch
