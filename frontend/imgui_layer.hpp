#pragma once
// Dear ImGui as the interface's drawing back end. We draw through its draw lists only (no
// ImGui windows or widgets): the engine's own interface models decide what is shown and
// where; ImGui turns rectangles, images and DejaVu text into GL draw calls.
//
// The font atlas holds DejaVu Sans and DejaVu Sans Bold with Latin, Latin-1, Latin
// Extended-A and Cyrillic, so all four interface languages render.
#include <memory>
#include <string>

#include "base/expected.hpp"

struct ImFont;
struct ImDrawList;
struct SDL_Window;

namespace hw::frontend {

struct Fonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  float atlas_size_px = 32;
};

class ImGuiLayer {
 public:
  // Needs the window's current GL context. `font_dir` holds the DejaVu .ttf files.
  static hw::Expected<std::unique_ptr<ImGuiLayer>, std::string> create(SDL_Window* window, void* gl_context,
                                                                       const std::string& font_dir);
  ~ImGuiLayer();

  void begin_frame(int width, int height, float dt_s);
  ImDrawList* background() const;  // below the interface: world labels
  ImDrawList* foreground() const;  // the interface
  void end_frame_and_draw();
  const Fonts& fonts() const { return fonts_; }

 private:
  ImGuiLayer() = default;
  Fonts fonts_;
  bool sdl_ready_ = false, gl_ready_ = false;
};

}  // namespace hw::frontend
