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

// The largest size, from size_px down to min_fraction of it, at which the text fits the box:
// its lines stack within the box's height and no word is wider than the box. Captions that
// are longer in one language than in another so shrink instead of spilling out.
float fit_font_size(ImFont* font, float size_px, const TextBox& box, std::string_view text, float min_fraction = 0.5f);

// The size of the text as draw_text lays it out in the box (widest line, lines x size).
engine::Vec2 measure_text(ImFont* font, float size_px, const TextBox& box, std::string_view text);

unsigned to_imgui_color(engine::Color c);

}  // namespace hw::frontend
