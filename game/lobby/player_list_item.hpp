#pragma once
// One row of the in-room player list. It hears the room callbacks itself: the row goes
// when its player leaves, and when this client leaves the room.
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/ui/graphic.hpp"
#include "net/room_listener.hpp"

namespace hw::game {

class PlayerListItem : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::ui::Text> text;
  net::PlayerInfo player;

  void SetUp(const net::PlayerInfo& p);

 protected:
  void on_player_left(const net::PlayerInfo& otherPlayer) override;
  void on_left_room() override;
};

}  // namespace hw::game
