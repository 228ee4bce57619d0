// Casts of PhysicsWorld and pointer notices on colliders.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/tap_targets.hpp"

namespace hw::engine {

using namespace physics_detail;

namespace {

// Also the reach given to an endless cast: hit fractions are multiplied by the reach, so it has to
// be a finite number.
constexpr float kFarCast = 1.0e5f;

// A standalone object can be judged in the broadphase; a body's compound only per child.
bool object_may_pass(const btCollisionObject* o, LayerMask mask, bool triggers) {
  if (o->getUserIndex() == static_cast<int>(OwnerKind::Collider)) {
    auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
    return collider_passes(*e->raw, mask, triggers);
  }
  return o->getUserIndex() == static_cast<int>(OwnerKind::Body);
}

// The collider a cast result names (a body's compound says which child by the shape index),
// or nullptr when it is filtered out by the mask or the trigger switch.
ColliderEntry* hit_entry(const PhysicsWorld::Impl& im, const btCollisionObject* o,
                         const btCollisionWorld::LocalShapeInfo* shape, LayerMask mask, bool triggers) {
  // Bullet puts a compound's child index into m_triangleIndex. Without shape info the index is -1,
  // and entry_of() then answers with the body's first collider, which is right for a body that
  // uses its only child's shape bare.
  int child = shape ? shape->m_triangleIndex : -1;
  ColliderEntry* e = im.entry_of(o, o->getUserIndex() == static_cast<int>(OwnerKind::Body) ? child : -1);
  return e && collider_passes(*e->raw, mask, triggers) ? e : nullptr;
}

struct RayCollector : btCollisionWorld::RayResultCallback {
  RayCollector(const PhysicsWorld::Impl& im, LayerMask mask, bool triggers, bool all)
      : im(im), mask(mask), triggers(triggers), all(all) {
    // Bullet needs the query's group in the object's mask and the object's group in the query's
    // mask. Setting both to kQueryGroup reaches static geometry too, whose own mask holds
    // kMovingGroup alone; layers are judged separately by object_may_pass().
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kQueryGroup;
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // precise on large boxes
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    return object_may_pass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    const btCollisionObject* o = r.m_collisionObject;
    ColliderEntry* e = hit_entry(im, o, r.m_localShapeInfo, mask, triggers);
    // Returning the fraction unchanged leaves the ray at its present length, so a filtered
    // collider does not hide what lies behind it.
    if (!e) return m_closestHitFraction;
    btVector3 n = normal_in_world ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The closest fraction stays at its start value here, so Bullet goes on reporting farther
    // hits. They come in no set order, and a triangle mesh may give several.
    if (all) {
      hits.push_back({r.m_hitFraction, e, n});
      return m_closestHitFraction;
    }
    // Shortening the ray to this hit lets Bullet skip whatever lies farther. With hits at 0.6, 0.2
    // and 0.4, the vector ends up holding 0.2 alone.
    if (hits.empty() || r.m_hitFraction < hits.front().fraction) {
      hits.assign(1, {r.m_hitFraction, e, n});
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = o;
    }
    return m_closestHitFraction;
  }
  struct Hit {
    float fraction;
    ColliderEntry* entry;
    btVector3 normal;
  };
  const PhysicsWorld::Impl& im;
  LayerMask mask;
  bool triggers;
  bool all;
  std::vector<Hit> hits;
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
  SweepCollector(const PhysicsWorld::Impl& im, LayerMask mask, bool triggers) : im(im), mask(mask), triggers(triggers) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kQueryGroup;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    return object_may_pass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    const btCollisionObject* o = r.m_hitCollisionObject;
    ColliderEntry* e = hit_entry(im, o, r.m_localShapeInfo, mask, triggers);
    if (!e) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      entry = e;
      normal = normal_in_world ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      point = r.m_hitPointLocal;
    }
    return m_closestHitFraction;
  }
  const PhysicsWorld::Impl& im;
  LayerMask mask;
  bool triggers;
  ColliderEntry* entry = nullptr;
  btVector3 normal{0, 1, 0};
  btVector3 point{0, 0, 0};
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  OverlapCollector(const PhysicsWorld::Impl& im, LayerMask mask, bool triggers)
      : im(im), mask(mask), triggers(triggers) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kQueryGroup;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int index_a,
                           const btCollisionObjectWrapper* b, int, int index_b) override {
    if (cp.getDistance() > 0) return 0;
    const btCollisionObject* o = b->getCollisionObject();
    int child = index_b;
    if (o == probe) {
      o = a->getCollisionObject();
      child = index_a;
    }
    ColliderEntry* e = im.entry_of(o, child);
    if (e && collider_passes(*e->raw, mask, triggers) && std::find(found.begin(), found.end(), e->raw) == found.end())
      found.push_back(e->raw);
    return 0;
  }
  const PhysicsWorld::Impl& im;
  LayerMask mask;
  bool triggers;
  const btCollisionObject* probe = nullptr;
  std::vector<Collider*> found;
};

// Casts run a little past their length so that a surface at exactly the maximum is not
// lost to rounding; such hits are then kept, farther ones dropped.
float cast_length(float max_distance) {
  // The negated test sends infinity and NaN to the fixed reach as well. For a maximum of 10 the
  // cast runs 10.01, for 0.5 it runs 0.501.
  if (!(max_distance < kFarCast)) return kFarCast;
  return max_distance + 1e-3f * std::max(1.0f, max_distance);
}
bool within(float distance, float max_distance) {
  // Much tighter than the extra cast length: with a maximum of 10, a hit at 10.00005 is kept and
  // one at 10.005 is dropped.
  if (!(max_distance < kFarCast)) return true;
  return distance <= max_distance + 1e-5f * std::max(1.0f, max_distance);
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::raycast_all(const Ray& ray, float max_distance, LayerMask mask,
                                                  QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  float len = glm::length(ray.direction);
  if (!(len > 1e-12f) || max_distance < 0 || std::isnan(max_distance)) return out;
  sync();
  Vec3 dir = ray.direction / len;
  float reach = cast_length(max_distance);
  bool hit_triggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queries_hit_triggers);
  RayCollector cb(*impl_, mask, hit_triggers, true);
  btVector3 from = physics_detail::to_bt(ray.origin), to = physics_detail::to_bt(ray.origin + dir * reach);
  impl_->dynamics.rayTest(from, to, cb);
  for (auto& h : cb.hits) {
    float d = h.fraction * reach;
    if (!within(d, max_distance)) continue;
    RaycastHit hit;
    hit.collider = h.entry->collider;
    hit.distance = std::min(d, max_distance);
    hit.point = ray.origin + dir * d;
    btVector3 n = h.normal.length2() > 0 ? h.normal.normalized() : btVector3(0, 1, 0);
    hit.normal = physics_detail::from_bt(n);
    out.push_back(hit);
  }
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float max_distance, LayerMask mask,
                                                QueryTriggers triggers) {
  float len = glm::length(ray.direction);
  if (!(len > 1e-12f) || max_distance < 0 || std::isnan(max_distance)) return std::nullopt;
  sync();
  Vec3 dir = ray.direction / len;
  float reach = cast_length(max_distance);
  bool hit_triggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queries_hit_triggers);
  RayCollector cb(*impl_, mask, hit_triggers, false);
  impl_->dynamics.rayTest(physics_detail::to_bt(ray.origin), physics_detail::to_bt(ray.origin + dir * reach), cb);
  if (cb.hits.empty()) return std::nullopt;
  const auto& h = cb.hits.front();
  float d = h.fraction * reach;
  if (!within(d, max_distance)) return std::nullopt;
  RaycastHit hit;
  hit.collider = h.entry->collider;
  hit.distance = std::min(d, max_distance);
  hit.point = ray.origin + dir * d;
  btVector3 n = h.normal.length2() > 0 ? h.normal.normalized() : btVector3(0, 1, 0);
  hit.normal = physics_detail::from_bt(n);
  return hit;
}

std::optional<RaycastHit> PhysicsWorld::linecast(const Vec3& from, const Vec3& to, LayerMask mask,
                                                 QueryTriggers triggers) {
  Vec3 d = to - from;
  float len = glm::length(d);
  if (len <= 1e-9f) return std::nullopt;
  return raycast(Ray{from, d / len}, len, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::sphere_cast(const Ray& ray, float radius, float max_distance, LayerMask mask,
                                                    QueryTriggers triggers) {
  float len = glm::length(ray.direction);
  if (!(len > 1e-12f) || max_distance < 0 || !(radius > 0)) return std::nullopt;
  sync();
  Vec3 dir = ray.direction / len;
  float reach = cast_length(max_distance);
  bool hit_triggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queries_hit_triggers);
  btSphereShape sphere(radius);
  SweepCollector cb(*impl_, mask, hit_triggers);
  btTransform a(btQuaternion::getIdentity(), physics_detail::to_bt(ray.origin));
  btTransform b(btQuaternion::getIdentity(), physics_detail::to_bt(ray.origin + dir * reach));
  impl_->dynamics.convexSweepTest(&sphere, a, b, cb);
  if (!cb.entry) return std::nullopt;
  float d = cb.m_closestHitFraction * reach;
  if (!within(d, max_distance)) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.entry->collider;
  hit.distance = std::min(d, max_distance);
  hit.point = physics_detail::from_bt(cb.point);
  hit.normal = physics_detail::from_bt(cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0));
  return hit;
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(const Vec3& center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
  if (!(radius > 0)) return {};
  sync();
  bool hit_triggers =
      triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && queries_hit_triggers);
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), physics_detail::to_bt(center)));
  OverlapCollector cb(*impl_, mask, hit_triggers);
  cb.probe = &probe;
  impl_->dynamics.contactTest(&probe, cb);
  return cb.found;
}

// ---------------------------------------------------------------- pointer notices

void PhysicsWorld::frame_begin(World& world) { deliver_pointer(); }

void PhysicsWorld::deliver_pointer() {
  Input& in = world_.input();
  bool mouse_busy = in.mouse_present && (in.mouse_button_down(0) || in.mouse_button(0) || in.mouse_button_up(0));
  if (!mouse_busy && in.touches().empty()) return;  // the common frame: no camera lookup
  Camera* cam = Camera::main(world_);
  auto pick = [&](Vec2 screen) -> Collider* {
    if (!cam) return nullptr;
    Ray r = cam->screen_point_to_ray({screen.x, screen.y, 0});
    auto hit = raycast(r, cam->far_clip_plane, cam->culling_mask & kDefaultRaycastLayers);
    return hit ? hit->collider.get() : nullptr;
  };
  auto send = [](Collider* c, void (Component::*fn)(const PointerEvent&), const PointerEvent& e) {
    if (!c) return;
    std::vector<Ref<Component>> targets;
    for (auto& comp : c->game_object().components()) targets.push_back(comp->ref());
    for (auto& t : targets)
      if (Component* comp = t.get(); comp && comp->is_active_and_enabled()) (comp->*fn)(e);
  };
  auto press = [&](int id, Vec2 pos, int button) {
    // A press on a button of the interface is the button's, not also the object's behind it.
    if (ui::takes_tap_at(world_, pos)) return;
    Collider* c = pick(pos);
    if (!c) return;
    impl_->pressed[id] = c->ref<Collider>();
    PointerEvent e{id, button, pos, {0, 0}, pos, 1};
    send(c, &Component::on_pointer_down, e);
  };
  auto drag = [&](int id, Vec2 pos, Vec2 delta, int button) {
    auto it = impl_->pressed.find(id);
    if (it == impl_->pressed.end() || delta == Vec2(0, 0)) return;
    PointerEvent e{id, button, pos, delta, pos, 0};
    send(it->second.get(), &Component::on_drag, e);
  };
  auto release = [&](int id, Vec2 pos, int button) {
    auto it = impl_->pressed.find(id);
    if (it == impl_->pressed.end()) return;
    Ref<Collider> was = it->second;
    impl_->pressed.erase(it);
    PointerEvent e{id, button, pos, {0, 0}, pos, 1};
    send(was.get(), &Component::on_pointer_up, e);
    if (was && pick(pos) == was.get()) send(was.get(), &Component::on_pointer_click, e);
  };

  // As in the interface's event system: with touch simulation the mouse's presses arrive as
  // a touch of their own, so the mouse is read only without it, and real fingers always.
  if (in.mouse_present && !in.simulate_touch_with_mouse) {
    if (in.mouse_button_down(0)) press(-1, in.mouse_position(), 0);
    else if (in.mouse_button(0)) drag(-1, in.mouse_position(), in.mouse_delta(), 0);
    if (in.mouse_button_up(0)) release(-1, in.mouse_position(), 0);
  }
  for (const Touch& t : in.touches()) {
    switch (t.phase) {
      case TouchPhase::Began: press(t.finger_id, t.position, 0); break;
      case TouchPhase::Moved: drag(t.finger_id, t.position, t.delta_position, 0); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: release(t.finger_id, t.position, 0); break;
      case TouchPhase::Stationary: break;
    }
  }
}

}  // namespace hw::engine
