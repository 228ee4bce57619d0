#include "engine/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/physics_internal.hpp"

namespace hw::engine {

using namespace physics_detail;

namespace {

// Closest sweep hit that blocks the motion: not the capsule itself, not a trigger, and
// not a surface the capsule is already leaving.
struct BlockingSweep : btCollisionWorld::ClosestConvexResultCallback {
  BlockingSweep(const btCollisionObject* self, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), self(self), dir(to - from) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kQueryGroup;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return ClosestConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) >= 0) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
  }
  const btCollisionObject* self;
  btVector3 dir;
};

struct BlockingRay : btCollisionWorld::ClosestRayResultCallback {
  BlockingRay(const btCollisionObject* self, const btVector3& from, const btVector3& to)
      : ClosestRayResultCallback(from, to), self(self) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kQueryGroup;
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self;
};

}  // namespace

std::uint32_t CharacterController::move(const Vec3& motion) {
  flags_ = kCollidedNone;
  World& w = world();
  float dt = w.time().delta_time();
  auto& physics = PhysicsWorld::of(w);
  physics.sync();
  auto& im = physics.impl();
  auto it = im.colliders.find(this);
  Transform& t = transform();
  if (it == im.colliders.end() || !it->second->object || glm::length(motion) < min_move_distance) {
    if (it == im.colliders.end() || !it->second->object) t.set_position(t.position() + motion);
    velocity_ = dt > 0 ? motion / dt : Vec3(0);
    return flags_;
  }
  ColliderEntry& e = *it->second;
  auto* shape = static_cast<btConvexShape*>(e.shape.get());
  btCollisionObject* self = e.object.get();
  Quat rot = t.rotation();
  btQuaternion brot = to_bt(rot);
  const Vec3 start = t.transform_point(center);
  Vec3 pos = start;

  // Moves along `dir` (unit) by up to `len`, stopping skin_width short of what blocks.
  Vec3 hit_point{0, 0, 0};
  auto sweep = [&](const Vec3& dir, float len, Vec3* normal) -> float {
    if (len <= 1e-6f) return 0;
    float reach = len + skin_width;
    btVector3 from = to_bt(pos), to = to_bt(pos + dir * reach);
    BlockingSweep cb(self, from, to);
    im.dynamics.convexSweepTest(shape, btTransform(brot, from), btTransform(brot, to), cb);
    if (!cb.hasHit()) {
      pos += dir * len;
      return -1;  // free
    }
    float moved = std::clamp(cb.m_closestHitFraction * reach - skin_width, 0.0f, len);
    pos += dir * moved;
    if (normal) *normal = glm::normalize(from_bt(cb.m_hitNormalWorld));
    hit_point = from_bt(cb.m_hitPointWorld);
    return moved;
  };

  const float walkable = std::cos(slope_limit * kDeg2Rad);
  Vec3 horizontal(motion.x, 0, motion.z);
  float rise = std::max(motion.y, 0.0f);
  float fall = std::max(-motion.y, 0.0f);
  bool stepping = glm::length(horizontal) > 1e-6f;

  // 1. Up: the rising part of the motion, plus the step lift when walking.
  float up_wanted = rise + (stepping ? step_offset : 0.0f);
  Vec3 n;
  float up_done = sweep(vec::up, up_wanted, &n);
  if (up_done >= 0) {
    if (rise > 0 && up_done < rise) flags_ |= kCollidedAbove;
  } else {
    up_done = up_wanted;
  }
  float lift_used = std::max(0.0f, up_done - rise);

  // 2. Across, sliding along what blocks.
  Vec3 remaining = horizontal;
  for (int bounce = 0; bounce < 4; ++bounce) {
    float len = glm::length(remaining);
    if (len < 1e-6f) break;
    Vec3 dir = remaining / len;
    float moved = sweep(dir, len, &n);
    if (moved < 0) break;
    Vec3 left = dir * (len - moved);
    // Whatever blocks the lifted capsule is wall: the edge of a kerb taller than the
    // step reads like a slope here, and slopes are climbed by the lift and the drop.
    flags_ |= kCollidedSides;
    n.y = 0;
    float nl = glm::length(n);
    if (nl < 1e-6f) break;
    n /= nl;
    remaining = left - n * glm::dot(left, n);
  }

  // 3. Down: take back the step lift and apply the falling part.
  float down_wanted = lift_used + fall;
  grounded_ = false;
  float down_done = sweep(vec::down, down_wanted, &n);
  if (down_done >= 0) {
    // A capsule resting on an edge sees a tilted contact normal; the ground it stands
    // on is the face just inside the edge, probed by a short ray.
    // The face may lie on either side of the edge, so probe both and keep the flatter.
    Vec3 side = Vec3(pos.x - hit_point.x, 0, pos.z - hit_point.z);
    if (glm::length(side) > 1e-6f) {
      side = glm::normalize(side) * 0.01f;
      for (float k : {1.0f, -1.0f}) {
        Vec3 at = hit_point + side * k;
        btVector3 a = to_bt(at + vec::up * 0.05f), b = to_bt(at - vec::up * 0.05f);
        BlockingRay probe(self, a, b);
        im.dynamics.rayTest(a, b, probe);
        if (probe.hasHit()) {
          Vec3 pn = glm::normalize(from_bt(probe.m_hitNormalWorld));
          if (pn.y > n.y) n = pn;
        }
      }
    }
    float feet = start.y - std::max(height * 0.5f, radius);
    bool too_high = hit_point.y - feet > step_offset + skin_width;
    if ((too_high || n.y < walkable) && pos.y > start.y + 1e-4f) {
      // Landed higher, on ground too steep to walk or on an edge above the step
      // height: the move is refused.
      pos = start;
      flags_ |= kCollidedSides;
    }
    flags_ |= kCollidedBelow;
    grounded_ = true;
  }

  Vec3 delta = pos - start;
  t.set_position(t.position() + delta);
  e.pushed_position = t.position();
  e.pushed_rotation = t.rotation();
  self->setWorldTransform(to_bt(pos, rot));
  im.dynamics.updateSingleAabb(self);
  velocity_ = dt > 0 ? delta / dt : Vec3(0);
  return flags_;
}

bool CharacterController::simple_move(const Vec3& speed) {
  World& w = world();
  float dt = w.time().delta_time();
  float g = -PhysicsWorld::of(w).gravity().y;
  if (grounded_) fall_speed_ = 0;
  fall_speed_ += g * dt;
  move(Vec3(speed.x * dt, -fall_speed_ * dt, speed.z * dt));
  if (grounded_) fall_speed_ = 0;
  return grounded_;
}

}  // namespace hw::engine
