#include "frontend/text_draw.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace hw::frontend {

unsigned to_imgui_color(engine::Color c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                               std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}

namespace {

struct Layout {
  std::vector<std::pair<std::string, float>> lines;  // text and width
  float height = 0;
};

Layout lay_out(ImFont* font, float size, const TextBox& box, std::string_view text) {
  Layout out;
  std::string shown(text);
  if (box.max_lines >= 0) {
    std::size_t pos = 0;
    for (int line = 0; line < box.max_lines && pos != std::string::npos; ++line) {
      pos = shown.find('\n', pos);
      if (pos != std::string::npos) ++pos;
    }
    if (box.max_lines == 0) shown.clear();
    else if (pos != std::string::npos) shown.resize(pos - 1);
  }
  float wrap = box.wrap && box.rect.width > 0 ? box.rect.width : 0.0f;
  // Lines are laid out one by one so each can be aligned on its own.
  const char* begin = shown.c_str();
  const char* end = begin + shown.size();
  while (begin < end || out.lines.empty()) {
    const char* line_end = begin;
    while (line_end < end && *line_end != '\n') ++line_end;
    const char* s = begin;
    do {
      const char* stop = wrap > 0 ? font->CalcWordWrapPositionA(size / font->FontSize, s, line_end, wrap) : line_end;
      if (stop == s && s < line_end) ++stop;  // a word wider than the box still advances
      ImVec2 sz = font->CalcTextSizeA(size, FLT_MAX, 0, s, stop);
      out.lines.emplace_back(std::string(s, stop), sz.x);
      out.height += size;
      s = stop;
      while (s < line_end && *s == ' ') ++s;
    } while (s < line_end);
    begin = line_end < end ? line_end + 1 : end;
    if (line_end == end) break;
  }
  return out;
}

}  // namespace

float fit_font_size(ImFont* font, float size, const TextBox& box, std::string_view text, float min_fraction) {
  if (text.empty() || size <= 0.5f || box.rect.width <= 0 || box.rect.height <= 0) return size;
  float widest_word_at_1 = 0;  // the widest word at size 1 (widths scale with the size)
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = text.find_first_of(" \n", i);
    if (j == std::string_view::npos) j = text.size();
    if (j > i)
      widest_word_at_1 =
          std::max(widest_word_at_1, font->CalcTextSizeA(1.0f, FLT_MAX, 0, text.data() + i, text.data() + j).x);
    i = j + 1;
  }
  float floor_size = size * min_fraction;
  for (float s = size; s > floor_size; s *= 0.92f) {
    if (widest_word_at_1 * s > box.rect.width) continue;
    if (lay_out(font, s, box, text).height <= box.rect.height + 0.5f) return s;
  }
  return floor_size;
}

engine::Vec2 measure_text(ImFont* font, float size, const TextBox& box, std::string_view text) {
  if (text.empty() || size <= 0.5f) return {0, 0};
  Layout l = lay_out(font, size, box, text);
  float w = 0;
  for (auto& line : l.lines) w = std::max(w, line.second);
  return {w, l.height};
}

void draw_text(ImDrawList* list, ImFont* font, float size, const TextBox& box, engine::Color color,
               std::string_view text) {
  if (text.empty() || color.a <= 0.0f || size <= 0.5f) return;
  Layout layout = lay_out(font, size, box, text);
  auto& lines = layout.lines;
  float height = layout.height;
  const engine::Rect& r = box.rect;
  float y = r.y;
  if (box.v_align == 1) y = r.y + (r.height - height) * 0.5f;
  else if (box.v_align == 2) y = r.y + r.height - height;
  ImU32 col = to_imgui_color(color);
  ImU32 rim = to_imgui_color({0, 0, 0, color.a * 0.8f});
  for (auto& [line, w] : lines) {
    float x = r.x;
    if (box.h_align == 1) x = r.x + (r.width - w) * 0.5f;
    else if (box.h_align == 2) x = r.x + r.width - w;
    if (box.outline) {
      float o = std::max(1.0f, size / 16.0f);
      for (auto [dx, dy] : {std::pair{-o, 0.0f}, {o, 0.0f}, {0.0f, -o}, {0.0f, o}})
        list->AddText(font, size, ImVec2(x + dx, y + dy), rim, line.c_str());
    }
    list->AddText(font, size, ImVec2(x, y), col, line.c_str());
    y += size;
  }
}

WorldLabelPlace place_world_label(engine::Vec2 center_px, float size_px, float depth_m, float width_per_px,
                                  float window_w, float window_h, std::span<const engine::Rect> keep_off) {
  WorldLabelPlace out{center_px, size_px};
  // Perspective size falls as 1/depth; nearer than the limit it stays as it is there.
  if (depth_m > 0 && depth_m < kWorldLabelNearM) out.size_px = size_px * depth_m / kWorldLabelNearM;
  const float margin = 4.0f;
  const float half_w = 0.5f * std::max(0.0f, width_per_px) * out.size_px + margin;
  const float half_h = 0.5f * out.size_px + margin;
  // A label wider (or taller) than the window stays centred on it.
  auto keep_inside = [](float c, float half, float extent) {
    return 2 * half >= extent ? extent * 0.5f : std::clamp(c, half, extent - half);
  };
  out.center_px.x = keep_inside(center_px.x, half_w, window_w);
  out.center_px.y = keep_inside(center_px.y, half_h, window_h);
  // Down past each piece of the interface it meets; moving only down, every rectangle is
  // passed at most once. Where the window has no room below, it stays where it was.
  float y = out.center_px.y;
  for (std::size_t pass = 0; pass <= keep_off.size(); ++pass) {
    const engine::Rect box{out.center_px.x - half_w, y - half_h, 2 * half_w, 2 * half_h};
    const engine::Rect* hit = nullptr;
    for (const engine::Rect& r : keep_off)
      if (r.overlaps(box) && (!hit || r.y_max() > hit->y_max())) hit = &r;
    if (!hit) {
      out.center_px.y = y;
      break;
    }
    y = hit->y_max() + half_h;
    if (y + half_h > window_h) break;
  }
  return out;
}

}  // namespace hw::frontend
