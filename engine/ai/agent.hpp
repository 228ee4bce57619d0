#pragma once
// AiAgent: one AI-driven creature (a zombie, the networked monster). Its kind gives the
// numbers; a small state machine picks what to do; the world's crowd steers it over the
// navigation surface; an attack in reach damages the target's DamageReceiver.
//
//   Patrol       walk the patrol points in turn (or random points around home)
//   Investigate  walk to a heard noise and look around there
//   Chase        run after the nearest visible living target, then to where it was last seen
//   Attack       in reach: face it and hit it once per cool-down
//   GiveUp       stand a moment after losing the target, then patrol again
//
// Networked: only the client that owns the object's view (the master, which spawns
// them) thinks and steers; it streams the pose, speed, state and target, and the copies
// follow the stream smoothly. When ownership moves (the room hands the objects of a
// leaving master to the new one), the new owner's copy joins its crowd where it stands
// and goes on in the streamed state after the streamed target.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/ai/crowd.hpp"
#include "engine/ai/perception.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/signal.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {

class Transform;

enum class AiState : std::uint8_t { Patrol, Investigate, Chase, Attack, GiveUp };
const char* to_string(AiState s);

struct AiKind {
  std::string name = "agent";
  float walk_speed = 1.2f;  // m/s, patrol and investigate
  float run_speed = 3.2f;   // m/s, chase
  float radius = 0.4f;      // m
  float eye_height = 1.6f;  // m above the origin
  SightCone sight;          // range, angle, blockers
  bool hears = true;
  float hearing_range = 8.0f;  // m for a walking target; running carries twice as far
  float attack_reach = 1.6f;   // m between origins, horizontally
  float attack_cooldown_s = 1.5f;
  float attack_damage = 34.0f;
  float lose_sight_s = 4.0f;        // chase without sight this long: give up
  float investigate_look_s = 3.0f;  // looking around at a noise
  float give_up_pause_s = 2.0f;
  float patrol_radius = 12.0f;    // m around home, without patrol points
  float think_interval_s = 0.1f;  // senses are sampled this often
};

// What one think saw. Kept apart from the agent so the state table can be tested alone.
struct AiSenses {
  bool has_target = false;  // a living target is being followed or was just seen
  bool sees_target = false;
  float target_distance = 0;  // m, horizontal
  bool heard_noise = false;
  bool arrived = false;     // at the current destination
  float time_in_state = 0;  // s
  float unseen_s = 0;       // s since the target was last seen
};

AiState next_ai_state(AiState state, const AiSenses& in, const AiKind& kind);

class AiAgent : public NetworkBehaviour {
 public:
  AiKind kind;
  std::vector<Ref<Transform>> patrol_points;
  // Copies: stream the pose and follow it (off when another component streams the pose).
  bool stream_pose = true;
  float base_offset = 0;      // m from the surface to the object's origin
  float copy_smoothing = 10;  // 1/s: how fast a copy closes the gap to the streamed pose

  AiState state() const { return state_; }
  AiTarget* target() const { return target_.get(); }
  bool authoritative() const;
  bool in_crowd() const { return crowd_handle_ >= 0; }
  Vec3 velocity() const { return velocity_; }
  float time_in_state() const;
  // Forces a state (tests, scripted scenes); the target is kept.
  void set_state(AiState s);
  void chase(AiTarget& t);
  void hear(const Vec3& position);

  Signal<AiState> state_changed;
  Signal<AiTarget&> attacked;

  void on_serialize_view(NetStream& stream) override;

 protected:
  void on_enabled() override;
  void on_disabled() override;
  void on_destroyed() override;
  void update() override;
  void late_update() override;

 private:
  void join_crowd();
  void leave_crowd();
  void think();
  AiTarget* nearest_visible(float& distance);
  bool noise_near(Vec3& where);
  void enter(AiState s);
  void act();
  void next_patrol_point();
  void follow_stream(float dt);
  void drive_animator(float dt);
  Vec3 eyes() const;
  AiTarget* target_by_view(int view_id) const;
  int target_view_id() const;

  AiState state_ = AiState::Patrol;
  double state_since_ = 0;
  Ref<AiTarget> target_;
  double last_seen_ = 0;
  Vec3 last_known_{0};
  Vec3 destination_{0};
  bool has_destination_ = false;
  Vec3 home_{0};
  bool home_set_ = false;
  std::size_t patrol_index_ = 0;
  double next_think_ = 0;
  double attack_ready_ = 0;
  int crowd_handle_ = -1;
  float ground_bias_ = 0;  // m from the voxelised surface down to the floor
  Vec3 velocity_{0};
  float last_yaw_ = 0;
  std::minstd_rand rng_;
  bool rng_seeded_ = false;
  // Streamed pose on copies.
  Vec3 stream_position_{0};
  Quat stream_rotation_{1, 0, 0, 0};
  float stream_speed_ = 0;
  int stream_target_view_ = 0;
  bool has_stream_ = false;
};

}  // namespace hw::engine
