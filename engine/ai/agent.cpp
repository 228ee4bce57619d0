#include "engine/ai/agent.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ai/health.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/physics_world.hpp"

namespace hw::engine {

namespace {
constexpr float kArrived_m = 0.5f;
constexpr float kAttackKeep = 1.25f;  // an attack goes on until the target is this much beyond reach
constexpr float kTurnRate_deg = 360.0f;
constexpr float kSnap_m = 6.0f;  // a copy further off than this jumps to the stream

float flat_distance(const Vec3& a, const Vec3& b) { return glm::length(Vec3(a.x - b.x, 0, a.z - b.z)); }
}  // namespace

const char* to_string(AiState s) {
  switch (s) {
    case AiState::Patrol: return "patrol";
    case AiState::Investigate: return "investigate";
    case AiState::Chase: return "chase";
    case AiState::Attack: return "attack";
    case AiState::GiveUp: return "give up";
  }
  return "?";
}

AiState next_ai_state(AiState state, const AiSenses& in, const AiKind& kind) {
  if (in.has_target && state == AiState::Attack && in.target_distance <= kind.attack_reach * kAttackKeep)
    return AiState::Attack;
  if (in.has_target && in.sees_target)
    return in.target_distance <= kind.attack_reach ? AiState::Attack : AiState::Chase;
  switch (state) {
    case AiState::Patrol: return in.heard_noise ? AiState::Investigate : AiState::Patrol;
    case AiState::Investigate:
      if (in.heard_noise) return AiState::Investigate;
      return in.arrived && in.time_in_state >= kind.investigate_look_s ? AiState::Patrol : AiState::Investigate;
    case AiState::Chase:
      if (!in.has_target || in.unseen_s >= kind.lose_sight_s) return AiState::GiveUp;
      return in.target_distance <= kind.attack_reach ? AiState::Attack : AiState::Chase;
    case AiState::Attack: return in.has_target ? AiState::Chase : AiState::GiveUp;
    case AiState::GiveUp:
      if (in.heard_noise) return AiState::Investigate;
      return in.time_in_state >= kind.give_up_pause_s ? AiState::Patrol : AiState::GiveUp;
  }
  return state;
}

bool AiAgent::authoritative() const {
  const NetworkView* v = game_object().get_component<NetworkView>();
  return !v || v->is_mine();
}

float AiAgent::time_in_state() const { return static_cast<float>(world().time().time() - state_since_); }

void AiAgent::set_state(AiState s) { enter(s); }

void AiAgent::chase(AiTarget& t) {
  target_ = t.ref<AiTarget>();
  last_seen_ = world().time().time();
  last_known_ = t.transform().position();
  enter(AiState::Chase);
}

void AiAgent::hear(const Vec3& position) {
  destination_ = position;
  enter(AiState::Investigate);
  has_destination_ = false;
}

Vec3 AiAgent::eyes() const { return transform().position() + vec::up * kind.eye_height; }

void AiAgent::on_enabled() {
  NetworkBehaviour::on_enabled();
  if (!rng_seeded_) {
    rng_.seed(static_cast<std::uint32_t>(game_object().id() * 2654435761u + 17u));
    rng_seeded_ = true;
  }
  if (!home_set_) {
    home_ = transform().position();
    home_set_ = true;
  }
  state_since_ = world().time().time();
  // Spread the agents' thinking over the interval, so a hundred do not all look at once.
  next_think_ = state_since_ + kind.think_interval_s * static_cast<double>(game_object().id() % 10) / 10.0;
  if (authoritative()) join_crowd();
}

void AiAgent::on_disabled() {
  leave_crowd();
  NetworkBehaviour::on_disabled();
}

void AiAgent::on_destroyed() { leave_crowd(); }

void AiAgent::join_crowd() {
  if (crowd_handle_ >= 0 || !NavSurface::of(world()).baked()) return;
  CrowdAgentParams p;
  p.radius = kind.radius;
  p.max_speed = state_ == AiState::Chase ? kind.run_speed : kind.walk_speed;
  auto h = AiCrowd::of(world()).add(world(), transform().position() - vec::up * base_offset, p);
  if (!h) {
    world().log().warning(logcat::ai, "AI agent " + game_object().name() + " is not on the navigation surface");
    return;
  }
  crowd_handle_ = *h;
  has_destination_ = false;
  // The surface is voxelised, so it floats up to a cell above the floor: measure the gap
  // once, where the agent joins, and stand on the floor from then on.
  ground_bias_ = 0;
  if (auto* physics = world().system<PhysicsWorld>()) {
    Vec3 at = AiCrowd::of(world()).position(crowd_handle_);
    for (const RaycastHit& hit : physics->raycast_all(Ray{at + vec::up * 0.5f, vec::down}, 1.2f, kDefaultRaycastLayers,
                                                      QueryTriggers::Ignore)) {
      const Transform* t = hit.transform();
      if (t && (t == &transform() || t->is_child_of(transform()))) continue;
      ground_bias_ = std::clamp(hit.point.y - at.y, -0.4f, 0.4f);
      break;
    }
  }
}

void AiAgent::leave_crowd() {
  if (crowd_handle_ < 0) return;
  AiCrowd::of(world()).remove(crowd_handle_);
  crowd_handle_ = -1;
}

void AiAgent::enter(AiState s) {
  bool changed = s != state_;
  state_ = s;
  state_since_ = world().time().time();
  if (s == AiState::GiveUp) target_.reset();
  if (crowd_handle_ >= 0) {
    CrowdAgentParams p;
    p.radius = kind.radius;
    p.max_speed = (s == AiState::Chase || s == AiState::Attack) ? kind.run_speed : kind.walk_speed;
    AiCrowd::of(world()).set_params(crowd_handle_, p);
    if (s == AiState::Attack || s == AiState::GiveUp) {
      AiCrowd::of(world()).stop(crowd_handle_);
      has_destination_ = false;
    }
  }
  if (changed) state_changed.emit(s);
}

AiTarget* AiAgent::nearest_visible(float& distance) {
  AiTarget* best = nullptr;
  distance = 0;
  Vec3 from = eyes();
  Vec3 forward = transform().forward();
  for (const Ref<AiTarget>& r : AiSenseBoard::of(world()).live_targets()) {
    AiTarget* t = r.get();
    if (!t || !t->alive()) continue;
    float d = flat_distance(t->transform().position(), transform().position());
    if (best && d >= distance) continue;
    if (!can_see(world(), from, forward, kind.sight, *t, &transform())) continue;
    best = t;
    distance = d;
  }
  return best;
}

bool AiAgent::noise_near(Vec3& where) {
  if (!kind.hears) return false;
  Vec3 me = transform().position();
  float best = 1e30f;
  bool found = false;
  for (const Ref<AiTarget>& r : AiSenseBoard::of(world()).live_targets()) {
    AiTarget* t = r.get();
    if (!t || !t->alive()) continue;
    float radius = t->noise_radius(kind.hearing_range);
    float d = flat_distance(t->transform().position(), me);
    if (radius > 0 && d <= radius && d < best) {
      best = d;
      where = t->transform().position();
      found = true;
    }
  }
  double now = world().time().time();
  for (const AiNoise& n : AiSenseBoard::of(world()).noises) {
    if (now - n.time > 1.0) continue;
    float d = flat_distance(n.position, me);
    if (d <= n.radius && d < best) {
      best = d;
      where = n.position;
      found = true;
    }
  }
  return found;
}

void AiAgent::next_patrol_point() {
  std::vector<Vec3> points;
  for (const Ref<Transform>& p : patrol_points)
    if (p) points.push_back(p->position());
  if (!points.empty()) {
    destination_ = points[patrol_index_ % points.size()];
    ++patrol_index_;
  } else {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Vec3 offset(u(rng_), 0, u(rng_));
    Vec3 goal = home_ + offset * kind.patrol_radius;
    auto hit = NavSurface::of(world()).sample_position(goal, kind.patrol_radius);
    destination_ = hit ? hit->position : home_;
  }
  has_destination_ = AiCrowd::of(world()).move_to(world(), crowd_handle_, destination_);
}

void AiAgent::think() {
  double now = world().time().time();
  if (target_ && !target_->alive()) target_.reset();
  float seen_distance = 0;
  AiTarget* seen = nearest_visible(seen_distance);
  if (seen) {
    target_ = seen->ref<AiTarget>();
    last_seen_ = now;
    last_known_ = seen->transform().position();
  }
  AiSenses in;
  in.has_target = static_cast<bool>(target_);
  in.sees_target = seen != nullptr;
  in.target_distance = target_ ? flat_distance(target_->transform().position(), transform().position()) : 0;
  Vec3 noise(0);
  in.heard_noise = !in.has_target && noise_near(noise);
  AiCrowd& crowd = AiCrowd::of(world());
  in.arrived = !has_destination_ || crowd.remaining_distance(crowd_handle_) <= kArrived_m;
  in.time_in_state = static_cast<float>(now - state_since_);
  in.unseen_s = static_cast<float>(now - last_seen_);
  AiState next = next_ai_state(state_, in, kind);
  if (next == AiState::Investigate && in.heard_noise) {
    bool fresh = state_ != AiState::Investigate || flat_distance(noise, destination_) > 1.0f;
    destination_ = noise;
    if (fresh) {
      enter(AiState::Investigate);
      has_destination_ = crowd.move_to(world(), crowd_handle_, destination_);
    }
  } else if (next != state_) {
    enter(next);
  }
  act();
}

void AiAgent::act() {
  AiCrowd& crowd = AiCrowd::of(world());
  double now = world().time().time();
  switch (state_) {
    case AiState::Patrol: {
      bool arrived = !has_destination_ || crowd.remaining_distance(crowd_handle_) <= kArrived_m;
      if (arrived) next_patrol_point();
      break;
    }
    case AiState::Investigate:
      if (!has_destination_) has_destination_ = crowd.move_to(world(), crowd_handle_, destination_);
      break;
    case AiState::Chase: {
      // While in sight it is followed; out of sight, the agent goes where it was last seen.
      bool fresh = target_ && now - last_seen_ <= kind.think_interval_s + 1e-6;
      Vec3 goal = fresh ? target_->transform().position() : last_known_;
      destination_ = goal;
      has_destination_ = crowd.move_to(world(), crowd_handle_, goal);
      break;
    }
    case AiState::Attack: {
      AiTarget* t = target_.get();
      if (!t || now < attack_ready_) break;
      attack_ready_ = now + kind.attack_cooldown_s;
      if (auto* anim = game_object().get_component<anim::Animator>()) anim->set_trigger("Attack");
      if (auto* r = t->game_object().get_component<DamageReceiver>()) r->damage(kind.attack_damage);
      attacked.emit(*t);
      break;
    }
    case AiState::GiveUp: break;
  }
}

void AiAgent::update() {
  bool mine = authoritative();
  if (!mine) {
    leave_crowd();
    follow_stream(world().time().delta_time());
    return;
  }
  if (crowd_handle_ < 0) {
    join_crowd();
    if (crowd_handle_ < 0) return;
    // Taken over mid-way: the streamed target and state go on from here.
    if (stream_target_view_ && !target_)
      if (AiTarget* t = target_by_view(stream_target_view_)) {
        target_ = t->ref<AiTarget>();
        last_seen_ = world().time().time();
        last_known_ = t->transform().position();
      }
  }
  double now = world().time().time();
  if (now >= next_think_) {
    next_think_ = now + kind.think_interval_s;
    think();
  }
}

void AiAgent::late_update() {
  float dt = world().time().delta_time();
  if (crowd_handle_ < 0) {
    drive_animator(dt);
    return;
  }
  AiCrowd& crowd = AiCrowd::of(world());
  crowd.step_once_per_frame(world());
  Vec3 p = crowd.position(crowd_handle_);
  velocity_ = crowd.velocity(crowd_handle_);
  transform().set_position(p + vec::up * (base_offset + ground_bias_));
  Vec3 look(velocity_.x, 0, velocity_.z);
  if (state_ == AiState::Attack && target_) {
    Vec3 to = target_->transform().position() - transform().position();
    look = Vec3(to.x, 0, to.z);
  }
  if (glm::length(look) > 0.05f)
    transform().set_rotation(
        rotate_towards(transform().rotation(), look_rotation(glm::normalize(look)), kTurnRate_deg * dt));
  drive_animator(dt);
}

void AiAgent::follow_stream(float dt) {
  if (!stream_pose || !has_stream_) return;
  Vec3 p = transform().position();
  if (glm::length(stream_position_ - p) > kSnap_m) {
    transform().set_position(stream_position_);
    transform().set_rotation(stream_rotation_);
  } else {
    float k = 1.0f - std::exp(-copy_smoothing * dt);
    transform().set_position(p + (stream_position_ - p) * k);
    transform().set_rotation(quat_slerp(transform().rotation(), stream_rotation_, k));
  }
  velocity_ = transform().forward() * stream_speed_;
}

void AiAgent::drive_animator(float dt) {
  auto* anim = game_object().get_component<anim::Animator>();
  if (!anim || dt <= 0) return;
  float yaw = transform().euler_angles().y;
  float turn = delta_angle(last_yaw_, yaw) / dt;
  last_yaw_ = yaw;
  if (!authoritative() && !stream_pose) return;  // another component copies the values
  Vec3 v(velocity_.x, 0, velocity_.z);
  float speed = glm::length(v);
  anim->set_float("Speed", speed);
  anim->set_float("AngularSpeed", turn);
  anim->set_float("Direction",
                  speed > 0.05f ? signed_angle_deg(transform().forward(), v / speed, vec::up) / 180.0f : 0);
  anim->set_bool("Turn Left", turn < -30.0f);
  anim->set_bool("Turn Right", turn > 30.0f);
}

int AiAgent::target_view_id() const {
  if (!target_) return 0;
  const NetworkView* v = target_->game_object().get_component<NetworkView>();
  return v ? v->view_id : 0;
}

AiTarget* AiAgent::target_by_view(int view_id) const {
  if (view_id == 0) return nullptr;
  for (const Ref<AiTarget>& r : AiSenseBoard::of(world()).live_targets()) {
    AiTarget* t = r.get();
    const NetworkView* v = t ? t->game_object().get_component<NetworkView>() : nullptr;
    if (v && v->view_id == view_id) return t;
  }
  return nullptr;
}

void AiAgent::on_serialize_view(NetStream& stream) {
  if (stream.is_writing()) {
    if (stream_pose) {
      stream.send_next(transform().position());
      stream.send_next(transform().rotation());
      stream.send_next(glm::length(Vec3(velocity_.x, 0, velocity_.z)));
    }
    stream.send_next(static_cast<int>(state_));
    stream.send_next(target_view_id());
    return;
  }
  if (stream_pose) {
    Vec3 p = stream.receive_vec3(stream_position_);
    Quat q = stream.receive_quat(stream_rotation_);
    float s = stream.receive_float(0);
    if (stream.bad() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || glm::length(q) < 0.5f)
      return;
    stream_position_ = p;
    stream_rotation_ = glm::normalize(q);
    stream_speed_ = std::isfinite(s) ? s : 0;
    has_stream_ = true;
  }
  int s = stream.receive_int(static_cast<int>(state_));
  int target = stream.receive_int(0);
  if (stream.bad()) return;
  if (s >= 0 && s <= static_cast<int>(AiState::GiveUp) && static_cast<AiState>(s) != state_) {
    state_ = static_cast<AiState>(s);
    state_since_ = world().time().time();
    state_changed.emit(state_);
  }
  stream_target_view_ = target;
  AiTarget* t = target_by_view(target);
  target_ = t ? t->ref<AiTarget>() : Ref<AiTarget>();
}

}  // namespace hw::engine
