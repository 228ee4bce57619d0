#pragma once
// What a collision notice carries: the other side and where they touch.
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // pointing from the other collider towards this one
  float separation = 0;  // negative while penetrating
};

struct Collision {
  Collider* collider = nullptr;       // the other collider
  Rigidbody* rigidbody = nullptr;     // the other side's body, if any
  GameObject* game_object = nullptr;  // the other collider's object
  Vec3 relative_velocity{0, 0, 0};    // other minus this, at the first contact
  Vec3 impulse{0, 0, 0};              // total normal impulse of the step
  std::vector<ContactPoint> contacts;
};

}  // namespace hw::engine
