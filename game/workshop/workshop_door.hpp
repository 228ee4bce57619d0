#pragma once
// WorkshopDoor: the way into the car workshop from the main menu ("Workshop" button) and
// back ("Main menu" in the garage). The workshop stores nothing, so leaving it loses the
// money and the garage, as the design has it.
#include "engine/core/component.hpp"

namespace hw::engine {
class MethodTable;
}

namespace hw::game::workshop {

class WorkshopDoor : public ::hw::engine::Component {
 public:
  static void declare_methods(::hw::engine::MethodTable& t);
  void OpenWorkshop();
  void BackToMenu();
};

}  // namespace hw::game::workshop
