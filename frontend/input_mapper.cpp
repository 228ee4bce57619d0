#include "frontend/input_mapper.hpp"

#include <SDL2/SDL.h>

#include <cctype>
#include <set>

#include "engine/input/input.hpp"

namespace hw::frontend {

using engine::Vec2;

// Keypad keys get bracketed names to keep them apart from the number row. SDL numbers keypad 1 to
// 9 in sequence, so keypad 5 gives "[5]"; 0 comes after 9 there and needs its own case.
std::string key_name(std::int32_t code) {
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return "[" + std::to_string(code - SDLK_KP_1 + 1) + "]";
  switch (code) {
    case SDLK_KP_0: return "[0]";
    case SDLK_KP_ENTER: return "enter";
    case SDLK_KP_PLUS: return "[+]";
    case SDLK_KP_MINUS: return "[-]";
    case SDLK_KP_MULTIPLY: return "[*]";
    case SDLK_KP_DIVIDE: return "[/]";
    case SDLK_KP_PERIOD: return "[.]";
    case SDLK_LGUI: return "left cmd";
    case SDLK_RGUI: return "right cmd";
    default: break;
  }
  const char* sdl = SDL_GetKeyName(code);
  std::string name;
  // The cast matters: passing a negative char to tolower is undefined, and names may hold bytes
  // above 127.
  for (const char* p = sdl; p && *p; ++p) name += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return name;
}

// Sizes of zero or less are replaced, so to_screen never divides by zero. A missing drawable size
// falls back to the window size, a scale of 1.
void InputMapper::set_sizes(int window_w, int window_h, int drawable_w, int drawable_h) {
  window_w_ = window_w > 0 ? window_w : 1;
  window_h_ = window_h > 0 ? window_h : 1;
  drawable_w_ = drawable_w > 0 ? drawable_w : window_w_;
  drawable_h_ = drawable_h > 0 ? drawable_h : window_h_;
}

// Scales points to pixels and flips y. With a 1280x720 window on a 2560x1440 drawable, (100, 50)
// becomes (200, 1340).
Vec2 InputMapper::to_screen(float x, float y) const {
  float sx = static_cast<float>(drawable_w_) / static_cast<float>(window_w_);
  float sy = static_cast<float>(drawable_h_) / static_cast<float>(window_h_);
  return {x * sx, static_cast<float>(drawable_h_) - y * sy};
}

// Finds the engine's id for an SDL finger, or takes the lowest free one if `create` is set: with 0
// and 2 held, a new finger gets 1. Returns -1 for an unknown finger otherwise, and handle() then
// drops the event.
int InputMapper::finger_for(std::int64_t sdl_finger, bool create) {
  auto it = fingers_.find(sdl_finger);
  if (it != fingers_.end()) return it->second;
  if (!create) return -1;
  std::set<int> used;
  for (auto& [k, v] : fingers_) used.insert(v);
  if (left_down_) used.insert(0);  // the mouse holds finger 0
  int id = 0;
  while (used.count(id)) ++id;
  fingers_[sdl_finger] = id;
  return id;
}

WindowAction InputMapper::handle(const SDL_Event& e, engine::Input& input) {
  switch (e.type) {
    case SDL_QUIT: return WindowAction::Quit;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        return WindowAction::Resized;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Keys released while another window has focus never reach us.
        left_down_ = false;
      }
      return WindowAction::None;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return WindowAction::None;
      input.feed_mouse_position(to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      input.feed_mouse_motion(Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)));
      input.feed_axis_delta("Mouse X", static_cast<float>(e.motion.xrel) * kMouseAxisPerPixel);
      input.feed_axis_delta("Mouse Y", -static_cast<float>(e.motion.yrel) * kMouseAxisPerPixel);
      return WindowAction::None;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return WindowAction::None;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      input.feed_mouse_position(to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      int button = -1;
      if (e.button.button == SDL_BUTTON_LEFT) {
        button = 0;
        left_down_ = down;
        input.feed_button("Fire1", down);
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        button = 1;
        input.feed_button("Fire2", down);
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        button = 2;
      }
      if (button >= 0) input.feed_mouse_button(button, down);
      return WindowAction::None;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return WindowAction::None;
      float y = static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      input.feed_scroll(y * kMouseAxisPerPixel);
      return WindowAction::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      SDL_Keycode code = e.key.keysym.sym;
      if (down && !e.key.repeat) {
        if (code == SDLK_F11 || (code == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
          return WindowAction::ToggleFullscreen;
      }
      if (e.key.repeat) return WindowAction::None;
      std::string name = key_name(code);
      if (!name.empty()) input.feed_key(name, down);
      return WindowAction::None;
    }
    case SDL_TEXTINPUT: text_ = e.text.text; return WindowAction::TextInput;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return WindowAction::None;
      int id = finger_for(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return WindowAction::None;
      // Touch coordinates are fractions of the window, top-left origin.
      Vec2 p{e.tfinger.x * static_cast<float>(drawable_w_), (1.0f - e.tfinger.y) * static_cast<float>(drawable_h_)};
      engine::TouchPhase phase = e.type == SDL_FINGERDOWN ? engine::TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? engine::TouchPhase::Ended
                                                          : engine::TouchPhase::Moved;
      input.feed_touch(id, phase, p);
      if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
      return WindowAction::None;
    }
    default: return WindowAction::None;
  }
}

}  // namespace hw::frontend
