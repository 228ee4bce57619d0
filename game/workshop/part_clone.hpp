#pragma once
// Copies of part objects for the shop: a bought part and the shop preview are copies of
// a template. The copy repeats the hierarchy (names, tags, layers, active flags, local
// poses) and the components a part object is made of: CarPart (every field, the captured
// poses included), mesh filter, mesh renderer, colliders and sounds. A component kind not
// in that list is not copied; parts carry no others.
#include "engine/core/math.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game::workshop {

struct CloneOptions {
  // Leave out children that carry their own CarPart (sub-parts are not sold with a part).
  bool without_sub_parts = false;
  // The copy starts inactive, so that nothing of it runs before it is placed.
  bool inactive = false;
};

// A root copy named like the source plus "(Clone)", at the source's world pose.
::hw::engine::GameObject& clone_part_object(::hw::engine::GameObject& source, CloneOptions options = {});

}  // namespace hw::game::workshop
