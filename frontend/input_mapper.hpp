#pragma once
// SDL2 events into the engine's input model:
//   - the mouse is the pointer and, with the left button, the first finger (the input
//     model's touch simulation); the buttons are 0 left, 1 right, 2 middle, and also the
//     named buttons "Fire1" (left) and "Fire2" (right);
//   - the wheel is "Mouse ScrollWheel"; motion is "Mouse X" / "Mouse Y" at 0.1 per pixel
//     (up is positive), so look code tuned for the usual engines feels the same, and the
//     input's mouse motion in whole pixels (which a locked pointer still reports);
//   - keys by lower-case name ("w", "space", "left shift", "escape", "return", "[1]");
//   - real touch events become touches with small finger ids, lowest free first.
// Positions turn from SDL's top-left window points into drawable pixels with the origin
// at the bottom-left. Touches SDL fakes from the mouse (and the reverse) are ignored, so
// nothing arrives twice.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/math.hpp"

union SDL_Event;

namespace hw::engine {
class Input;
}

namespace hw::frontend {

enum class WindowAction { None, Quit, ToggleFullscreen, Resized, TextInput };

class InputMapper {
 public:
  // Window size in SDL points and drawable size in pixels; call when either changes.
  void set_sizes(int window_w, int window_h, int drawable_w, int drawable_h);

  // Feeds `input` from one event; says what the window should do about it.
  WindowAction handle(const SDL_Event& event, engine::Input& input);
  // The text of the last TextInput action (UTF-8).
  const std::string& text() const { return text_; }

  static constexpr float kMouseAxisPerPixel = 0.1f;

 private:
  engine::Vec2 to_screen(float x_points, float y_points) const;
  int finger_for(std::int64_t sdl_finger, bool create);

  int window_w_ = 1280, window_h_ = 720;
  int drawable_w_ = 1280, drawable_h_ = 720;
  bool left_down_ = false;
  std::map<std::int64_t, int> fingers_;
  std::string text_;
};

// The engine's name for an SDL key code ("left shift", "a", "[5]"); empty when unknown.
std::string key_name(std::int32_t sdl_keycode);

}  // namespace hw::frontend
