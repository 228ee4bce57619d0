#include "game/avatar/look_controls.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/core/world.hpp"
#include "engine/rig/virtual_camera.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/touch/virtual_input.hpp"
#include "engine/ui/event_system.hpp"
#include "game/avatar/avatar_names.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

using namespace engine;
namespace names = avatar_names;

// ---- CameraControllerPanel -------------------------------------------------------------

void CameraControllerPanel::on_first_active() {
  VirtualCamera* cam = CVC.get();
  if (!cam) {
    world().log().error(logcat::game, "CameraControllerPanel on '" + game_object().name() + "': no CVC");
    return;
  }
  PovAim& pov = cam->pov;
  if (isMobile) {
    const PrefsStore& p = world().prefs();
    float speed = keys::has(p, keys::kSens) ? keys::get(p, keys::kSens) : sensitivity;
    pov.horizontal.max_speed = speed;
    pov.vertical.max_speed = speed;
    pov.horizontal.input_axis_name.clear();
    pov.vertical.input_axis_name.clear();
  } else {
    pov.horizontal.input_axis_name = names::kMouseXAxis;
    pov.vertical.input_axis_name = names::kMouseYAxis;
  }
}

void CameraControllerPanel::on_pointer_down(const PointerEvent& e) {
  // Only a press on the panel itself counts, not one on a control drawn over it.
  ui::EventSystem* es = ui::EventSystem::of(world());
  GameObject* under = es ? es->raycast(e.position) : nullptr;
  if (under != &game_object()) return;
  // The finger id is remembered with the press, so that update can tell this finger from one on
  // the joystick.
  pressed = true;
  fingerId = e.pointer_id;
}

void CameraControllerPanel::on_pointer_up(const PointerEvent&) {
  pressed = false;
  if (VirtualCamera* cam = CVC.get()) {
    // The axes hold their last value until overwritten; without this reset the camera would go on
    // turning after the finger lifts.
    cam->pov.horizontal.input_value = 0.0f;
    cam->pov.vertical.input_value = 0.0f;
  }
}

void CameraControllerPanel::update() {
  if (!pressed) return;
  VirtualCamera* cam = CVC.get();
  if (!cam) return;
  const float dt = world().time().delta_time();
  for (const Touch& t : world().input().touches()) {
    if (t.finger_id != fingerId) continue;
    if (t.phase == TouchPhase::Moved) {
      // Movement becomes axis input by dt x 20: a 10 pixel move at dt 0.02 gives 4.
      cam->pov.vertical.input_value = t.delta_position.y * dt * 20.0f;
      cam->pov.horizontal.input_value = t.delta_position.x * dt * 20.0f;
    } else if (t.phase == TouchPhase::Stationary) {
      // A resting finger is still pressed, so the last movement must be zeroed or the view would
      // keep drifting.
      cam->pov.vertical.input_value = 0.0f;
      cam->pov.horizontal.input_value = 0.0f;
    }
  }
}

// ---- touchpadss228 ---------------------------------------------------------------------

void touchpadss228::update() {
  VirtualCamera* cam = CVC.get();
  touch::TouchField* field = touchField.get();
  if (!cam || !field) return;
  if (!field->Pressed()) {
    restore();
    return;
  }
  if (!dragging_) {
    dragging_ = true;
    base_h_ = cam->pov.horizontal.max_speed;
    base_v_ = cam->pov.vertical.max_speed;
  }
  const float dt = world().time().delta_time();
  // The drag's size, either way: a drag to the left or down speeds the look up as one to
  // the right or up does, rather than slowing it to a crawl.
  auto raise = [](float speed, float by, float base) {
    return std::clamp(speed + std::fabs(by), std::min(base, base * kMaxGain), std::max(base, base * kMaxGain));
  };
  cam->pov.horizontal.max_speed =
      raise(cam->pov.horizontal.max_speed, field->TouchDist.x * 200.0f * SenstivityX * dt, base_h_);
  cam->pov.vertical.max_speed = raise(cam->pov.vertical.max_speed, field->TouchDist.y * SenstivityY * dt, base_v_);
}

void touchpadss228::restore() {
  if (!dragging_) return;
  dragging_ = false;
  if (VirtualCamera* cam = CVC.get()) {
    cam->pov.horizontal.max_speed = base_h_;
    cam->pov.vertical.max_speed = base_v_;
  }
}

void touchpadss228::on_disabled() { restore(); }

// ---- FPSControllerCustom ---------------------------------------------------------------

void FPSControllerCustom::update() {
  auto& vi = touch::VirtualInput::of(world());
  touch::FixedJoystick* j = MoveJoystick.get();
  if (j && j->pressed()) {
    vi.set_axis(names::kHorizontalAxis, j->Horizontal());
    vi.set_axis(names::kVerticalAxis, j->Vertical());
    stick_set_ = true;
  } else if (stick_set_) {
    vi.release_axis(names::kHorizontalAxis);
    vi.release_axis(names::kVerticalAxis);
    stick_set_ = false;
  }
  touch::TouchField* f = TouchField.get();
  if (f && f->Pressed()) {
    vi.set_axis(names::kMouseXAxis, f->TouchDist.x);
    vi.set_axis(names::kMouseYAxis, f->TouchDist.y);
    field_set_ = true;
  } else if (field_set_) {
    vi.release_axis(names::kMouseXAxis);
    vi.release_axis(names::kMouseYAxis);
    field_set_ = false;
  }
}

void FPSControllerCustom::on_disabled() {
  auto& vi = touch::VirtualInput::of(world());
  if (stick_set_) {
    vi.release_axis(names::kHorizontalAxis);
    vi.release_axis(names::kVerticalAxis);
  }
  if (field_set_) {
    vi.release_axis(names::kMouseXAxis);
    vi.release_axis(names::kMouseYAxis);
  }
  stick_set_ = field_set_ = false;
}

// ---- TurnController --------------------------------------------------------------------

void TurnController::on_first_active() {
  if (auto* a = game_object().get_component<anim::Animator>()) _animator = a->ref<anim::Animator>();
  else world().log().error(logcat::game, "TurnController on '" + game_object().name() + "': no Animator");
}

void TurnController::update() {
  // At dt 0.02 the factor is 0.2, so a steady input of 1 gives 0.2, then 0.36. From 0.1 s per
  // frame upward the clamp makes it follow the input at once.
  float t = clamp01(world().time().delta_time() * 10.0f);
  slowMouseX += (world().input().axis(names::kMouseXAxis) - slowMouseX) * t;
  if (auto* a = _animator.get()) a->set_float(anim_params::kMouseX, slowMouseX);
}

}  // namespace hw::game
