#pragma once
// DragRelay: hands the begin-drag and end-drag notices of its object (a scroll area) to
// named methods, the way a scene binds them. It takes only drag notices, so presses and
// clicks still reach the buttons inside the area.
#include "engine/core/component.hpp"
#include "engine/ui/bound_event.hpp"
#include "engine/ui/element.hpp"

namespace hw::game {

class DragRelay : public engine::Component, public engine::ui::EventFilter {
 public:
  engine::ui::BoundEvent<> begin_drag;
  engine::ui::BoundEvent<> end_drag;

  bool wants(engine::ui::EventKind k) const override {
    return k == engine::ui::EventKind::BeginDrag || k == engine::ui::EventKind::EndDrag;
  }
  void on_begin_drag(const engine::PointerEvent&) override { begin_drag.invoke("DragRelay begin drag"); }
  void on_end_drag(const engine::PointerEvent&) override { end_drag.invoke("DragRelay end drag"); }
};

}  // namespace hw::game
