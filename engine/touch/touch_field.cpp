#include "engine/touch/touch_field.hpp"

#include <algorithm>

#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/pointer_tracking.hpp"
#include "engine/touch/touch_button.hpp"
#include "engine/touch/virtual_input.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::touch {

void TouchField::on_pointer_down(const PointerEvent& e) {
  if (pointer_id_) return;
  pointer_id_ = e.pointer_id;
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
  TouchDist = *pos - last_;
  last_ = *pos;
}

void TouchField::on_disabled() {
  pointer_id_.reset();
  TouchDist = {0, 0};
}

}  // namespace hw::engine::touch
