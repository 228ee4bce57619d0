/*
 * Holds the collider a cast struck and where; a hit tests true only while that reference does, so
 * a default one is false.
 */
#pragma once
// The result of a cast.
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct RaycastHit {
  Ref<Collider> collider;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0;

  GameObject* game_object() const;
  Transform* transform() const;
  Rigidbody* rigidbody() const;
  explicit operator bool() const { return static_cast<bool>(collider); }
};

}  // namespace hw::engine
