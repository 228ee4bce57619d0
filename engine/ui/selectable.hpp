#pragma once
// Controls the player works: the shared interactable state, and buttons.
#include "engine/core/component.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/ui/bound_event.hpp"
#include "engine/ui/element.hpp"

namespace hw::engine::ui {

class Selectable : public Component {
 public:
  bool interactable = true;
  // Its own flag and every canvas group above it.
  bool is_interactable() const;
};

class Button : public Selectable, public EventFilter {
 public:
  BoundEvent<> on_click;
  // Runs the click as a pointer click would (tests and keyboard navigation).
  void press();
  int clicks() const { return clicks_; }

  bool wants(EventKind k) const override {
    return k != EventKind::BeginDrag && k != EventKind::Drag && k != EventKind::EndDrag && k != EventKind::Scroll;
  }
  void on_pointer_click(const PointerEvent& e) override;

 private:
  int clicks_ = 0;
};

}  // namespace hw::engine::ui
