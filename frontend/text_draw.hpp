#pragma once
// Text in a rectangle through an ImGui draw list: alignment, word wrap, line limits.
// Rectangles here are window pixels with the origin at the top-left.
#include <string_view>

#include "engine/ui/rect.hpp"

struct ImDrawList;
struct ImFont;

namespace hw::frontend {

struct TextBox {
  engine::Rect rect;  // top-left origin
  int h_align = 0;    // 0 left, 1 centre, 2 right
  int v_align = 0;    // 0 top, 1 middle, 2 bottom
  bool wrap = true;
  int max_lines = -1;    // negative: all
  bool outline = false;  // a dark rim, for labels over the 3D scene
};

void draw_text(ImDrawList* list, ImFont* font, float size_px, const TextBox& box, engine::Color color,
               std::string_view text);

// The size of the text as draw_text lays it out in the box (widest line, lines x size).
engine::Vec2 measure_text(ImFont* font, float size_px, const TextBox& box, std::string_view text);

unsigned to_imgui_color(engine::Color c);

}  // namespace hw::frontend
