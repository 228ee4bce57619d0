#pragma once
// A line shown over a list while the list has no rows ("No rooms yet: create one"), so an
// empty list reads as empty rather than as a box that failed to draw.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::game {

class EmptyListNote : public engine::Component {
 public:
  engine::Ref<engine::GameObject> list;  // the rows' parent
  engine::Ref<engine::GameObject> note;  // shown while it has none

 protected:
  void late_update() override;
};

}  // namespace hw::game
