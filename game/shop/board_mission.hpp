#pragma once
// Two scene-data components the menu and the avatar carry. Neither has behaviour:
// BoardMission holds the mission board's objects for the scene, and MissionComplite
// marks the avatar part that the death steps switch off on the owner's avatar.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
}

namespace hw::game {

class BoardMission : public engine::Component {
 public:
  engine::Ref<engine::GameObject> mission1;
  engine::Ref<engine::GameObject> mission2;
  engine::Ref<engine::GameObject> mission3;
  engine::Ref<engine::GameObject> mission4;
  engine::Ref<engine::GameObject> missionMoney3;
};

class MissionComplite : public engine::Component {};

}  // namespace hw::game
