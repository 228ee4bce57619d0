#include "game/avatar/camera_targets.hpp"

#include "engine/core/world.hpp"
#include "engine/rig/rig_builder.hpp"
#include "engine/rig/target_group.hpp"
#include "engine/rig/two_bone_ik.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "game/avatar/avatar_names.hpp"

namespace hw::game {

using namespace engine;
namespace names = avatar_names;

void cameratarget::update() {
  GameObject* moving = lightT.get();
  GameObject* followed = camT.get();
  if (!moving || !followed) return;
  Transform& m = moving->transform();
  const Transform& f = followed->transform();
  // t is a fraction per frame, not scaled by delta time: 0 holds still, 1 snaps to the target, and
  // 0.1 leaves 0.9 and then 0.81 of a turn after two frames.
  m.set_position(vec_slerp(m.position(), f.position(), t));
  m.set_rotation(quat_slerp(m.rotation(), f.rotation(), t));
}

void findcvc::on_first_active() {
  if (auto* v = game_object().get_component<VirtualCamera>()) vcam = v->ref<VirtualCamera>();
  else world().log().error(logcat::game, "findcvc on '" + game_object().name() + "': no virtual camera on the object");
}

void findcvc::update() {
  GameObject* target = world().find_with_tag(names::kCameraTargetTag);
  CameraTarget = target ? target->ref() : Ref<GameObject>();
  if (!target) {
    // Said once per absence: the lookup runs every frame.
    if (!reported_missing_) world().log().error(logcat::game, "findcvc: no object tagged \"CameraTarget\"");
    reported_missing_ = true;
    return;
  }
  reported_missing_ = false;
  if (VirtualCamera* v = vcam.get()) v->set_follow(target);
}

void FindTargetCamera::on_first_active() {
  GameObject* target = world().find_with_tag(names::kCameraTargetTag);
  GameObject* group_obj = world().find_with_tag(names::kGroupCameraTargetTag);
  CameraTarget = target ? target->ref() : Ref<GameObject>();
  auto* group = group_obj ? group_obj->get_component<CameraTargetGroup>() : nullptr;
  targetGroup = group ? group->ref<CameraTargetGroup>() : Ref<CameraTargetGroup>();
  if (!target) world().log().error(logcat::game, "FindTargetCamera: no object tagged \"CameraTarget\"");
  if (!group)
    world().log().error(logcat::game, "FindTargetCamera: no camera target group tagged \"GroupCameraTarget\"");
  if (target && group) group->add_member(target->transform(), 1.0f, 0.0f);
}

void rigsearch::on_first_active() {
  GameObject* hand = world().find(names::kRightHand);
  camtarget = hand ? hand->ref() : Ref<GameObject>();
  if (!hand) {
    world().log().error(logcat::game, "rigsearch: no object named \"rightHand\"");
    return;
  }
  TwoBoneIKConstraint* ik = leftHandIk.get();
  if (!ik) {
    world().log().error(logcat::game, "rigsearch on '" + game_object().name() + "': no leftHandIk");
    return;
  }
  ik->data.target = hand->ref();
  if (RigBuilder* b = rigBuilder.get()) b->build();
  else world().log().error(logcat::game, "rigsearch on '" + game_object().name() + "': no rigBuilder");
}

}  // namespace hw::game
