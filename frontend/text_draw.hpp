#pragma once
// Text in a rectangle through an ImGui draw list: alignment, word wrap, line limits.
// Rectangles here are window pixels with the origin at the top-left.
#include <span>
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

// Where a label over the 3D scene (a player's name over the head) is drawn: `size_px` is
// its size by perspective at `depth_m` metres, `width_per_px` its text's width per pixel of
// font size. Closer than kWorldLabelNearM it keeps the size it has there, so a player right
// beside the camera has a readable name instead of one a third of the screen high, and
// the whole label is kept inside the window (with a small margin) so it is never cut off.
// A label also keeps off the interface: where it would lie over one of `keep_off` (the
// interface's drawn rectangles: the page counter, the buttons) it moves down below it, as
// long as the window has room there, so a tag pulled to the top edge, or a player's name
// seen behind a button, never hides under or covers what the player reads or taps.
// Rectangles have their origin at the top-left.
inline constexpr float kWorldLabelNearM = 4.0f;
struct WorldLabelPlace {
  engine::Vec2 center_px;
  float size_px = 0;
};
WorldLabelPlace place_world_label(engine::Vec2 center_px, float size_px, float depth_m, float width_per_px,
                                  float window_w, float window_h, std::span<const engine::Rect> keep_off = {});

}  // namespace hw::frontend
