#include "engine/rig/virtual_camera.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/rig/camera_brain.hpp"

namespace hw::engine {

void VirtualCamera::set_follow(GameObject* target) { follow = target ? target->ref() : Ref<GameObject>(); }

void VirtualCamera::on_enabled() {
  auto& set = virtual_cameras(world());
  std::erase_if(set.cameras, [&](const Ref<VirtualCamera>& r) { return !r || r.get() == this; });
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
  pov.horizontal.value = pov.horizontal.constrain(e.y > 180.0f ? e.y - 360.0f : e.y);
  pov.vertical.value = pov.vertical.constrain(e.x > 180.0f ? e.x - 360.0f : e.x);
  state_position_ = transform().position();
  state_rotation_ = transform().rotation();
}

void VirtualCamera::update_state(float dt_s) {
  Vec3 pos = transform().position();
  if (GameObject* f = follow.get()) pos = f->transform().position() + follow_offset;
  Quat rot = transform().rotation();
  if (use_pov_aim) {
    const Input& in = world().input();
    pov.horizontal.update(dt_s, in);
    pov.vertical.update(dt_s, in);
    rot = quat_from_euler(pov.vertical.value, pov.horizontal.value, 0.0f);
  } else if (GameObject* l = look_at.get()) {
    Vec3 d = l->transform().position() - pos;
    if (glm::length(d) > 1e-6f) rot = look_rotation(d);
  }
  state_position_ = pos;
  state_rotation_ = rot;
  transform().set_position_and_rotation(pos, rot);
}

}  // namespace hw::engine
