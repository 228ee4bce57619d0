#include "frontend/frontend.hpp"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/voice/voice_system.hpp"
#include "frontend/gui_painter.hpp"
#include "frontend/imgui_layer.hpp"
#include "frontend/openal_audio.hpp"
#include "frontend/openal_voice.hpp"
#include "frontend/text_draw.hpp"
#include "frontend/texture_cache.hpp"
#include "frontend/ui_painter.hpp"

namespace hw::frontend {

using namespace hw::engine;

hw::Expected<std::unique_ptr<Frontend>, std::string> Frontend::open(const FrontendSettings& settings, Logger& log) {
  std::unique_ptr<Frontend> f(new Frontend());
  f->log_ = &log;
  f->asset_dir_ = settings.asset_dir;
  f->want_audio_ = settings.audio;
  // Touch screens also send mouse events and the reverse; we map both ourselves.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  auto window = Window::open(settings.window);
  if (!window) return hw::Unexpected(window.error());
  f->window_ = std::move(*window);
  auto renderer = SceneRenderer::create(settings.asset_dir + "/textures");
  if (!renderer) return hw::Unexpected(renderer.error());
  f->renderer_ = std::move(*renderer);
  auto imgui = ImGuiLayer::create(f->window_->sdl(), f->window_->gl_context(), HW_FONT_DIR);
  if (!imgui) return hw::Unexpected(imgui.error());
  f->imgui_ = std::move(*imgui);
  f->sprites_ = std::make_unique<TextureCache>(settings.asset_dir + "/ui", "Sprite");
  SDL_StartTextInput();
  return f;
}

Frontend::~Frontend() {
  // GL objects go while the context still exists.
  sprites_.reset();
  imgui_.reset();
  renderer_.reset();
  // The window holds the context, so it goes last. Resetting an empty pointer does nothing, so a
  // partly opened frontend can end here too.
  window_.reset();
}

// Window units and drawn pixels can differ, say 800 by 600 against 1600 by 1200 on a dense
// display, so the mapper gets both while the world sees only the drawn size.
void Frontend::sync_screen(World& world) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_->sdl(), &ww, &wh);
  int dw = window_->width(), dh = window_->height();
  mapper_.set_sizes(ww, wh, dw, dh);
  world.app().screen_width = dw;
  world.app().screen_height = dh;
}

void Frontend::attach(World& world) {
  world.input().simulate_touch_with_mouse = true;
  world.input().mouse_present = true;
  sync_screen(world);
  if (want_audio_) {
    auto audio = std::make_unique<OpenAlAudio>(asset_dir_ + "/audio", world.log());
    audio_ = audio.get();
    audio::AudioSystem::of(world).set_backend(std::move(audio));
    // Voice plays through the same device; the microphone is the device's unless the app
    // gave one (a WAV file for tests and demos).
    auto& voice = engine::voice::VoiceSystem::of(world);
    voice.set_output(std::make_unique<OpenAlVoiceOutput>());
    if (!voice.microphone()) voice.set_microphone(std::make_unique<OpenAlMicrophone>(world.log()));
  }
}

bool Frontend::pump_events(World& world) {
  // A locked pointer is for looking: its buttons must not press whatever interface lies
  // under the hidden cursor. While it is locked the mouse is no pointer and no finger.
  Input& in = world.input();
  bool locked = world.app().cursor_locked;
  if (locked && in.simulate_touch_with_mouse && in.touch_by_finger(0) && in.mouse_button(0))
    in.feed_touch(0, TouchPhase::Canceled, in.mouse_position());
  in.simulate_touch_with_mouse = !locked;
  in.mouse_present = !locked;
  SDL_Event e;
  bool open = true;
  while (SDL_PollEvent(&e)) {
    switch (mapper_.handle(e, world.input())) {
      case WindowAction::Quit:
        open = false;
        world.app().quit();
        break;
      case WindowAction::ToggleFullscreen: window_->toggle_fullscreen(); break;
      case WindowAction::Resized: sync_screen(world); break;
      case WindowAction::TextInput:
        if (auto* es = ui::EventSystem::of(world)) es->submit_text(mapper_.text());
        break;
      case WindowAction::None: break;
    }
  }
  return open;
}

FrameStats Frontend::draw(World& world, float dt_s) {
  sync_screen(world);
  int w = window_->width(), h = window_->height();
  FrameStats stats;
  stats.scene = renderer_->render(world, w, h);
  imgui_->begin_frame(w, h, dt_s);
  const Fonts& fonts = imgui_->fonts();
  Logger* log = &world.log();
  auto sprite = [this, log](const std::string& name) { return sprites_->get(name, log); };
  ImDrawList* ui_list = imgui_->foreground();
  // The interface first, so the name tags below it know where it shows.
  const UiPaintStats ui = paint_ui(world, ui_list, fonts, sprite, static_cast<float>(h));
  stats.ui_canvases = ui.canvases;
  ImDrawList* labels = imgui_->background();
  for (const ScreenText& t : renderer_->screen_texts()) {
    TextBox box;
    box.rect = {0, 0, 100000, 100};
    box.wrap = false;
    const float width_per_px = frontend::measure_text(fonts.regular, 100, box, t.text).x / 100;
    const WorldLabelPlace at = place_world_label(t.center_px, t.size_px, t.depth_m, width_per_px, static_cast<float>(w),
                                                 static_cast<float>(h), ui.shown);
    box.rect = {at.center_px.x - 2000, at.center_px.y - at.size_px * 0.5f, 4000, at.size_px};
    box.h_align = 1;
    box.outline = true;
    draw_text(labels, fonts.regular, at.size_px, box, Color(t.color.r, t.color.g, t.color.b, t.color.a), t.text);
    ++stats.world_texts;
  }
  stats.gui_commands = paint_gui(world, ui_list, fonts, sprite);
  imgui_->end_frame_and_draw();
  return stats;
}

RenderStats Frontend::draw_scene(World& world, bool bare) {
  sync_screen(world);
  int w = window_->width(), h = window_->height();
  RenderStats stats = bare ? renderer_->render_bare(world, w, h) : renderer_->render(world, w, h);
  glFinish();
  return stats;
}

Vec2 Frontend::measure_text(const ui::Text& text, const Rect& box_px, float font_px) const {
  const Fonts& fonts = imgui_->fonts();
  TextBox box;
  box.rect = box_px;
  box.max_lines = text.max_visible_lines;
  ImFont* font = text.bold ? fonts.bold : fonts.regular;
  const std::string shown = text.kind == ui::TextKind::Rich ? text.visible_text() : text.text();
  return frontend::measure_text(font, fit_font_size(font, font_px, box, shown), box, shown);
}

// Window settings are applied again each frame, so a change made by the world shows without a
// separate call.
FrameStats Frontend::present(World& world, float dt_s) {
  const GraphicsSettings& g = world.app().graphics;
  window_->set_vsync(g.vsync_count);
  window_->set_cursor(world.app().cursor_visible, world.app().cursor_locked);
  FrameStats stats = draw(world, dt_s);
  window_->swap();
  if (audio_) audio_->collect();
  return stats;
}

hw::Expected<void, std::string> write_png(const std::string& path, int width, int height, const unsigned char* rgba) {
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4))
    return hw::Unexpected("cannot write the picture to " + path);
  return {};
}

hw::Expected<void, std::string> Frontend::capture(World& world, const std::string& png_path) {
  // Reads the back buffer before any swap, as its content is undefined afterwards. The zero time
  // step draws without advancing the interface clock.
  draw(world, 0.0f);
  int w = window_->width(), h = window_->height();
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL rows run bottom-up; pictures top-down.
  std::vector<unsigned char> flipped(px.size());
  std::size_t row = static_cast<std::size_t>(w) * 4;
  // With 720 rows, picture row 0 comes from GL row 719.
  for (int y = 0; y < h; ++y)
    std::copy_n(px.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(h - 1 - y) * row), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  // Every fourth byte is alpha; blending can leave it below 255, which would make the picture
  // partly transparent.
  for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  return write_png(png_path, w, h, flipped.data());
}

}  // namespace hw::frontend
