#pragma once
// TouchButton: an on-screen button that holds a named virtual button ("Jump") while a
// finger (or the mouse) presses it, so code that reads Input::button_down("Jump") answers
// a tap on the screen as it answers a key. Lives on an interface element with an image
// that takes the hits. Lifting the pointer, or the button going away, releases it.
#include <optional>
#include <string>

#include "engine/core/component.hpp"

namespace hw::engine::touch {

class TouchButton : public Component {
 public:
  std::string button_name = "Jump";
  bool pressed() const { return pointer_id_.has_value(); }

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;

 protected:
  void on_disabled() override;

 private:
  std::optional<int> pointer_id_;
};

}  // namespace hw::engine::touch
