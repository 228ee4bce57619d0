#include "frontend/gui_painter.hpp"

#include <imgui.h>

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/gui/gui.hpp"
#include "frontend/imgui_layer.hpp"
#include "frontend/text_draw.hpp"

namespace hw::frontend {

using namespace hw::engine;

namespace {

constexpr float kDefaultFontPx = 16;

// Turns the vertices from `first` to the end of the list in place, which works because a draw list
// only appends. With 90 degrees, a point 10 to the right of the pivot (10, 0) becomes (0, 10),
// which is below it on screen.
void rotate_vertices(ImDrawList* list, int first, float deg, ImVec2 pivot) {
  float a = deg * kDeg2Rad;
  float c = std::cos(a), s = std::sin(a);
  // Clockwise on a top-left-origin screen is the usual rotation with y pointing down.
  for (int i = first; i < list->VtxBuffer.Size; ++i) {
    ImVec2& p = list->VtxBuffer[i].pos;
    float x = p.x - pivot.x, y = p.y - pivot.y;
    p = ImVec2(pivot.x + x * c - y * s, pivot.y + x * s + y * c);
  }
}

}  // namespace

int paint_gui(World& world, ImDrawList* list, const Fonts& fonts, const TextureLookup& textures) {
  auto* system = world.system<gui::GuiSystem>();
  if (!system) return 0;
  const auto& draws = system->gui().drawn();
  int count = 0;
  for (const gui::DrawCommand& d : draws) {
    const Rect& r = d.rect;
    list->PushClipRect(ImVec2(d.clip.x, d.clip.y), ImVec2(d.clip.x_max(), d.clip.y_max()), true);
    int first_vertex = list->VtxBuffer.Size;
    Color tint = d.color;
    ImVec2 a(r.x, r.y), b(r.x_max(), r.y_max());
    const gui::GuiStyle& st = d.style;
    TextBox box;
    box.rect = {r.x + 4, r.y + 2, r.width - 8, r.height - 4};
    int align = static_cast<int>(st.alignment);
    box.h_align = align % 3;
    box.v_align = align / 3;
    box.wrap = st.word_wrap;
    float size = st.font_size > 0 ? static_cast<float>(st.font_size) : kDefaultFontPx;
    ImFont* font = st.bold ? fonts.bold : fonts.regular;
    Color text_color = st.text_color * tint;
    bool image_shown = false;
    switch (d.kind) {
      case gui::DrawKind::Box:
        list->AddRectFilled(a, b, to_imgui_color(Color(0.1f, 0.1f, 0.12f, 0.75f) * tint), 3);
        break;
      case gui::DrawKind::Button:
      case gui::DrawKind::GridCell: {
        Color fill = d.on      ? Color(0.45f, 0.45f, 0.5f, 0.9f)
                     : d.hover ? Color(0.32f, 0.32f, 0.36f, 0.9f)
                               : Color(0.22f, 0.22f, 0.25f, 0.85f);
        list->AddRectFilled(a, b, to_imgui_color(fill * tint), 4);
        list->AddRect(a, b, to_imgui_color(Color(0.6f, 0.6f, 0.65f, 0.9f) * tint), 4);
        // An image button shows its image; its text then only names it (for automation and
        // for when the image is missing).
        if (unsigned tex = d.texture.empty() ? 0u : textures(d.texture)) {
          list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), ImVec2(a.x + 3, a.y + 3),
                         ImVec2(b.x - 3, b.y - 3), ImVec2(0, 0), ImVec2(1, 1), to_imgui_color(tint));
          image_shown = true;
        }
        break;
      }
      case gui::DrawKind::Toggle: {
        float s = std::min(r.height, 20.0f);
        ImVec2 ca(r.x, r.y + (r.height - s) / 2), cb(ca.x + s, ca.y + s);
        list->AddRect(ca, cb, to_imgui_color(text_color), 2);
        if (d.on)
          list->AddRectFilled(ImVec2(ca.x + 4, ca.y + 4), ImVec2(cb.x - 4, cb.y - 4), to_imgui_color(text_color), 2);
        box.rect.x += s + 4;
        box.rect.width -= s + 4;
        break;
      }
      case gui::DrawKind::Texture: {
        unsigned tex = d.texture.empty() ? 0u : textures(d.texture);
        if (tex)
          list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), a, b, ImVec2(0, 0),
                         ImVec2(1, 1), to_imgui_color(tint));
        else list->AddRectFilled(a, b, to_imgui_color(Color(0.5f, 0.5f, 0.5f, 1) * tint));
        break;
      }
      case gui::DrawKind::ScrollView: list->AddRect(a, b, to_imgui_color(Color(1, 1, 1, 0.15f) * tint)); break;
      case gui::DrawKind::Label: break;
    }
    if (d.kind != gui::DrawKind::Texture && d.kind != gui::DrawKind::ScrollView && !image_shown)
      draw_text(list, font, size, box, text_color, d.text);
    if (d.rotation_deg != 0)
      rotate_vertices(list, first_vertex, d.rotation_deg, ImVec2(d.rotation_pivot.x, d.rotation_pivot.y));
    list->PopClipRect();
    ++count;
  }
  const std::string& tip = system->gui().tooltip();
  if (!tip.empty()) {
    ImVec2 m = ImGui::GetIO().MousePos;
    ImVec2 sz = fonts.regular->CalcTextSizeA(kDefaultFontPx, 400, 400, tip.c_str());
    list->AddRectFilled(ImVec2(m.x + 12, m.y + 12), ImVec2(m.x + 20 + sz.x, m.y + 18 + sz.y),
                        to_imgui_color({0, 0, 0, 0.85f}), 3);
    list->AddText(fonts.regular, kDefaultFontPx, ImVec2(m.x + 16, m.y + 15), to_imgui_color(Color::white()),
                  tip.c_str(), nullptr, 400);
  }
  return count;
}

}  // namespace hw::frontend
