#include "engine/touch/touch_button.hpp"

#include <algorithm>

#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/pointer_tracking.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/touch/virtual_input.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::touch {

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

}  // namespace hw::engine::touch
