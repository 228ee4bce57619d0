#pragma once
// FixedJoystick: an on-screen stick that stays where the scene put it. A finger (or the
// mouse) that goes down on it drives it until it lifts; the stick's value is the
// pointer's offset from the stick's centre divided by the stick's radius (half its
// rectangle's size), clamped to length 1, zeroed inside the dead zone. It follows the
// pointer every frame from the press on, so it answers before a drag would register.
// Other pointers do not disturb it. Lifting the pointer returns the value to 0 at once.
//
// Lives on an interface element (a RectTransform under a canvas, with an image that
// takes the hits); `handle` is the knob drawn at the value.
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::engine::touch {

enum class AxisOptions { Both, Horizontal, Vertical };

class FixedJoystick : public Component {
 public:
  float handle_range = 1.0f;  // how far the knob travels, in stick radii
  float dead_zone = 0.0f;     // values shorter than this read as 0
  AxisOptions axis_options = AxisOptions::Both;
  Ref<GameObject> handle;  // optional knob (a RectTransform child)

  float Horizontal() const { return value_.x; }
  float Vertical() const { return value_.y; }
  Vec2 Direction() const { return value_; }
  bool pressed() const { return pointer_id_.has_value(); }

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;

 protected:
  void update() override;
  void on_disabled() override;

 private:
  void follow(Vec2 screen_point);
  void release();
  std::optional<int> pointer_id_;
  Vec2 value_{0, 0};
};

}  // namespace hw::engine::touch
