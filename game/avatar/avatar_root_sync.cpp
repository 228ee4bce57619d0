/*
 * Streams the root pose and replays received poses as timed glides. on_serialize_view stores a
 * glide's start, end and duration, and update advances along it on avatars that are not owned
 * here.
 */
#include "game/avatar/avatar_root_sync.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"

namespace hw::game {

using namespace engine;

// An object without a NetworkView counts as owned, so update leaves it alone.
bool AvatarRootSync::owned() const {
  auto* v = game_object().get_component<NetworkView>();
  return !v || v->is_mine();
}

void AvatarRootSync::on_serialize_view(NetStream& s) {
  if (s.is_writing()) {
    s.send_next(transform().position());
    s.send_next(transform().rotation());
    return;
  }
  Vec3 p = s.receive_vec3(transform().position());
  Quat q = s.receive_quat(transform().rotation());
  // A near-zero quaternion is refused because normalising it would divide by almost nothing.
  if (s.bad() || !std::isfinite(glm::dot(p, p)) || !std::isfinite(glm::dot(q, q)) || glm::dot(q, q) < 1e-6f) return;
  q = glm::normalize(q);
  double now = world().time().time();
  // Deliveries 0.1 s apart give a 0.1 s glide; a 3 s gap is capped at 0.5 s.
  if (last_receive_s_ >= 0.0) interval_s_ = std::clamp(static_cast<float>(now - last_receive_s_), 0.02f, 0.5f);
  else interval_s_ = default_interval_s;
  last_receive_s_ = now;
  bool snap = !has_target_ || glm::length(p - transform().position()) > teleport_distance;
  from_pos_ = snap ? p : transform().position();
  from_rot_ = snap ? q : transform().rotation();
  to_pos_ = p;
  to_rot_ = q;
  elapsed_s_ = 0.0f;
  has_target_ = true;
  if (snap) transform().set_position_and_rotation(p, q);
}

void AvatarRootSync::update() {
  if (!has_target_ || owned()) return;
  elapsed_s_ += world().time().delta_time();
  float t = clamp01(elapsed_s_ / interval_s_);
  Vec3 held_pos[2];
  Quat held_rot[2];
  // Moving the root drags its children, so their world poses are saved first and restored
  // afterwards.
  for (int i = 0; i < 2; ++i)
    if (GameObject* o = pinned[i].get()) {
      held_pos[i] = o->transform().position();
      held_rot[i] = o->transform().rotation();
    }
  transform().set_position_and_rotation(glm::mix(from_pos_, to_pos_, t), quat_slerp(from_rot_, to_rot_, t));
  for (int i = 0; i < 2; ++i)
    if (GameObject* o = pinned[i].get()) o->transform().set_position_and_rotation(held_pos[i], held_rot[i]);
}

}  // namespace hw::game
