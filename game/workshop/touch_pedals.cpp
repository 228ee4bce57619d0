#include "game/workshop/touch_pedals.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "game/workshop/car_constructor_core.hpp"

namespace hw::game::workshop {

namespace eng = ::hw::engine;

bool TouchPedals::shown() const {
  auto* core = game_object().get_component<CarConstructorCore>();
  return !const_cast<TouchPedals*>(this)->world().input().mouse_present && core &&
         core->gameMode == CarConstructorCore::GameMode::Driving;
}

void TouchPedals::update() {
  eng::Input& in = world().input();
  float horizontal = 0, vertical = 0;
  bool steer = false, pedal = false;
  if (shown()) {
    auto W = static_cast<float>(world().app().screen_width);
    auto H = static_cast<float>(world().app().screen_height);
    for (const eng::Touch& t : in.touches()) {
      if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) continue;
      // Touch positions have their origin at the bottom-left, the pads at the top-left.
      eng::Vec2 p{t.position.x, H - t.position.y};
      auto inside = [&](const eng::Rect& r) {
        return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
      };
      if (inside(left_pad(W, H))) horizontal -= 1, steer = true;
      if (inside(right_pad(W, H))) horizontal += 1, steer = true;
      if (inside(brake_pad(W, H))) vertical -= 1, pedal = true;
      if (inside(gas_pad(W, H))) vertical += 1, pedal = true;
    }
  }
  // A pad held drives the axis; letting go hands it back to the keys.
  if (steer) in.set_virtual_axis("Horizontal", horizontal);
  else if (steering_) in.clear_virtual_axis("Horizontal");
  if (pedal) in.set_virtual_axis("Vertical", vertical);
  else if (pedalling_) in.clear_virtual_axis("Vertical");
  steering_ = steer;
  pedalling_ = pedal;
}

void TouchPedals::on_gui() {
  if (!shown()) return;
  auto& g = eng::gui::of(world());
  auto W = static_cast<float>(world().app().screen_width);
  auto H = static_cast<float>(world().app().screen_height);
  g.box(left_pad(W, H), "<");
  g.box(right_pad(W, H), ">");
  g.box(brake_pad(W, H), "BRAKE");
  g.box(gas_pad(W, H), "GAS");
}

}  // namespace hw::game::workshop
