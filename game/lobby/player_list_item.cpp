#include "game/lobby/player_list_item.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/comms/voice_roster.hpp"

namespace hw::game {

void PlayerListItem::SetUp(const net::PlayerInfo& p) {
  player = p;
  if (auto* t = text.get()) t->set_text(p.nickname);
  if (auto* voice = game_object().get_component<VoicePlayerRow>()) voice->actor = p.actor;
}

void PlayerListItem::on_player_left(const net::PlayerInfo& otherPlayer) {
  if (otherPlayer.actor == player.actor) world().destroy(game_object());
}

void PlayerListItem::on_left_room() { world().destroy(game_object()); }

}  // namespace hw::game
