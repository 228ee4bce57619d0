#include "engine/physics/collider.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hw::engine {

void Collider::on_enabled() { PhysicsWorld::of(world()).register_collider(*this); }

void Collider::on_disabled() {
  if (auto* p = world().system<PhysicsWorld>()) p->unregister_collider(*this);
}

void Collider::set_trigger(bool on) {
  if (trigger_ == on) return;
  trigger_ = on;
  // The trigger flag decides whether the shape joins a body's compound or stands alone, and which
  // collision group it gets, so the collider has to be placed anew.
  refresh();
}

void Collider::refresh() {
  if (auto* p = world().system<PhysicsWorld>()) p->refresh_collider(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
  // Bodies without an entry are passed over while a physics system exists, so a parent's
  // registered body is found instead.
  for (const GameObject* o = &game_object(); o; o = o->parent())
    for (Rigidbody* rb : o->get_components<Rigidbody>())
      if (rb->entry_ || !world().system<PhysicsWorld>()) return rb;
  return nullptr;
}

BoundingBox Collider::bounds() const {
  BoundingBox out;
  out.center = transform().position();
  auto* p = world().system<PhysicsWorld>();
  if (!p) return out;
  p->sync();
  auto& im = p->impl();
  auto it = im.colliders.find(this);
  if (it == im.colliders.end() || !it->second->shape) return out;
  btTransform tr = physics_detail::to_bt(transform().transform_point(center), transform().rotation());
  btVector3 lo, hi;
  it->second->shape->getAabb(tr, lo, hi);
  // Bullet pads shapes by their collision margin; take it back off.
  btScalar margin = it->second->shape->getMargin();
  if (it->second->raw->shape() == ColliderShape::Box || it->second->raw->shape() == ColliderShape::TriangleMesh) {
    lo += btVector3(margin, margin, margin);
    hi -= btVector3(margin, margin, margin);
  }
  Vec3 a = physics_detail::from_bt(lo), b = physics_detail::from_bt(hi);
  out.center = (a + b) * 0.5f;
  out.extents = glm::max((b - a) * 0.5f, Vec3(0));
  return out;
}

}  // namespace hw::engine
