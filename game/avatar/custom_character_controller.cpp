#include "game/avatar/custom_character_controller.hpp"

#include <cmath>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_view.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/camera.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/core/tags.hpp"

namespace hw::game {

using namespace engine;
namespace names = avatar_names;

namespace {

// Flattened onto the ground plane; a vector this short (a camera looking straight up
// or down) gives no direction at all.
Vec3 flat_normalised(Vec3 v) {
  v.y = 0.0f;
  float len = glm::length(v);
  // Returning zero for a near-vertical vector avoids dividing by almost nothing, which would give
  // NaN or a random heading.
  return len > 0.00001f ? v / len : Vec3(0);
}

}  // namespace

// Registers Jump under its text name, so that a caller holding only the string can reach it.
void CustomCharacterController::declare_methods(MethodTable& t) { t.add("Jump", &CustomCharacterController::Jump); }

bool CustomCharacterController::owned() const {
  NetworkView* v = PV.get();
  // A missing view counts as owned, which keeps an offline avatar controllable.
  return !v || v->is_mine();
}

void CustomCharacterController::on_created() {
  if (auto* v = game_object().get_component<NetworkView>()) PV = v->ref<NetworkView>();
  else world().log().error(logcat::game, "CustomCharacterController on '" + game_object().name() + "': no NetworkView");
}

void CustomCharacterController::set_body_layers(int layer) {
  for (auto* part : {&player1, &player2, &player3, &player4, &player5, &player6, &player7, &player8, &playerText})
    if (GameObject* o = part->get()) o->set_layer(layer);
}

void CustomCharacterController::on_first_active() {
  GameObject* stick = world().find(names::kFixedJoystick);
  auto* joystick = stick ? stick->get_component<touch::FixedJoystick>() : nullptr;
  if (joystick) fixedJoystick = joystick->ref<touch::FixedJoystick>();
  else if (owned()) world().log().error(logcat::game, "CustomCharacterController: no FixedJoystick in the scene");

  if (owned()) {
    std::string missing;
    if (!anim) missing += " anim";
    if (!rig) missing += " rig";
    if (!mainCamera) missing += " mainCamera";
    if (!AimTarget) missing += " AimTarget";
    if (!head) missing += " head";
    if (!missing.empty())
      world().log().error(logcat::game, "CustomCharacterController on '" + game_object().name() + "': no" + missing);
    set_body_layers(layers::kPlayerChar);
    Camera* cam = player ? player->get_component_in_children<Camera>() : nullptr;
    if (cam) cam->culling_mask |= 1u << layers::kPlayerChar2;
    else world().log().error(logcat::game, "CustomCharacterController: no camera under 'player'");
    return;
  }
  // A copy of another player's avatar: it neither hears, sees nor simulates.
  set_body_layers(layers::kPlayerChar2);
  if (auto* al = myAL.get()) world().destroy(*al);
  if (auto* cam = game_object().get_component_in_children<Camera>()) {
    // Off at once, not only at the end of the frame: until then its virtual camera
    // would compete for this client's view.
    GameObject& carrier = cam->game_object();
    carrier.set_active(false);
    world().destroy(carrier);
  }
  if (auto* body = rig.get()) world().destroy(*body);
}

void CustomCharacterController::update() {
  if (!owned()) return;
  const float dt = world().time().delta_time();
  Input& in = world().input();

  float t = clamp01(dt * lerpMultiplier);
  touch::FixedJoystick* stick = fixedJoystick.get();
  // W/A/S/D and the arrows drive the same two values as the on-screen stick, whenever no
  // finger holds the stick.
  bool stick_held = stick && stick->pressed();
  float stick_x = stick_held ? stick->Horizontal() : in.key_axis(names::kHorizontalAxis);
  float stick_y = stick_held ? stick->Vertical() : in.key_axis(names::kVerticalAxis);
  horizontal += (stick_x - horizontal) * t;
  vertical += (stick_y - vertical) * t;

  if (GameObject* cam = mainCamera.get()) {
    // The camera hangs under the body but its pose belongs to the camera rig: turning the
    // body must not swing it (the aim ray below reads it this frame).
    Transform& ct = cam->transform();
    Vec3 cam_pos = ct.position();
    Quat cam_rot = ct.rotation();
    Vec3 own = transform().euler_angles();
    transform().set_euler_angles(Vec3(own.x, euler_from_quat(cam_rot).y, own.z));
    if (ct.is_child_of(transform())) ct.set_position_and_rotation(cam_pos, cam_rot);
  }

  bool run = in.key(names::kKeyW) && in.key(names::kKeyLeftShift) && !in.key(names::kKeyA) && !in.key(names::kKeyS) &&
             !in.key(names::kKeyD);
  if (run) Run();
  else Walk();

  // Space, or the HUD's jump button (which holds the virtual button "Jump").
  if (in.key_down(names::kKeySpace) || in.button_down(names::kJumpButton))
    if (auto* a = anim.get()) a->set_trigger(anim_params::kJump);

  GameObject* cam_obj = mainCamera.get();
  GameObject* aim = AimTarget.get();
  if (cam_obj && aim) {
    if (auto* cam = cam_obj->get_component<Camera>()) {
      const Application& app = world().app();
      Ray ray = cam->screen_point_to_ray(
          Vec3(static_cast<float>(app.screen_width / 2), static_cast<float>(app.screen_height / 2), 0.0f));
      aim->transform().set_position(ray.origin + ray.direction * 0.7f);
    }
  }
}

// Eases currentSpeed toward runningSpeed, closing 3 x dt of the gap: from 0 toward 6 at dt 0.02,
// the first frame adds 0.36. The blend floats use a fixed 1.5 scale, while animationInterpolation
// settles back to 1 ready for the next Run.
void CustomCharacterController::Walk() {
  float t = clamp01(world().time().delta_time() * 3.0f);
  animationInterpolation += (1.0f - animationInterpolation) * t;
  if (auto* a = anim.get()) {
    a->set_float(anim_params::kX, horizontal * 1.5f);
    a->set_float(anim_params::kY, vertical * 1.5f);
  }
  currentSpeed += (runningSpeed - currentSpeed) * t;
}

// Speeds up the same way as Walk; the difference is in the animation, whose scale climbs gradually
// from its current value toward 1.5 and multiplies both axes.
void CustomCharacterController::Run() {
  float t = clamp01(world().time().delta_time() * 3.0f);
  animationInterpolation += (1.5f - animationInterpolation) * t;
  if (auto* a = anim.get()) {
    a->set_float(anim_params::kX, animationInterpolation * horizontal);
    a->set_float(anim_params::kY, animationInterpolation * vertical);
  }
  currentSpeed += (runningSpeed - currentSpeed) * t;
}

void CustomCharacterController::Jump() {
  // An impulse changes velocity once, by jumpForce divided by mass. It survives later physics
  // steps because fixed_update keeps the vertical velocity.
  if (auto* body = rig.get()) body->add_force(vec::up * jumpForce, ForceMode::Impulse);
}

void CustomCharacterController::fixed_update() {
  if (!owned()) return;
  GameObject* cam = mainCamera.get();
  // With no camera there is no heading, so both directions are zero and the avatar stops
  // horizontally.
  Vec3 f = cam ? flat_normalised(cam->transform().forward()) : Vec3(0);
  Vec3 r = cam ? flat_normalised(cam->transform().right()) : Vec3(0);
  Vec3 move = f * vertical * currentSpeed + r * horizontal * currentSpeed;
  float len = glm::length(move);
  // Caps diagonal input: with both axes at 1 and speed 6, the length is about 8.49 and is scaled
  // back to 6. Shorter moves pass unchanged, so a half-pushed stick stays slower.
  if (len > currentSpeed) {
    move = len > 0.0f ? move * (currentSpeed / len) : Vec3(0);
    len = currentSpeed;
  }
  // The ratio lies between 0 and 1 after the cap; the guard covers currentSpeed still being 0 at
  // the start.
  if (auto* a = anim.get()) a->set_float(anim_params::kMagnitude, currentSpeed > 0.0f ? len / currentSpeed : 0.0f);
  if (auto* body = rig.get()) {
    // Horizontal velocity is replaced on each step, while y is carried over so that gravity and
    // jumps keep working.
    body->set_velocity(Vec3(move.x, body->velocity().y, move.z));
    body->set_angular_velocity(Vec3(0));
  }
}

void CustomCharacterController::on_serialize_view(NetStream& s) {
  anim::Animator* a = anim.get();
  GameObject* h = head.get();
  GameObject* aim = AimTarget.get();
  if (s.is_writing()) {
    // A missing object or animator still sends a neutral value: the reader takes values by
    // position, so skipping one would shift the rest.
    s.send_next(h ? h->transform().position() : Vec3(0));
    s.send_next(h ? h->transform().rotation() : quat_identity());
    s.send_next(aim ? aim->transform().position() : Vec3(0));
    s.send_next(aim ? aim->transform().rotation() : quat_identity());
    for (auto p : {anim_params::kBlend, anim_params::kX, anim_params::kY, anim_params::kMagnitude})
      s.send_next(a ? a->get_float(p) : 0.0f);
    return;
  }
  // All eight values are read, in the order written, before any is applied; a rejected stream
  // therefore leaves no half-updated pose.
  Vec3 head_pos = s.receive_vec3();
  Quat head_rot = s.receive_quat();
  Vec3 aim_pos = s.receive_vec3();
  Quat aim_rot = s.receive_quat();
  float values[4];
  for (float& v : values) v = s.receive_float();
  // A short, mistyped or non-finite stream (a broken or hostile peer) changes nothing.
  bool finite = std::isfinite(glm::dot(head_pos, head_pos)) && std::isfinite(glm::dot(aim_pos, aim_pos)) &&
                std::isfinite(glm::dot(head_rot, head_rot)) && std::isfinite(glm::dot(aim_rot, aim_rot));
  for (float v : values) finite = finite && std::isfinite(v);
  // Squared length is 1 for a unit quaternion and 0 for an all-zero one, which is finite but
  // describes no rotation.
  bool rotations = glm::dot(head_rot, head_rot) > 1e-6f && glm::dot(aim_rot, aim_rot) > 1e-6f;
  if (s.bad() || !finite || !rotations) return;
  if (h) h->transform().set_position_and_rotation(head_pos, head_rot);
  if (aim) aim->transform().set_position_and_rotation(aim_pos, aim_rot);
  if (a) {
    a->set_float(anim_params::kBlend, values[0]);
    a->set_float(anim_params::kX, values[1]);
    a->set_float(anim_params::kY, values[2]);
    a->set_float(anim_params::kMagnitude, values[3]);
  }
}

}  // namespace hw::game
