#include "frontend/imgui_layer.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>

namespace hw::frontend {

namespace {

// Inclusive first and last pairs, ended by 0. ImGui keeps the pointer instead of copying the
// table, so it has to outlive the font atlas.
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 (Portuguese)
    0x0100, 0x017F,  // Latin Extended-A
    0x0400, 0x052F,  // Cyrillic and its supplement (Russian, Ukrainian)
    0x2010, 0x205E,  // dashes, quotes, ellipsis
    0x20AC, 0x20AC,  // euro sign
    0x2190, 0x21FF,  // arrows
    0x25A0, 0x25FF,  // geometric shapes
    0,
};

}  // namespace

hw::Expected<std::unique_ptr<ImGuiLayer>, std::string> ImGuiLayer::create(SDL_Window* window, void* gl_context,
                                                                          const std::string& font_dir) {
  std::unique_ptr<ImGuiLayer> layer(new ImGuiLayer());
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ours to remember between runs
  io.LogFilename = nullptr;
  // The engine owns the pointer image (cursor_visible); ImGui must not change it.
  io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

  std::string regular = font_dir + "/DejaVuSans.ttf";
  std::string bold = font_dir + "/DejaVuSans-Bold.ttf";
  if (!std::filesystem::exists(regular))
    return hw::Unexpected("interface font " + regular + " is missing (install fonts-dejavu-core)");
  ImFontConfig config;
  config.OversampleH = 2;
  layer->fonts_.regular =
      io.Fonts->AddFontFromFileTTF(regular.c_str(), layer->fonts_.atlas_size_px, &config, kGlyphRanges);
  layer->fonts_.bold =
      std::filesystem::exists(bold)
          ? io.Fonts->AddFontFromFileTTF(bold.c_str(), layer->fonts_.atlas_size_px, &config, kGlyphRanges)
          : layer->fonts_.regular;
  if (!layer->fonts_.regular || !layer->fonts_.bold) return hw::Unexpected("cannot load the interface font " + regular);

  if (!ImGui_ImplSDL2_InitForOpenGL(window, gl_context)) return hw::Unexpected("ImGui SDL2 back end failed to start");
  layer->sdl_ready_ = true;
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) return hw::Unexpected("ImGui OpenGL3 back end failed to start");
  layer->gl_ready_ = true;
  return layer;
}

ImGuiLayer::~ImGuiLayer() {
  // The back ends keep their state in the ImGui context, so they shut down before it is destroyed.
  if (gl_ready_) ImGui_ImplOpenGL3_Shutdown();
  if (sdl_ready_) ImGui_ImplSDL2_Shutdown();
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
}

void ImGuiLayer::begin_frame(int width, int height, float dt_s) {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The SDL2 back end has just written its own size, scale and time step into io. These overrides
  // must come after it and before ImGui::NewFrame reads them.
  ImGuiIO& io = ImGui::GetIO();
  // Draw in drawable pixels, whatever the window's point size is.
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui needs a positive time step, so a paused or zero-length frame counts as 1/60 s.
  io.DeltaTime = dt_s > 0 ? dt_s : 1.0f / 60.0f;
  ImGui::NewFrame();
}

// The list belongs to the current ImGui frame: fetch it after begin_frame and don't keep it.
ImDrawList* ImGuiLayer::background() const { return ImGui::GetBackgroundDrawList(); }
ImDrawList* ImGuiLayer::foreground() const { return ImGui::GetForegroundDrawList(); }

void ImGuiLayer::end_frame_and_draw() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace hw::frontend
