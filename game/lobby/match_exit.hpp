#pragma once
// The way out of a dead connection (the match's own way out is its pause menu, in
// game/pause).
//
// ConnectionLostPanel: when the room service goes away for good (the host closed the game
// that ran the server, the network went) or cannot be reached at all (a region nobody
// serves), it shows what happened and a button back to the main menu, instead of leaving
// the player in front of a panel that waits forever. A leave the player asked for says
// nothing. While the client tries to get its seat back after a dropped link, the panel
// says that it is trying.
#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/ui/graphic.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

class ConnectionLostPanel : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::ui::Text> message;
  engine::Ref<engine::ui::Text> detail;

  // What the panel says, by language index (Ru, Eng, Por, Ukr).
  // Removed: the server's operator or the room's master put the player out (kicked, banned,
  // room closed, server shut down); the detail line is then the server's own reason.
  enum class Reason { Unreachable, Lost, Removed, ShutDown };
  static const char* message_text(Reason reason, int language_index);
  static const char* detail_text(Reason reason, int language_index);
  static const char* reconnecting_text(int language_index);

 protected:
  void on_disconnected(net::DisconnectCause cause, int code, const std::string& detail_text) override;
  // While the client tries to get its seat back the panel says so, the way back offered;
  // back in, it closes.
  void on_reconnecting(int attempt) override;
  void on_rejoined() override;
};

// RoomEventsLog: writes the room's changes that a player or an operator may want to
// trace to the log: who left, who is the master client now.
class RoomEventsLog : public engine::NetworkBehaviour {
 protected:
  void on_player_left(const net::PlayerInfo& player) override;
  void on_master_switched(const net::PlayerInfo& master) override;
};

// ---- scene builders ----

// The canvas "ConnectionCanvas" with the closed panel "ConnectionLost": "ConnectionMessage",
// "ConnectionDetail", "ConnectionBackButton" (back to the main menu through the return
// loading screen) and "ConnectionQuitButton" (ExitGame). Drawn over everything else of the
// scene.
ConnectionLostPanel& build_connection_lost_panel(engine::World& world);

}  // namespace hw::game
