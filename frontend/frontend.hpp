#pragma once
// The windowed client's device side in one place: window, scene renderer, interface
// drawing, audio device and input mapping, attached to the world the app steps.
//
// The app's frame:  pump_events(world)  ->  world.step(dt)  ->  present(world, dt)
// present() draws the world as the frame left it: every camera, then world labels, the
// retained interface and the immediate interface's last Repaint, on top of each other.
#include <memory>
#include <string>

#include "base/expected.hpp"
#include "base/log.hpp"
#include "engine/ui/rect.hpp"
#include "frontend/input_mapper.hpp"
#include "frontend/scene_renderer.hpp"
#include "frontend/window.hpp"

namespace hw::engine {
class World;
namespace ui {
class Text;
}
}  // namespace hw::engine

namespace hw::frontend {

class ImGuiLayer;
class OpenAlAudio;
class TextureCache;

struct FrontendSettings {
  WindowSettings window;
  std::string asset_dir = "assets";  // textures/, ui/ and audio/ below it
  bool audio = true;
};

struct FrameStats {
  RenderStats scene;
  int ui_canvases = 0;
  int gui_commands = 0;
  int world_texts = 0;
};

class Frontend {
 public:
  static hw::Expected<std::unique_ptr<Frontend>, std::string> open(const FrontendSettings& settings, Logger& log);
  ~Frontend();

  // Hands the world the audio device, turns on the mouse as first finger and sets the
  // screen size. Call once, before the world's first frame.
  void attach(engine::World& world);
  // Feeds the frame's events to the world's input. False once the player closed the
  // window (the world's quit flag is set too).
  bool pump_events(engine::World& world);
  // Applies the world's graphics settings (vsync, cursor), draws and shows the frame.
  FrameStats present(engine::World& world, float dt_s);
  // The 3D scene alone (no interface, no swap), finished on the GPU before it returns:
  // for measuring the renderer, `bare` draws the same triangles with one flat shader.
  RenderStats draw_scene(engine::World& world, bool bare);
  // Draws the world's current state again and writes it to a PNG file.
  hw::Expected<void, std::string> capture(engine::World& world, const std::string& png_path);

  // The size in pixels of an interface text as the painter lays it out in `box_px`.
  engine::Vec2 measure_text(const engine::ui::Text& text, const engine::Rect& box_px, float font_px) const;

  Window& window() { return *window_; }

 private:
  Frontend() = default;
  FrameStats draw(engine::World& world, float dt_s);
  void sync_screen(engine::World& world);

  std::unique_ptr<Window> window_;
  std::unique_ptr<SceneRenderer> renderer_;
  std::unique_ptr<ImGuiLayer> imgui_;
  std::unique_ptr<TextureCache> sprites_;
  OpenAlAudio* audio_ = nullptr;  // owned by the world's audio system once attached
  InputMapper mapper_;
  std::string asset_dir_;
  bool want_audio_ = true;
  Logger* log_ = nullptr;
};

hw::Expected<void, std::string> write_png(const std::string& path, int width, int height,
                                          const unsigned char* rgba_top_down);

}  // namespace hw::frontend
