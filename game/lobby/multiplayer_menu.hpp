#pragma once
// Small scene-flow buttons: MultiplayerMenu (into the lobby; out of a match through the
// return loading screen) and ExitGame (quit).
#include "engine/core/component.hpp"
#include "engine/core/methods.hpp"

namespace hw::game {

class MultiplayerMenu : public engine::Component {
 public:
  void Open();
  // Leaves the match without leaving the room first: the main menu's launcher2
  // disconnects on arrival.
  void DisconnectPlayer();
  static void declare_methods(engine::MethodTable& t);
};

class ExitGame : public engine::Component {
 public:
  void ExitGame1();
  static void declare_methods(engine::MethodTable& t);
};

}  // namespace hw::game
