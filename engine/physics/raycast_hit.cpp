#include "engine/physics/raycast_hit.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"

namespace hw::engine {

GameObject* RaycastHit::game_object() const {
  Collider* c = collider.get();
  return c ? &c->game_object() : nullptr;
}

Transform* RaycastHit::transform() const {
  Collider* c = collider.get();
  return c ? &c->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.get();
  return c ? c->attached_rigidbody() : nullptr;
}

}  // namespace hw::engine
