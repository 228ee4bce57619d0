#include "frontend/window.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace hw::frontend {

hw::Expected<std::unique_ptr<Window>, std::string> Window::open(const WindowSettings& s) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return hw::Unexpected(std::string("cannot start the video system: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->window_ =
      SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
  if (!w->window_) {
    std::string why = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return hw::Unexpected(why);
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return hw::Unexpected(std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(w->window_, w->context_);
  if (epoxy_gl_version() < 33)
    return hw::Unexpected("OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                          std::to_string(epoxy_gl_version() % 10));
  w->fullscreen_ = s.fullscreen;
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

void Window::set_vsync(int count) {
  if (count < 0) count = 0;
  if (count > 2) count = 2;
  if (count == vsync_) return;
  vsync_ = count;
  // vsync_ keeps the requested count even after the fallback to 0, so asking for the same count
  // again does not retry it.
  if (SDL_GL_SetSwapInterval(count) != 0 && count != 0) SDL_GL_SetSwapInterval(0);
}

void Window::set_fullscreen(bool on) {
  if (on == fullscreen_) return;
  fullscreen_ = on;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::set_cursor(bool visible, bool locked) {
  // Packs both flags into 0 to 3. The initial -1 equals none of these, so the first call takes
  // effect.
  int state = (visible ? 1 : 0) | (locked ? 2 : 0);
  if (state == cursor_state_) return;
  cursor_state_ = state;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace hw::frontend
