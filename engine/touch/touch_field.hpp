#pragma once
// TouchField: a screen area that turns a finger's movement into a drag vector. A pointer
// that goes down on the field is tracked by its id until it lifts; every frame the drag
// is how far that pointer moved since the last frame, in pixels (0 while it rests and
// while nothing presses the field). Other fingers do not count.
#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace hw::engine::touch {

class TouchField : public Component {
 public:
  // Last frame's movement of the tracked pointer, pixels.
  Vec2 TouchDist{0, 0};
  bool Pressed() const { return pointer_id_.has_value(); }
  int PointerId() const { return pointer_id_.value_or(-1); }

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;

 protected:
  void update() override;
  void on_disabled() override;

 private:
  std::optional<int> pointer_id_;
  Vec2 last_{0, 0};
};

}  // namespace hw::engine::touch
