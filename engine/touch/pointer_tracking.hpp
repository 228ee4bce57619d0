#pragma once
// Where a pointer is now, by the id the interface event system gives it: a finger id
// (0 and up) reads that finger's touch, a negative id reads the mouse.
#include <optional>

#include "engine/core/math.hpp"

namespace hw::engine {
class Input;
}

namespace hw::engine::touch {

// Nothing when the finger is no longer on the screen.
std::optional<Vec2> pointer_position(const Input& input, int pointer_id);

}  // namespace hw::engine::touch
