#pragma once
// What AI agents perceive: targets (the players) and noises.
//
// A target registers itself with its world while enabled, so agents never search the
// scene for players. Its footsteps are heard from its own speed: standing still makes no
// sound, walking is heard within an agent's hearing range, running within twice that.
// Other noises (a door, a dropped item) are emitted with their own radius and heard for
// a short while.
//
// Sight is a view cone (range and full angle) and a line cast from the eyes to the
// target's eye point: the first thing the line meets must belong to the target, so a
// wall, a tree or another player in between hides it. Trigger volumes do not block.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/physics_types.hpp"

namespace hw::engine {

class World;
class DamageReceiver;

class AiTarget : public Component {
 public:
  float eye_height = 1.5f;     // m above the object's origin: where agents look
  float moving_speed = 0.3f;   // m/s: slower than this makes no footsteps
  float running_speed = 3.0f;  // m/s: from this on the steps are loud

  Vec3 eye_point() const;
  // Horizontal speed over the last frame.
  float speed() const { return speed_; }
  // How far its steps carry for an agent with the given hearing range; 0 when silent.
  float noise_radius(float hearing_range) const;
  // Active and not dead.
  bool alive() const;

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void late_update() override;

 private:
  Vec3 last_{0};
  bool has_last_ = false;
  float speed_ = 0;
};

struct AiNoise {
  Vec3 position{0};
  float radius = 0;
  double time = 0;
};

// The world's perceivable things.
struct AiSenseBoard {
  std::vector<Ref<AiTarget>> targets;
  std::vector<AiNoise> noises;
  static AiSenseBoard& of(World& world);
  // Live targets (dead handles are dropped).
  const std::vector<Ref<AiTarget>>& live_targets();
};

// A noise heard within `radius` of `position` for the next second.
void emit_noise(World& world, const Vec3& position, float radius);

struct SightCone {
  float range = 18.0f;    // m
  float angle_deg = 110;  // full angle of the cone
  LayerMask blockers = kDefaultRaycastLayers;
};

// The cone and the line cast. `self` is skipped by the cast (the looker's own colliders).
bool can_see(World& world, const Vec3& eyes, const Vec3& forward, const SightCone& cone, const AiTarget& target,
             const Transform* self);

}  // namespace hw::engine
