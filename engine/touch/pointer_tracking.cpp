#include "engine/touch/pointer_tracking.hpp"

#include "engine/input/input.hpp"

namespace hw::engine::touch {

std::optional<Vec2> pointer_position(const Input& input, int pointer_id) {
  if (pointer_id < 0) return input.mouse_position();
  const Touch* t = input.touch_by_finger(pointer_id);
  if (!t) return std::nullopt;
  return t->position;
}

}  // namespace hw::engine::touch
