#pragma once
// Slider: a value between min and max, moved left to right across its rectangle.
//
// The change event fires exactly when the value changes: setting an equal value (after
// clamping and rounding) fires nothing, whether the player or code sets it. Scene
// builders give the scene value with set_value_without_notify.
#include "engine/ui/bound_event.hpp"
#include "engine/ui/selectable.hpp"

namespace hw::engine::ui {

class Slider : public Selectable, public EventFilter {
 public:
  float min_value = 0.0f;
  float max_value = 1.0f;
  bool whole_numbers = false;
  BoundEvent<float> on_value_changed;

  float value() const { return value_; }
  void set_value(float v);
  void set_value_without_notify(float v);
  float normalized_value() const;
  void set_normalized_value(float t);

  bool wants(EventKind k) const override { return k != EventKind::Scroll; }
  void on_pointer_down(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;

 private:
  float fit(float v) const;
  void set_from_pointer(Vec2 screen);
  float value_ = 0.0f;
};

}  // namespace hw::engine::ui
