#pragma once
// The room master's "Kick" on a row of the room's player list: shown only to the master and
// never on its own row; a press asks the server to remove that player (the server checks that
// the sender is the master; the removed player is told why and kept out of the room a while).
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::game {

class RoomKickButton : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::GameObject> button;  // shown or hidden; its click calls Kick()

  void Kick();
  static void declare_methods(engine::MethodTable& t) { t.add("Kick", &RoomKickButton::Kick); }

 protected:
  void update() override;
};

}  // namespace hw::game
