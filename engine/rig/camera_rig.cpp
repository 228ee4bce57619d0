// Virtual cameras, the camera brain and target groups.
#include <algorithm>
#include <cmath>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/rig/camera_brain.hpp"
#include "engine/rig/target_group.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "engine/scene/camera.hpp"

namespace hw::engine {

// ---- aim axis --------------------------------------------------------------------------

float AimAxis::constrain(float v) const {
  // Infinity would never leave the wrap loops below and NaN would pass straight through them, so a
  // non-finite value falls back to 0, or to min_value when the range does not contain 0.
  if (!std::isfinite(v)) return min_value <= 0.0f && max_value >= 0.0f ? 0.0f : min_value;
  if (wrap) {
    float range = max_value - min_value;
    // An empty range would leave the loops nothing to step by, so they would never end. With
    // -180..180, 190 steps once by 360 to -170.
    if (range <= 0.0f) return min_value;
    while (v > max_value) v -= range;
    while (v < min_value) v += range;
    return v;
  }
  return std::clamp(v, min_value, max_value);
}

void AimAxis::update(float dt_s, const Input& input) {
  // A named axis overwrites input_value on each step; with an empty name the last written value
  // stays and keeps turning the axis until code changes it.
  if (!input_axis_name.empty()) input_value = input.axis(input_axis_name);
  // Input 0.5 at 300 degrees per second over 0.02 s turns the axis by 3 degrees.
  float delta = input_value * max_speed * dt_s;
  value = constrain(value + (invert ? -delta : delta));
}

// ---- virtual camera --------------------------------------------------------------------

VirtualCameraSet& virtual_cameras(World& world) { return world.shared<VirtualCameraSet>(); }

VirtualCamera* VirtualCameraSet::live() const {
  VirtualCamera* best = nullptr;
  for (const auto& r : cameras) {
    VirtualCamera* c = r.get();
    // Cameras on inactive objects may still be listed, so the state is checked here as well as on
    // enabling.
    if (!c || !c->is_active_and_enabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activation_order() > best->activation_order()))
      best = c;
  }
  return best;
}

void VirtualCamera::set_follow(GameObject* target) { follow = target ? target->ref() : Ref<GameObject>(); }

void VirtualCamera::on_enabled() {
  auto& set = virtual_cameras(world());
  // Dropping this camera's earlier entry along with dead handles keeps it from being listed twice.
  std::erase_if(set.cameras, [&](const Ref<VirtualCamera>& r) { return !r || r.get() == this; });
  // Incremented before use, so the first camera enabled gets 1 and 0 is left for one never
  // enabled.
  activation_order_ = ++set.next_order;
  set.cameras.push_back(ref<VirtualCamera>());
}

void VirtualCamera::on_disabled() {
  auto& set = virtual_cameras(world());
  std::erase_if(set.cameras, [&](const Ref<VirtualCamera>& r) { return !r || r.get() == this; });
}

void VirtualCamera::on_first_active() {
  // Start the aim where the transform already looks (euler_from_quat gives 0..360).
  Vec3 e = transform().euler_angles();
  // The angles are made signed before constraining. A pitch of 350 becomes -10; left as 350, the
  // default -70..70 clamp would turn it into 70.
  pov.horizontal.value = pov.horizontal.constrain(e.y > 180.0f ? e.y - 360.0f : e.y);
  pov.vertical.value = pov.vertical.constrain(e.x > 180.0f ? e.x - 360.0f : e.x);
  state_position_ = transform().position();
  state_rotation_ = transform().rotation();
}

void VirtualCamera::update_state(float dt_s) {
  Vec3 pos = transform().position();
  // The offset is added in world axes, so it does not swing round when the target turns.
  if (GameObject* f = follow.get()) pos = f->transform().position() + follow_offset;
  Quat rot = transform().rotation();
  if (use_pov_aim) {
    const Input& in = world().input();
    pov.horizontal.update(dt_s, in);
    pov.vertical.update(dt_s, in);
    rot = quat_from_euler(pov.vertical.value, pov.horizontal.value, 0.0f);
  } else if (GameObject* l = look_at.get()) {
    Vec3 d = l->transform().position() - pos;
    // With the two points together there is no direction to look along, so the current rotation is
    // kept.
    if (glm::length(d) > 1e-6f) rot = look_rotation(d);
  }
  state_position_ = pos;
  state_rotation_ = rot;
  // The pose is written back, so with no follow target or aim stage the next step starts from this
  // one.
  transform().set_position_and_rotation(pos, rot);
}

// ---- brain -----------------------------------------------------------------------------

void CameraBrain::on_created() {
  if (auto* c = game_object().get_component<Camera>()) {
    camera_ = c->ref<Camera>();
  } else {
    world().log().error(logcat::game, "CameraBrain on '" + game_object().name() + "': no Camera on the object");
  }
}

void CameraBrain::late_update() {
  VirtualCamera* live = virtual_cameras(world()).live();
  // Set before the early return, so active_virtual_camera() gives nullptr once no camera is live.
  active_ = live ? live->ref<VirtualCamera>() : Ref<VirtualCamera>();
  if (!live) return;
  live->update_state(world().time().delta_time());
  if (Camera* cam = camera_.get()) {
    // When both share one object, update_state has already moved the transform, and only the field
    // of view is left to copy.
    if (&cam->game_object() != &live->game_object())
      cam->transform().set_position_and_rotation(live->state_position(), live->state_rotation());
    cam->field_of_view = live->field_of_view;
  }
}

// ---- target group ----------------------------------------------------------------------

int CameraTargetGroup::find_member(const Transform& t) const {
  for (std::size_t i = 0; i < targets.size(); ++i)
    if (targets[i].object.get() == &t.game_object()) return static_cast<int>(i);
  return -1;
}

void CameraTargetGroup::add_member(Transform& t, float weight, float radius) {
  int i = find_member(t);
  if (i >= 0) {
    targets[static_cast<std::size_t>(i)].weight = weight;
    targets[static_cast<std::size_t>(i)].radius = radius;
    return;
  }
  targets.push_back(Target{t.game_object().ref(), weight, radius});
}

void CameraTargetGroup::remove_member(const Transform& t) {
  int i = find_member(t);
  // Erasing shifts later members down by one, so indices from find_member do not survive a
  // removal.
  if (i >= 0) targets.erase(targets.begin() + i);
}

bool CameraTargetGroup::is_empty() const {
  for (const auto& m : targets)
    if (m.object && m.weight > 0.0f) return false;
  return true;
}

Vec3 CameraTargetGroup::weighted_center() const {
  Vec3 sum{0, 0, 0};
  float w = 0.0f;
  for (const auto& m : targets) {
    if (!m.object || m.weight <= 0.0f) continue;
    // Weights 1 and 3 at x = 0 and x = 4 give a sum of 12 over a weight of 4, so the centre is x =
    // 3.
    sum += m.object->transform().position() * m.weight;
    w += m.weight;
  }
  return w > 0.0f ? sum / w : transform().position();
}

float CameraTargetGroup::bounding_radius() const {
  Vec3 c = weighted_center();
  float r = 0.0f;
  for (const auto& m : targets) {
    if (!m.object || m.weight <= 0.0f) continue;
    // The sphere is measured from the weighted centre, so a light, distant member widens it a lot.
    // A member 5 m away with radius 1 needs 6.
    r = std::max(r, glm::length(m.object->transform().position() - c) + m.radius);
  }
  return r;
}

void CameraTargetGroup::late_update() {
  if (!is_empty()) transform().set_position(weighted_center());
}

}  // namespace hw::engine
