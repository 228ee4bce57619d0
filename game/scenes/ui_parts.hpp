#pragma once
// Small interface parts the scene helpers attach.
#include "engine/core/component.hpp"

namespace hw::game::scenes {

// Stacks the active children of a list's content top-down, one row height each, and
// sizes the content to hold them, so rows added or removed at run time line up.
class VerticalList : public engine::Component {
 public:
  float row_height = 90;  // pixels
  float spacing = 8;      // pixels

 protected:
  void late_update() override;
};

}  // namespace hw::game::scenes
