#include "engine/rig/camera_brain.hpp"

#include "engine/core/world.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "engine/scene/camera.hpp"

namespace hw::engine {

VirtualCameraSet& virtual_cameras(World& world) { return world.shared<VirtualCameraSet>(); }

VirtualCamera* VirtualCameraSet::live() const {
  VirtualCamera* best = nullptr;
  for (const auto& r : cameras) {
    VirtualCamera* c = r.get();
    if (!c || !c->is_active_and_enabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activation_order() > best->activation_order()))
      best = c;
  }
  return best;
}

void CameraBrain::on_created() {
  if (auto* c = game_object().get_component<Camera>()) {
    camera_ = c->ref<Camera>();
  } else {
    world().log().error(logcat::game, "CameraBrain on '" + game_object().name() + "': no Camera on the object");
  }
}

void CameraBrain::late_update() {
  VirtualCamera* live = virtual_cameras(world()).live();
  active_ = live ? live->ref<VirtualCamera>() : Ref<VirtualCamera>();
  if (!live) return;
  live->update_state(world().time().delta_time());
  if (Camera* cam = camera_.get()) {
    if (&cam->game_object() != &live->game_object())
      cam->transform().set_position_and_rotation(live->state_position(), live->state_rotation());
    cam->field_of_view = live->field_of_view;
  }
}

}  // namespace hw::engine
