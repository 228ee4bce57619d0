#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context. One per process.
#include <memory>
#include <string>

#include "base/expected.hpp"

struct SDL_Window;

namespace hw::frontend {

struct WindowSettings {
  std::string title = "Hushwood";
  int width = 1280;  // pixels
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
};

class Window {
 public:
  // Fails with a readable reason (no display, no GL 3.3) instead of aborting.
  static hw::Expected<std::unique_ptr<Window>, std::string> open(const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* sdl() const { return window_; }
  void* gl_context() const { return context_; }
  // The drawable size in pixels (what GL renders to).
  int width() const;
  int height() const;

  // 0 off, 1 every blank, 2 every second blank; applied only when it changes. Drivers
  // that refuse a count fall back to off.
  void set_vsync(int count);
  int vsync() const { return vsync_; }
  void set_fullscreen(bool on);
  bool fullscreen() const { return fullscreen_; }
  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
  void set_cursor(bool visible, bool locked);

  void swap();

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int vsync_ = -1;
  bool fullscreen_ = false;
  int cursor_state_ = -1;
};

}  // namespace hw::frontend
