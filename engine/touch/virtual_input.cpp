#include "engine/touch/virtual_input.hpp"

#include <algorithm>

#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/pointer_tracking.hpp"
#include "engine/touch/touch_button.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::touch {

VirtualInput& VirtualInput::of(World& world) {
  auto& v = world.shared<VirtualInput>();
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

void VirtualInput::release_all() {
  for (const auto& n : axes_) world_->input().clear_virtual_axis(n);
  axes_.clear();
}

}  // namespace hw::engine::touch
