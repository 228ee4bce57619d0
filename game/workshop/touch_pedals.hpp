#pragma once
// TouchPedals: on-screen driving controls for a device without a mouse. While the car is
// driven, four pads show at the bottom of the screen (steer left and right on the left,
// brake and throttle beside the dials), and a finger held on a pad feeds the "Horizontal"
// and "Vertical" axes the controller reads; with no finger on them the keys work as before.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/rect.hpp"

namespace hw::game::workshop {

class CarConstructorCore;

class TouchPedals : public ::hw::engine::Component {
 public:
  // Pads, as (left, top, width, height) from the screen's top-left, for W by H pixels.
  // Brake and throttle stand left of the dials (the tachometer starts at W - 450); on a
  // screen too narrow for that beside the steering pads (under 920 pixels, where they met
  // the steering pads) they go above the speedometer instead.
  static ::hw::engine::Rect left_pad(float W, float H) { return {20, H - 130, 100, 110}; }
  static ::hw::engine::Rect right_pad(float W, float H) { return {130, H - 130, 100, 110}; }
  static bool pedals_beside_dials(float W) { return W - 680 >= 240; }
  static ::hw::engine::Rect brake_pad(float W, float H) {
    return pedals_beside_dials(W) ? ::hw::engine::Rect{W - 680, H - 130, 100, 110}
                                  : ::hw::engine::Rect{W - 230, H - 370, 100, 110};
  }
  static ::hw::engine::Rect gas_pad(float W, float H) {
    return pedals_beside_dials(W) ? ::hw::engine::Rect{W - 570, H - 130, 100, 110}
                                  : ::hw::engine::Rect{W - 120, H - 370, 100, 110};
  }

 protected:
  void update() override;
  void on_gui() override;

 private:
  bool shown() const;
  bool steering_ = false, pedalling_ = false;
};

}  // namespace hw::game::workshop
