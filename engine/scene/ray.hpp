#pragma once
// A half-line in world space: what cameras make from screen points and what the physics
// casts take.
#include "engine/core/math.hpp"

namespace hw::engine {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length when made by the engine

  Vec3 point_at(float distance) const { return origin + direction * distance; }
};

}  // namespace hw::engine
