#pragma once
// DisableDieScripts22, on the avatar: DropGun() (bound to the avatar's death) switches off
// the mission-reward component of the avatar this client owns.
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class MethodTable;
}

namespace hw::game {

class MissionComplite;

class DisableDieScripts22 : public engine::Component {
 public:
  engine::Ref<MissionComplite> missionComplite;

  void DropGun();
  static void declare_methods(engine::MethodTable& t);
};

}  // namespace hw::game
