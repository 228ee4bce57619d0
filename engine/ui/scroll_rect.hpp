#pragma once
// ScrollRect: a viewport over a larger content rectangle, moved by dragging or the wheel.
// The content's anchored position moves; it is kept so that the content covers the
// viewport (no elastic overshoot).
#include "engine/core/ref.hpp"
#include "engine/ui/element.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hw::engine::ui {

class ScrollRect : public Component, public EventFilter {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: the scroll rect's own rectangle
  bool horizontal = true;
  bool vertical = true;
  float scroll_sensitivity_px = 20.0f;  // per wheel notch

  // 0..1 on each axis: (0, 0) shows the content's bottom-left, (1, 1) its top-right.
  Vec2 normalized_position() const;
  void set_normalized_position(Vec2 p);
  void scroll_by(Vec2 delta_px);
  void on_wheel(float notches);

  bool wants(EventKind k) const override {
    return k == EventKind::BeginDrag || k == EventKind::Drag || k == EventKind::EndDrag || k == EventKind::Scroll;
  }
  void on_drag(const PointerEvent& e) override;
  // Where its content can be seen (the viewport, else its own rectangle): what lies outside
  // is clipped away, for the eye and for taps alike.
  Rect view_rect() const;

 private:
  void clamp_content();
};

}  // namespace hw::engine::ui
