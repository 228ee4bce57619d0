#include "engine/physics/physics_world.hpp"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace hw::engine {

using namespace physics_detail;

namespace {

constexpr float kContactDistance = 0.001f;  // contact points nearer than this count
constexpr float kFarCast = 1.0e5f;          // "infinite" casts end here

Vec3 collider_world_position(const Collider& c) { return c.transform().transform_point(c.center); }

}  // namespace

// A trigger fails unless the cast takes triggers. The layer is checked to be 0 to 31 first because
// shifting a 32-bit mask further is undefined; with layer 2 and a mask of 0b1011, the shifted bit
// is 0 and the collider is refused.
bool collider_passes(const Collider& c, LayerMask mask, bool hit_triggers) {
  if (c.is_trigger() && !hit_triggers) return false;
  int layer = c.game_object().layer();
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// ---------------------------------------------------------------- Impl helpers

ColliderEntry* PhysicsWorld::Impl::entry_of(const btCollisionObject* o, int child_index) const {
  if (!o) return nullptr;
  if (o->getUserIndex() == static_cast<int>(OwnerKind::Collider))
    return static_cast<ColliderEntry*>(o->getUserPointer());
  if (o->getUserIndex() == static_cast<int>(OwnerKind::Body)) {
    auto* b = static_cast<BodyEntry*>(o->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (child_index >= 0 && child_index < static_cast<int>(b->children.size()))
      return b->children[static_cast<std::size_t>(child_index)];
    return b->children.front();
  }
  return nullptr;
}

BodyEntry* PhysicsWorld::Impl::body_entry(const Rigidbody* rb) const {
  auto it = bodies.find(rb);
  return it == bodies.end() ? nullptr : it->second.get();
}

// Climbs from the collider's object through its parents and stops at the nearest registered body,
// so a collider under two bodies belongs to the lower one. Null means there is no registered body
// above it.
BodyEntry* PhysicsWorld::Impl::owner_of(const Collider& c) const {
  for (const GameObject* o = &c.game_object(); o; o = o->parent())
    for (Rigidbody* rb : o->get_components<Rigidbody>())
      if (BodyEntry* b = body_entry(rb)) return b;
  return nullptr;
}

bool PhysicsWorld::Impl::build_shape(ColliderEntry& e, const Vec3& scale, bool for_body, Logger& log) {
  Collider& c = *e.raw;
  e.shape.reset();
  e.mesh_iface.reset();
  Vec3 s = glm::abs(scale);
  switch (c.shape()) {
    case ColliderShape::Box: {
      auto& b = static_cast<BoxCollider&>(c);
      e.shape = std::make_unique<btBoxShape>(to_bt(glm::max(glm::abs(b.size) * s * 0.5f, Vec3(1e-4f))));
      break;
    }
    case ColliderShape::Sphere: {
      auto& sp = static_cast<SphereCollider&>(c);
      float k = std::max({s.x, s.y, s.z});
      e.shape = std::make_unique<btSphereShape>(std::max(sp.radius * k, 1e-4f));
      break;
    }
    case ColliderShape::Capsule: {
      auto& cp = static_cast<CapsuleCollider&>(c);
      float r = std::max(cp.radius * std::max(s.x, s.z), 1e-4f);
      float h = std::max(cp.height * s.y - 2 * r, 0.0f);
      e.shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case ColliderShape::Character: {
      auto& cc = static_cast<CharacterController&>(c);
      float r = std::max(cc.radius * std::max(s.x, s.z), 1e-4f);
      float h = std::max(cc.height * s.y - 2 * r, 0.0f);
      e.shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case ColliderShape::ConvexMesh:
    case ColliderShape::TriangleMesh: {
      auto& m = static_cast<MeshCollider&>(c);
      if (!m.mesh || m.mesh->vertices.empty()) {
        log.warning(logcat::physics, "Mesh collider without a mesh on " + c.game_object().name());
        return false;
      }
      bool convex = m.convex || for_body;
      if (!m.convex && for_body)
        log.warning(logcat::physics,
                    "Triangle mesh collider on a moving body uses its convex hull: " + c.game_object().name());
      if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : m.mesh->vertices) hull->addPoint(to_bt(v * scale), false);
        hull->recalcLocalAabb();
        e.shape = std::move(hull);
      } else {
        if (m.mesh->triangle_count() == 0) {
          log.warning(logcat::physics, "Mesh collider without triangles on " + c.game_object().name());
          return false;
        }
        e.mesh_vertices.clear();
        e.mesh_vertices.reserve(m.mesh->vertices.size() * 3);
        for (const Vec3& v : m.mesh->vertices) {
          Vec3 p = v * scale;
          e.mesh_vertices.insert(e.mesh_vertices.end(), {p.x, p.y, p.z});
        }
        e.mesh_indices.assign(m.mesh->indices.begin(),
                              m.mesh->indices.begin() + static_cast<std::ptrdiff_t>(m.mesh->triangle_count() * 3));
        for (int& i : e.mesh_indices)
          if (i < 0 || static_cast<std::size_t>(i) >= m.mesh->vertices.size()) i = 0;  // bad data stays harmless
        e.mesh_iface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(e.mesh_indices.size() / 3), e.mesh_indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(e.mesh_vertices.size() / 3), e.mesh_vertices.data(),
            3 * static_cast<int>(sizeof(btScalar)));
        e.shape = std::make_unique<btBvhTriangleMeshShape>(e.mesh_iface.get(), true);
      }
      break;
    }
  }
  return e.shape != nullptr;
}

void PhysicsWorld::Impl::remove_standalone(ColliderEntry& e) {
  if (e.object) {
    dynamics.removeCollisionObject(e.object.get());
    e.object.reset();
  }
}

void PhysicsWorld::Impl::make_standalone(ColliderEntry& e) {
  remove_standalone(e);
  Collider& c = *e.raw;
  if (!build_shape(e, c.transform().lossy_scale(), false, c.world().log())) return;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(e.shape.get());
  obj->setUserPointer(&e);
  obj->setUserIndex(static_cast<int>(OwnerKind::Collider));
  BodyEntry* owner = owner_of(c);
  e.moving = c.shape() == ColliderShape::Character || owner != nullptr;
  // Triggers pair with everything (a zone on a kinematic mover still notices walls).
  bool kinematic = !c.is_trigger() && (c.shape() == ColliderShape::Character || (owner && owner->raw->is_kinematic()));
  int flags = obj->getCollisionFlags();
  if (c.is_trigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (e.moving) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    obj->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  obj->setCollisionFlags(flags);
  e.pushed_position = c.transform().position();
  e.pushed_rotation = c.transform().rotation();
  obj->setWorldTransform(to_bt(collider_world_position(c), e.pushed_rotation));
  int group = kinematic        ? kKinematicGroup
              : e.moving       ? kMovingGroup
              : c.is_trigger() ? kStaticTriggerGroup
                               : kStaticGroup;
  int mask = kinematic ? kKinematicMask : e.moving ? kMovingMask : c.is_trigger() ? kStaticTriggerMask : kStaticMask;
  dynamics.addCollisionObject(obj.get(), group, mask);
  e.object = std::move(obj);
  e.body = nullptr;
  e.child_index = -1;
}

void PhysicsWorld::Impl::remove_body_object(BodyEntry& b) {
  if (b.body && b.body->isInWorld()) dynamics.removeRigidBody(b.body.get());
}

void PhysicsWorld::Impl::rebuild_body(BodyEntry& b, const Vec3& gravity) {
  Rigidbody& rb = *b.raw;
  Vec3 lin{0, 0, 0}, ang{0, 0, 0};
  bool had = b.body != nullptr;
  if (had) {
    lin = from_bt(b.body->getLinearVelocity());
    ang = from_bt(b.body->getAngularVelocity());
    remove_body_object(b);
  } else {
    lin = rb.velocity_;
    ang = rb.angular_velocity_;
  }
  // Members: placed, non-trigger, non-character colliders whose nearest body is this one.
  for (ColliderEntry* ch : b.children) ch->body = nullptr;
  b.children.clear();
  std::vector<ColliderEntry*> members;
  for (auto& [key, e] : colliders) {
    Collider& c = *e->raw;
    if (c.is_trigger() || c.shape() == ColliderShape::Character) continue;
    if (owner_of(c) != &b) continue;
    members.push_back(e.get());
  }
  std::sort(members.begin(), members.end(),
            [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });

  const Transform& bt = rb.transform();
  Vec3 body_pos = bt.position();
  Quat body_rot = bt.rotation();
  Quat inv_rot = glm::inverse(body_rot);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(members.size()));
  for (ColliderEntry* e : members) {
    remove_standalone(*e);
    Collider& c = *e->raw;
    if (!build_shape(*e, c.transform().lossy_scale(), true, c.world().log())) continue;
    Vec3 local_pos = inv_rot * (collider_world_position(c) - body_pos) - rb.center_of_mass;
    Quat local_rot = inv_rot * c.transform().rotation();
    compound->addChildShape(to_bt(local_pos, local_rot), e->shape.get());
    e->body = &b;
    e->child_index = static_cast<int>(b.children.size());
    e->placed = true;
    b.children.push_back(e);
  }
  b.compound = std::move(compound);
  // One collider at the body's centre needs no compound around it (cheaper contacts,
  // and the shape's own inertia instead of its box's).
  btCollisionShape* shape = b.compound.get();
  if (b.compound->getNumChildShapes() == 1) {
    const btTransform& ct = b.compound->getChildTransform(0);
    if (ct.getOrigin().length2() < 1e-12f && ct.getRotation().getAngle() < 1e-6f) shape = b.compound->getChildShape(0);
  }

  float mass = rb.kinematic_ ? 0.0f : std::max(rb.mass_, 1e-6f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    if (b.compound->getNumChildShapes() > 0) shape->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.25f);  // a 0.5 m ball
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  b.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *b.body;
  body.setUserPointer(&b);
  body.setUserIndex(static_cast<int>(OwnerKind::Body));
  body.setWorldTransform(to_bt(body_pos + body_rot * rb.center_of_mass, body_rot));
  body.setInterpolationWorldTransform(body.getWorldTransform());
  b.written_position = body_pos;
  b.written_rotation = body_rot;
  int flags = body.getCollisionFlags() | btRigidBody::CF_CUSTOM_MATERIAL_CALLBACK;
  flags &= ~btRigidBody::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb.kinematic_) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setActivationState(DISABLE_DEACTIVATION);
  }
  body.setCollisionFlags(flags);
  std::uint32_t k = rb.constraints_;
  body.setLinearFactor(
      btVector3(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1));
  body.setAngularFactor(
      btVector3(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1));
  body.setDamping(1.0f - std::exp(-std::max(rb.drag_, 0.0f)), 1.0f - std::exp(-std::max(rb.angular_drag_, 0.0f)));
  body.setFriction(0.6f);
  body.setRollingFriction(0.0f);
  if (rb.kinematic_) dynamics.addRigidBody(&body, kKinematicGroup, kKinematicMask);
  else dynamics.addRigidBody(&body, kMovingGroup, kMovingMask);
  // addRigidBody takes the world's gravity; a body without gravity opts out afterwards.
  body.setFlags(rb.use_gravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.use_gravity_ ? to_bt(gravity) : btVector3(0, 0, 0));
  if (!rb.kinematic_) {
    body.setLinearVelocity(to_bt(lin) * body.getLinearFactor());
    body.setAngularVelocity(to_bt(ang) * body.getAngularFactor());
  }
  b.dirty = false;
}

void PhysicsWorld::Impl::place(ColliderEntry& e) {
  Collider& c = *e.raw;
  BodyEntry* owner = owner_of(c);
  bool member = owner && !c.is_trigger() && c.shape() != ColliderShape::Character;
  // A member is not built here; its body is marked and sync() rebuilds it once after placing,
  // however many colliders joined.
  if (member) {
    owner->dirty = true;
  } else {
    // Leaving a compound, for example by becoming a trigger, means the old body must be rebuilt
    // without this shape.
    if (e.body) e.body->dirty = true;
    e.body = nullptr;
    make_standalone(e);
  }
  e.placed = true;
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
  impl_->dynamics.setGravity(to_bt(gravity_));
  // Bullet then refreshes the boxes of active objects only, so sync() updates the box itself
  // whenever it moves something.
  impl_->dynamics.setForceUpdateAllAabbs(false);
  impl_->dynamics.getSolverInfo().m_splitImpulse = 1;
}

PhysicsWorld::~PhysicsWorld() {
  // Bodies and objects leave before the maps free them, since the dynamics world, destroyed later,
  // still goes over what it holds. Rigidbody components may outlive this system and must not keep
  // a pointer to a freed entry.
  for (auto& [k, b] : impl_->bodies) {
    if (Rigidbody* rb = b->rb.get()) rb->entry_ = nullptr;
    impl_->remove_body_object(*b);
  }
  for (auto& [k, e] : impl_->colliders) impl_->remove_standalone(*e);
}

PhysicsWorld& PhysicsWorld::of(World& world) {
  if (auto* p = world.system<PhysicsWorld>()) return *p;
  return world.add_system<PhysicsWorld>(world);
}

void PhysicsWorld::set_gravity(const Vec3& g) {
  gravity_ = g;
  impl_->dynamics.setGravity(to_bt(g));
  // Bullet passes new world gravity to awake bodies; this loop also reaches sleeping ones.
  for (auto& [k, b] : impl_->bodies)
    if (b->body && b->raw->use_gravity()) b->body->setGravity(to_bt(g));
}

std::size_t PhysicsWorld::collider_count() const { return impl_->colliders.size(); }

// Records the collider without building a shape. That waits for the next sync(), so size fields
// set before then still count. A second registration changes nothing.
void PhysicsWorld::register_collider(Collider& c) {
  auto& slot = impl_->colliders[&c];
  if (slot) return;
  slot = std::make_unique<ColliderEntry>();
  slot->collider = c.ref<Collider>();
  slot->raw = &c;
  slot->serial = ++impl_->next_serial;
  impl_->structure_dirty = true;
}

void PhysicsWorld::unregister_collider(Collider& c) {
  auto it = impl_->colliders.find(&c);
  if (it == impl_->colliders.end()) return;
  ColliderEntry& e = *it->second;
  impl_->remove_standalone(e);
  BodyEntry* b = e.body;
  if (b) {
    // The compound still points at this shape: rebuild it now, without this member.
    std::erase(b->children, &e);
    e.body = nullptr;
  }
  // Out of the map, the entry cannot be collected by rebuild_body(); kept alive until the end, its
  // shape stays valid while the old compound is replaced.
  std::unique_ptr<ColliderEntry> keep = std::move(it->second);
  impl_->colliders.erase(it);
  if (b) impl_->rebuild_body(*b, gravity_);
  for (auto p = impl_->pressed.begin(); p != impl_->pressed.end();)
    p = p->second.get() == &c ? impl_->pressed.erase(p) : std::next(p);
}

void PhysicsWorld::refresh_collider(Collider& c) {
  auto it = impl_->colliders.find(&c);
  if (it == impl_->colliders.end()) return;
  ColliderEntry& e = *it->second;
  // A member's body is rebuilt as a whole; a standalone object goes at once. Either way placed is
  // false afterwards, and the next sync() sorts the collider in again, possibly in the other role.
  if (e.body) {
    e.body->dirty = true;
  } else {
    impl_->remove_standalone(e);
    e.placed = false;
  }
  e.placed = false;
  impl_->structure_dirty = true;
}

void PhysicsWorld::register_body(Rigidbody& rb) {
  auto& slot = impl_->bodies[&rb];
  if (slot) return;
  slot = std::make_unique<BodyEntry>();
  slot->rb = rb.ref<Rigidbody>();
  slot->raw = &rb;
  rb.entry_ = slot.get();
  // Colliders below that were static so far now belong to this body (or follow it).
  for (Collider* c : rb.game_object().get_components_in_children<Collider>(true)) {
    auto it = impl_->colliders.find(c);
    if (it != impl_->colliders.end() && !it->second->body) {
      impl_->remove_standalone(*it->second);
      it->second->placed = false;
    }
  }
  // Built at once rather than at the next sync(), so the Bullet body exists when this returns.
  // Triggers and characters that were taken out above wait for sync().
  impl_->rebuild_body(*slot, gravity_);
  impl_->structure_dirty = true;
}

void PhysicsWorld::unregister_body(Rigidbody& rb) {
  auto it = impl_->bodies.find(&rb);
  if (it == impl_->bodies.end()) return;
  BodyEntry& b = *it->second;
  if (b.body) {
    rb.velocity_ = from_bt(b.body->getLinearVelocity());
    rb.angular_velocity_ = from_bt(b.body->getAngularVelocity());
  }
  impl_->remove_body_object(b);
  for (ColliderEntry* e : b.children) {
    e->body = nullptr;
    e->placed = false;
  }
  rb.entry_ = nullptr;
  // With the entry out of the map, owner_of() no longer finds this body, so sync() below places
  // former members under another body or as static geometry. The entry itself lives until that is
  // done.
  std::unique_ptr<BodyEntry> keep = std::move(it->second);
  impl_->bodies.erase(it);
  // Colliders that followed the body as standalone objects must re-place as well.
  for (Collider* c : rb.game_object().get_components_in_children<Collider>(true)) {
    auto ct = impl_->colliders.find(c);
    if (ct != impl_->colliders.end() && ct->second->moving) ct->second->placed = false;
  }
  impl_->structure_dirty = true;
  // Members must leave the old compound before it goes.
  sync();
}

void PhysicsWorld::refresh_body(Rigidbody& rb) {
  if (BodyEntry* b = impl_->body_entry(&rb)) {
    b->dirty = true;
    impl_->structure_dirty = true;
  }
}

void PhysicsWorld::register_wheel(WheelCollider& w) {
  for (auto& r : impl_->wheels)
    if (r.get() == &w) return;
  impl_->wheels.push_back(w.ref<WheelCollider>());
}

void PhysicsWorld::unregister_wheel(WheelCollider& w) {
  std::erase_if(impl_->wheels, [&](const Ref<WheelCollider>& r) { return !r || r.get() == &w; });
}

void PhysicsWorld::object_removed(GameObject& object) {
  // Components normally unregister in on_disabled; this is the safety net for anything
  // that did not (for example a component whose hooks never ran).
  for (auto& c : object.components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get())) unregister_collider(*col);
    if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) unregister_body(*rb);
    if (auto* w = dynamic_cast<WheelCollider*>(c.get())) unregister_wheel(*w);
  }
}

// Brings Bullet up to date with components and transforms; casts, bounds() and physics_step() call
// it first. The order matters: placing colliders marks bodies dirty, dirty bodies are rebuilt
// next, and poses are pushed last onto objects that by then exist.
void PhysicsWorld::sync() {
  Impl& im = *impl_;
  if (im.structure_dirty) {
    im.structure_dirty = false;
    std::vector<ColliderEntry*> pending;
    for (auto& [k, e] : im.colliders)
      if (!e->placed) pending.push_back(e.get());
    std::sort(pending.begin(), pending.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
    for (ColliderEntry* e : pending) im.place(*e);
    for (auto& [k, b] : im.bodies)
      if (b->dirty) im.rebuild_body(*b, gravity_);
  }
  // Poses moved by code since the last step.
  for (auto& [k, b] : im.bodies) {
    if (!b->body) continue;
    Rigidbody& rb = *b->raw;
    const Transform& t = rb.transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    // Exact comparison works because physics_step() stores what the transform gives back after
    // writing, so rounding there is not read as a move.
    if (p != b->written_position || q != b->written_rotation) {
      btTransform tr = to_bt(p + q * rb.center_of_mass, q);
      b->body->setWorldTransform(tr);
      b->body->setInterpolationWorldTransform(tr);
      // A sleeping body moved into the air would otherwise hang there.
      b->body->activate(true);
      b->written_position = p;
      b->written_rotation = q;
      im.dynamics.updateSingleAabb(b->body.get());
    }
  }
  for (auto& [k, e] : im.colliders) {
    if (!e->object) continue;
    const Transform& t = e->raw->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    // Followers come through here too: when a step moves a body's transform, a trigger below it is
    // seen as moved at the next sync().
    if (p != e->pushed_position || q != e->pushed_rotation) {
      e->object->setWorldTransform(to_bt(collider_world_position(*e->raw), q));
      e->pushed_position = p;
      e->pushed_rotation = q;
      im.dynamics.updateSingleAabb(e->object.get());
    }
  }
}

void PhysicsWorld::physics_step(World& world, float dt) {
  Impl& im = *impl_;
  sync();
  for (auto& [k, b] : im.bodies) b->in_contact = false;
  for (auto& r : im.wheels)
    if (WheelCollider* w = r.get()) w->find_body();
  for (std::size_t i = 0; i < im.wheels.size(); ++i) {
    WheelCollider* w = im.wheels[i].get();
    if (w && w->is_active_and_enabled()) w->simulate(dt);  // a grounded wheel marks its body
  }
  for (auto& [k, b] : im.bodies) {
    if (b->body) {
      b->linear_before = b->body->getLinearVelocity();
      b->angular_before = b->body->getAngularVelocity();
    }
  }

  im.dynamics.updateAabbs();
  // With no substeps allowed Bullet advances exactly one step of dt, keeping no leftover time and
  // not interpolating poses.
  im.dynamics.stepSimulation(dt, 0, dt);
  ++steps_;

  // Which bodies touched something this step (their fall is Bullet's business, as is a
  // body on grounded wheels).
  btDispatcher& disp = *im.dynamics.getDispatcher();
  for (int m = 0; m < disp.getNumManifolds(); ++m) {
    btPersistentManifold* man = disp.getManifoldByIndexInternal(m);
    bool touching = false;
    for (int p = 0; p < man->getNumContacts(); ++p)
      if (man->getContactPoint(p).getDistance() < kContactDistance) touching = true;
    if (!touching) continue;
    // Being inside a trigger holds nothing up, so it must not switch off the fall correction
    // below.
    if ((man->getBody0()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) ||
        (man->getBody1()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE))
      continue;
    for (const btCollisionObject* o : {man->getBody0(), man->getBody1()})
      if (o->getUserIndex() == static_cast<int>(OwnerKind::Body))
        static_cast<BodyEntry*>(o->getUserPointer())->in_contact = true;
  }

  // Write bodies back to their objects.
  const float half_h2 = 0.5f * dt * dt;
  for (auto& [k, b] : im.bodies) {
    if (!b->body || b->raw->is_kinematic()) continue;
    btRigidBody& body = *b->body;
    if (!body.isActive()) continue;
    btTransform tr = body.getWorldTransform();
    // Bullet adds gravity to velocity before moving, so a free fall goes half a step's gain too
    // far. From rest with gravity 10 and dt 0.02 it drops 0.004 where 0.5 * 10 * 0.02^2 = 0.002 is
    // right; the difference is put back. The linear factor keeps a frozen axis from being shifted.
    if (!b->in_contact && b->raw->use_gravity()) {
      tr.setOrigin(tr.getOrigin() + to_bt(gravity_) * body.getLinearFactor() * (-half_h2));
      body.setWorldTransform(tr);
      body.setInterpolationWorldTransform(tr);
    }
    Quat q = from_bt(tr.getRotation());
    Rigidbody& rb = *b->raw;
    Vec3 p = from_bt(tr.getOrigin()) - q * rb.center_of_mass;
    Transform& t = rb.transform();
    t.set_position(p);
    t.set_rotation(q);
    b->written_position = t.position();
    b->written_rotation = t.rotation();
  }
  deliver_notices();
}

// Finds the pairs touching now, compares them with the pairs of the step before and sends enter,
// stay and exit. The list of notices is completed before any handler runs, since handlers may
// destroy, disable or move what it refers to.
void PhysicsWorld::deliver_notices() {
  Impl& im = *impl_;
  struct Current {
    PairState state;
    Collision for_a, for_b;
  };
  std::map<PairKey, Current> now;
  btDispatcher& disp = *im.dynamics.getDispatcher();
  for (int m = 0; m < disp.getNumManifolds(); ++m) {
    btPersistentManifold* man = disp.getManifoldByIndexInternal(m);
    int n = man->getNumContacts();
    if (n == 0) continue;
    int first = -1;
    for (int p = 0; p < n; ++p)
      if (man->getContactPoint(p).getDistance() < kContactDistance) {
        first = p;
        break;
      }
    if (first < 0) continue;
    const btManifoldPoint& fp = man->getContactPoint(first);
    ColliderEntry* ea = im.entry_of(man->getBody0(), fp.m_index0);
    ColliderEntry* eb = im.entry_of(man->getBody1(), fp.m_index1);
    if (!ea || !eb || ea == eb) continue;
    // Bullet may list a pair either way round; ordering by serial gives it one key. Serials 7 and
    // 3 become {3, 7} with flipped set, and a is then Bullet's body1.
    bool flipped = ea->serial > eb->serial;
    if (flipped) std::swap(ea, eb);
    PairKey key{ea->serial, eb->serial};
    auto [it, fresh] = now.try_emplace(key);
    Current& cur = it->second;
    if (fresh) {
      cur.state.a = ea->collider;
      cur.state.b = eb->collider;
      cur.state.trigger = ea->raw->is_trigger() || eb->raw->is_trigger();
      cur.for_a.collider = eb->raw;
      cur.for_a.game_object = &eb->raw->game_object();
      cur.for_a.rigidbody = eb->body ? eb->body->raw : nullptr;
      cur.for_b.collider = ea->raw;
      cur.for_b.game_object = &ea->raw->game_object();
      cur.for_b.rigidbody = ea->body ? ea->body->raw : nullptr;
    }
    if (cur.state.trigger) continue;
    // Velocity of a point on the body, with spin included, taken from before the step. Anything
    // that is not a body counts as at rest.
    auto approach = [](const btCollisionObject* o, const btVector3& at) {
      if (o->getUserIndex() != static_cast<int>(OwnerKind::Body)) return btVector3(0, 0, 0);
      auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
      return b->linear_before + b->angular_before.cross(at - b->body->getCenterOfMassPosition());
    };
    const btCollisionObject* oa = flipped ? man->getBody1() : man->getBody0();
    const btCollisionObject* ob = flipped ? man->getBody0() : man->getBody1();
    for (int p = 0; p < n; ++p) {
      const btManifoldPoint& cp = man->getContactPoint(p);
      if (cp.getDistance() >= kContactDistance) continue;
      // Bullet's normal points from body1 to body0.
      Vec3 normal_on_0 = from_bt(cp.m_normalWorldOnB);
      // The point is taken on collider a's surface and shared by both sides, with the normal and
      // impulse reversed for b.
      Vec3 pa = from_bt(flipped ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
      Vec3 na = flipped ? -normal_on_0 : normal_on_0;  // towards collider a
      cur.for_a.contacts.push_back({pa, na, cp.getDistance()});
      cur.for_b.contacts.push_back({pa, -na, cp.getDistance()});
      cur.for_a.impulse += na * cp.getAppliedImpulse();
      cur.for_b.impulse -= na * cp.getAppliedImpulse();
      if (cur.for_a.contacts.size() == 1) {
        btVector3 va = approach(oa, to_bt(pa));
        btVector3 vb = approach(ob, to_bt(pa));
        cur.for_a.relative_velocity = from_bt(vb - va);
        cur.for_b.relative_velocity = from_bt(va - vb);
      }
    }
  }

  enum class Phase { Enter, Stay, Exit };
  struct Notice {
    PairKey key;
    Phase phase;
    PairState state;
    Collision for_a, for_b;
  };
  std::vector<Notice> notices;
  // std::map iteration is ordered by key, so each list is sorted already.
  for (auto& [key, cur] : now) {
    bool had = im.pairs.count(key) > 0;
    notices.push_back({key, had ? Phase::Stay : Phase::Enter, cur.state, cur.for_a, cur.for_b});
  }
  for (auto& [key, st] : im.pairs) {
    if (now.count(key)) continue;
    if (!st.a || !st.b) continue;  // a side went away: no exit notice
    // A collider disabled since then is no longer in the map, and its pair ends without an exit
    // notice.
    if (!im.colliders.count(st.a.get()) || !im.colliders.count(st.b.get())) continue;
    Notice n{key, Phase::Exit, st, {}, {}};
    n.for_a.collider = st.b.get();
    n.for_a.game_object = &st.b->game_object();
    n.for_a.rigidbody = st.b->attached_rigidbody();
    n.for_b.collider = st.a.get();
    n.for_b.game_object = &st.a->game_object();
    n.for_b.rigidbody = st.a->attached_rigidbody();
    notices.push_back(std::move(n));
  }
  im.pairs.clear();
  for (auto& [key, cur] : now) im.pairs.emplace(key, cur.state);

  std::stable_sort(notices.begin(), notices.end(), [](const Notice& x, const Notice& y) {
    if (x.phase != y.phase) return x.phase == Phase::Exit;  // exits first, then the rest by key
    return x.key < y.key;
  });

  // Receivers: the collider's object, and the body's object when that is another.
  auto receivers = [](Collider& c) {
    std::vector<Ref<Component>> out;
    auto add = [&](GameObject& o) {
      for (auto& comp : o.components())
        if (comp->created() && !comp->destroyed()) out.push_back(comp->ref());
    };
    add(c.game_object());
    if (Rigidbody* rb = c.attached_rigidbody())
      if (&rb->game_object() != &c.game_object()) add(rb->game_object());
    return out;
  };
  for (Notice& n : notices) {
    Collider* a = n.state.a.get();
    Collider* b = n.state.b.get();
    if (!a || !b) continue;
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? a : b;
      Collider* other = side == 0 ? b : a;
      if (!n.state.a || !n.state.b) break;  // a notice destroyed one side's collider
      if (!self->game_object().active_in_hierarchy()) continue;
      const Collision& col = side == 0 ? n.for_a : n.for_b;
      for (auto& r : receivers(*self)) {
        Component* comp = r.get();
        // Checked before each call, because the notice hands over the other collider by reference
        // or pointer and the last handler may have destroyed it.
        if (!comp || !n.state.a || !n.state.b) continue;
        if (n.state.trigger) {
          switch (n.phase) {
            case Phase::Enter: comp->on_trigger_enter(*other); break;
            case Phase::Stay: comp->on_trigger_stay(*other); break;
            case Phase::Exit: comp->on_trigger_exit(*other); break;
          }
        } else {
          switch (n.phase) {
            case Phase::Enter: comp->on_collision_enter(col); break;
            case Phase::Stay: comp->on_collision_stay(col); break;
            case Phase::Exit: comp->on_collision_exit(col); break;
          }
        }
      }
    }
  }
}

}  // namespace hw::engine
