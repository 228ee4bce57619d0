#include "game/avatar/desktop_look.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/rig/virtual_camera.hpp"

namespace hw::game {

using namespace engine;

void DesktopLook::set_pointer_locked(bool on) {
  if (locked_ == on) return;
  locked_ = on;
  world().app().cursor_locked = on;
  world().app().cursor_visible = !on;
}

void DesktopLook::on_disabled() { set_pointer_locked(false); }

void DesktopLook::update() {
  Input& in = world().input();
  if (!lock_key.empty() && in.key_down(lock_key)) set_pointer_locked(!locked_);
  else if (locked_ && in.key_down("escape")) set_pointer_locked(false);
  if (!locked_ && !in.mouse_button(1)) return;
  VirtualCamera* cam = camera.get();
  if (!cam) return;
  Vec2 d = in.mouse_motion();
  if (d == Vec2(0, 0)) return;
  // The stored sensitivity reaches the axes as their maximum speed (the look panel sets
  // it when it starts); turn in proportion to it.
  auto turn = [&](AimAxis& axis, float pixels) {
    // Bounded, so axes that nothing tuned (300 degrees a second) do not spin the view.
    float scale = reference_speed > 0 ? std::clamp(axis.max_speed / reference_speed, 0.05f, 3.0f) : 1.0f;
    float degrees = pixels * degrees_per_pixel * scale;
    axis.value = axis.constrain(axis.value + (axis.invert ? -degrees : degrees));
  };
  turn(cam->pov.horizontal, d.x);
  turn(cam->pov.vertical, d.y);
}

}  // namespace hw::game
