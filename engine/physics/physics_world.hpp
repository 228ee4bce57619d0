#pragma once
// PhysicsWorld: the one Bullet world of an engine World, as a world system. Components
// (colliders, bodies, character movement, wheels) register themselves while enabled;
// PhysicsWorld::of(world) makes the system on first use.
//
// Each fixed step (after the components' fixed_update): wheels apply their forces, the
// Bullet world steps once by the fixed step, bodies move their objects, then trigger and
// collision notices go out, sorted by the registration order of the two colliders so the
// order is the same on every run. Notices reach every component of both objects (also
// disabled ones, so a notice can enable a behaviour); a collider that is disabled or
// destroyed while overlapping leaves its pairs without an exit notice.
//
// Free flight is integrated exactly for gravity: Bullet's semi-implicit step overshoots
// a fall by g*h^2/2 per step (2 % after one second at 0.02 s), so bodies without contacts
// or grounded wheels in a step get that term taken back. Supported bodies are left to
// Bullet, so a body at rest reads zero velocity.
//
// Coordinates pass to Bullet unchanged; see bullet_convert.hpp for why that is right for
// the engine's left-handed reading.
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/world_system.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/scene/ray.hpp"

namespace hw::engine {

class World;
class Collider;
class Rigidbody;
class CharacterController;
class WheelCollider;

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world's physics, added as a system on first use.
  static PhysicsWorld& of(World& world);

  Vec3 gravity() const { return gravity_; }
  void set_gravity(const Vec3& g);
  // Whether casts with QueryTriggers::UseGlobal hit trigger colliders.
  bool queries_hit_triggers = true;

  // ---- casts (a hit at exactly max_distance counts) ----
  std::optional<RaycastHit> raycast(const Ray& ray, float max_distance = kInfinity,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float max_distance = kInfinity,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return raycast(Ray{origin, direction}, max_distance, mask, triggers);
  }
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> raycast_all(const Ray& ray, float max_distance = kInfinity,
                                      LayerMask mask = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
  // The first hit going from `from` to `to`.
  std::optional<RaycastHit> linecast(const Vec3& from, const Vec3& to, LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::optional<RaycastHit> sphere_cast(const Ray& ray, float radius, float max_distance = kInfinity,
                                        LayerMask mask = kDefaultRaycastLayers,
                                        QueryTriggers triggers = QueryTriggers::UseGlobal);
  std::vector<Collider*> overlap_sphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::UseGlobal);

  std::uint64_t steps() const { return steps_; }
  std::size_t collider_count() const;

  // ---- world system ----
  void frame_begin(World&) override;  // pointer notices on colliders
  void physics_step(World&, float dt_s) override;
  void object_removed(GameObject& object) override;

  // ---- used by the physics components ----
  void register_collider(Collider& c);
  void unregister_collider(Collider& c);
  void refresh_collider(Collider& c);
  void register_body(Rigidbody& b);
  void unregister_body(Rigidbody& b);
  void refresh_body(Rigidbody& b);
  void register_wheel(WheelCollider& w);
  void unregister_wheel(WheelCollider& w);
  // Brings Bullet up to date with registrations and moved transforms; casts call it.
  void sync();

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void deliver_notices();
  void deliver_pointer();
  World& world_;
  Vec3 gravity_{0, -9.81f, 0};
  std::uint64_t steps_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hw::engine
