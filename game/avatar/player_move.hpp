#pragma once
// PlayerMove: simple walking with character movement and two named input axes (no
// clamp: full diagonal input moves at sqrt(2) x movementSpeed). pickup: a tapped object
// jumps to a holding point and hangs under the object named "Destination".
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class CharacterController;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

class PlayerMove : public engine::Component {
 public:
  std::string horizontalInputName = "Horizontal";
  std::string verticalInputName = "Vertical";
  float movementSpeed = 2.0f;
  engine::Ref<engine::CharacterController> charController;

 protected:
  void on_created() override;
  void update() override;
};

class pickup : public engine::Component {
 public:
  engine::Ref<engine::GameObject> theDest;

  void on_pointer_down(const engine::PointerEvent& e) override;
};

}  // namespace hw::game
