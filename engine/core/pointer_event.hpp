#pragma once
// What a pointer notice carries, for colliders under the pointer and interface elements.
#include "engine/core/math.hpp"

namespace hw::engine {

struct PointerEvent {
  int pointer_id = -1;  // finger id, or -1 for the mouse
  int button = 0;       // 0 primary, 1 secondary, 2 middle
  Vec2 position{0, 0};  // screen pixels, origin bottom-left
  Vec2 delta{0, 0};     // since the last notice of this pointer
  Vec2 press_position{0, 0};
  int click_count = 0;
};

}  // namespace hw::engine
