#include "game/lobby/room_kick_button.hpp"

#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/lobby/player_list_item.hpp"

namespace hw::game {

namespace {
int row_actor(engine::GameObject& row) {
  auto* item = row.get_component<PlayerListItem>();
  return item ? item->player.actor : 0;
}
}  // namespace

void RoomKickButton::update() {
  engine::GameObject* b = button.get();
  if (!b) return;
  net::RoomClient& client = network().client();
  int actor = row_actor(game_object());
  bool show = client.is_master_client() && actor != 0 && actor != client.actor_number();
  if (b->active_self() != show) b->set_active(show);
}

void RoomKickButton::Kick() {
  int actor = row_actor(game_object());
  if (!network().client().kick_player(actor))
    world().log().warning(logcat::game, "RoomKickButton: cannot remove actor " + std::to_string(actor) +
                                            " (not the master, or no such player)");
}

}  // namespace hw::game
