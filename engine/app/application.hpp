#pragma once
// Application-level state: quit requests, the screen, and the graphics settings the
// settings screens drive and the renderer reads.
#include <string>
#include <vector>

namespace hw::engine {

enum class ShadowMode { Disable, HardOnly, All };

class GraphicsSettings {
 public:
  GraphicsSettings();
  const std::vector<std::string>& quality_names() const { return quality_names_; }
  int quality_level() const { return quality_level_; }
  // Out-of-range levels are clamped to the known ones.
  void set_quality_level(int level);
  ShadowMode shadows = ShadowMode::All;
  int vsync_count = 1;         // 0 off, 1 every blank, 2 every second blank
  int target_frame_rate = -1;  // frames per second; -1 for the platform default

 private:
  std::vector<std::string> quality_names_;
  int quality_level_ = 2;
};

class Application {
 public:
  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  int screen_width = 1280;  // pixels
  int screen_height = 720;  // pixels
  float screen_dpi = 96.0f;
  bool is_mobile_platform = false;
  std::string version = "1.0";
  GraphicsSettings graphics;
  // Shows or hides the pointer image (the windowed client draws it).
  bool cursor_visible = true;
  bool cursor_locked = false;
  // False while a world is only previewed (tools), so settings handlers that must not
  // write during a preview can tell.
  bool is_playing = true;

 private:
  bool quit_requested_ = false;
};

}  // namespace hw::engine
