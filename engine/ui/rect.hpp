#pragma once
// Axis-aligned rectangles and colours shared by the retained and the immediate-mode
// interface. A Rect is plain numbers; which corner is its origin depends on who uses it:
// retained elements work in screen pixels with the origin at the bottom-left, the
// immediate-mode interface with the origin at the top-left.
#include <algorithm>

#include "engine/core/math.hpp"

namespace hw::engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect from_min_max(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float x_max() const { return x + width; }
  float y_max() const { return y + height; }
  // Min edges inclusive, max edges exclusive, so two touching rects never share a point.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool overlaps(const Rect& o) const {
    return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
  }
  Rect intersect(const Rect& o) const {
    Vec2 mn{std::max(x, o.x), std::max(y, o.y)};
    Vec2 mx{std::min(x_max(), o.x_max()), std::min(y_max(), o.y_max())};
    if (mx.x < mn.x) mx.x = mn.x;
    if (mx.y < mn.y) mx.y = mn.y;
    return from_min_max(mn, mx);
  }
  Rect offset(Vec2 d) const { return {x + d.x, y + d.y, width, height}; }
  bool operator==(const Rect&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  bool operator==(const Color&) const = default;
};

}  // namespace hw::engine

namespace hw::engine::ui {
// The interface code names them as its own.
using hw::engine::Color;
using hw::engine::Rect;
}  // namespace hw::engine::ui
