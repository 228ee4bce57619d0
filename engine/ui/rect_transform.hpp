#pragma once
// RectTransform: where an interface element sits on the screen, relative to its parent's
// rectangle (the nearest ancestor with a RectTransform, or the whole screen for a root
// canvas). Screen pixels, origin at the bottom-left.
//
// Anchors are fractions of the parent rectangle; with both anchors equal, size_delta is
// the element's size and anchored_position the offset of its pivot from the anchor
// point. With stretched anchors, size_delta is what the element adds to the anchored
// area. The pivot is a fraction of the element's own rectangle.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/element.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine::ui {

class RectTransform : public Component, public PassiveElement {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{0, 0};
  Vec2 size_delta{100, 100};

  // The element's rectangle on the screen.
  Rect rect() const;
  // The pivot point on the screen.
  Vec2 world_position() const;
  void set_world_position(Vec2 screen_point);
  // Anchors at one point with this size (the common case for buttons and panels).
  void set_fixed(Vec2 anchor, Vec2 size, Vec2 position = {0, 0});
  // Anchors at the parent's corners: the element fills its parent plus `inset`.
  void set_stretch(float inset = 0);

 private:
  Rect parent_rect() const;
};

}  // namespace hw::engine::ui
