#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"

namespace hw::engine::ui {

Rect RectTransform::parent_rect() const {
  const GameObject& self = game_object();
  const World& w = self.world();
  Rect screen{0, 0, static_cast<float>(const_cast<World&>(w).app().screen_width),
              static_cast<float>(const_cast<World&>(w).app().screen_height)};
  if (self.get_component<Canvas>()) return screen;  // a canvas covers the screen
  for (GameObject* p = self.parent(); p; p = p->parent())
    if (auto* rt = p->get_component<RectTransform>()) return rt->rect();
  return screen;
}

Rect RectTransform::rect() const {
  if (game_object().get_component<Canvas>() && !game_object().parent()) return parent_rect();
  Rect pr = parent_rect();
  // Sizes and offsets are reference pixels; anchors are fractions and need no scaling.
  Vec2 s = layout_scale(game_object());
  Vec2 own{game_object().transform().local_scale()};
  Vec2 a_min = pr.min() + anchor_min * pr.size();
  Vec2 a_max = pr.min() + anchor_max * pr.size();
  Vec2 size = ((a_max - a_min) + size_delta * s) * own;
  Vec2 pivot_pos = a_min + (a_max - a_min) * pivot + anchored_position * s;
  Vec2 mn = pivot_pos - size * pivot;
  return {mn.x, mn.y, size.x, size.y};
}

Vec2 RectTransform::world_position() const {
  Rect r = rect();
  return r.min() + r.size() * pivot;
}

void RectTransform::set_world_position(Vec2 p) {
  anchored_position += (p - world_position()) / layout_scale(game_object());
}

void RectTransform::set_fixed(Vec2 anchor, Vec2 size, Vec2 position) {
  anchor_min = anchor_max = anchor;
  size_delta = size;
  anchored_position = position;
}

void RectTransform::set_stretch(float inset) {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  pivot = {0.5f, 0.5f};
  anchored_position = {0, 0};
  size_delta = {2 * inset, 2 * inset};
}

}  // namespace hw::engine::ui
