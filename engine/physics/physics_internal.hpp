#pragma once
// Bullet-side records of PhysicsWorld (internal to engine/physics).
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/physics/bullet_convert.hpp"
#include "engine/physics/physics_world.hpp"

namespace hw::engine {
struct PointerEvent;
}

namespace hw::engine::physics_detail {

// Broadphase groups. Static geometry never pairs with static geometry, and kinematic
// movers (kinematic bodies, character capsules) pair with dynamic bodies and static
// triggers only: their contacts with level geometry would be computed and thrown away.
inline constexpr int kStaticGroup = 1;
inline constexpr int kMovingGroup = 2;
inline constexpr int kKinematicGroup = 4;
inline constexpr int kStaticTriggerGroup = 8;
inline constexpr int kQueryGroup = kStaticGroup | kMovingGroup | kKinematicGroup | kStaticTriggerGroup;
inline constexpr int kStaticMask = kMovingGroup;
inline constexpr int kStaticTriggerMask = kMovingGroup | kKinematicGroup;
inline constexpr int kMovingMask = kQueryGroup;
inline constexpr int kKinematicMask = kMovingGroup | kStaticTriggerGroup;

struct BodyEntry;

enum class OwnerKind { Collider = 1, Body = 2 };

struct ColliderEntry {
  Ref<Collider> collider;
  Collider* raw = nullptr;
  std::uint64_t serial = 0;  // registration order: sorts notices
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_iface;
  std::vector<btScalar> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btCollisionObject> object;  // when standalone
  BodyEntry* body = nullptr;                  // when part of a body's compound
  int child_index = -1;
  bool placed = false;
  bool moving = false;  // standalone and following a body, or character movement
  Vec3 pushed_position{0, 0, 0};
  Quat pushed_rotation{1, 0, 0, 0};
};

struct BodyEntry {
  Ref<Rigidbody> rb;
  Rigidbody* raw = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderEntry*> children;
  Vec3 written_position{0, 0, 0};
  Quat written_rotation{1, 0, 0, 0};
  bool in_contact = false;
  // Motion before the last step: collision notices report the approach, not the rebound.
  btVector3 linear_before{0, 0, 0};
  btVector3 angular_before{0, 0, 0};
  bool dirty = true;
};

struct PairKey {
  std::uint64_t a, b;  // serials, a < b
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

struct PairState {
  Ref<Collider> a, b;
  bool trigger = false;
};

}  // namespace hw::engine::physics_detail

namespace hw::engine {

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};

  std::unordered_map<const Collider*, std::unique_ptr<physics_detail::ColliderEntry>> colliders;
  std::unordered_map<const Rigidbody*, std::unique_ptr<physics_detail::BodyEntry>> bodies;
  std::vector<Ref<WheelCollider>> wheels;
  std::uint64_t next_serial = 0;
  bool structure_dirty = false;

  std::map<physics_detail::PairKey, physics_detail::PairState> pairs;

  // Pointer presses on colliders, by pointer id (-1 the mouse).
  std::map<int, Ref<Collider>> pressed;

  physics_detail::ColliderEntry* entry_of(const btCollisionObject* o, int child_index) const;
  physics_detail::BodyEntry* body_entry(const Rigidbody* rb) const;
  physics_detail::BodyEntry* owner_of(const Collider& c) const;
  void place(physics_detail::ColliderEntry& e);
  void make_standalone(physics_detail::ColliderEntry& e);
  void remove_standalone(physics_detail::ColliderEntry& e);
  void rebuild_body(physics_detail::BodyEntry& b, const Vec3& gravity);
  void remove_body_object(physics_detail::BodyEntry& b);
  bool build_shape(physics_detail::ColliderEntry& e, const Vec3& scale, bool for_body, Logger& log);
};

// True when a collider of this entry passes a cast's layer mask and trigger rule.
bool collider_passes(const Collider& c, LayerMask mask, bool hit_triggers);

}  // namespace hw::engine
