#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/lobby/launcher.hpp"
#include "game/lobby/menu.hpp"
#include "game/lobby/ping_count.hpp"
#include "game/lobby/player_list_item.hpp"
#include "game/lobby/room_list_item.hpp"

namespace hw::game {

// ---- RoomListItem -------------------------------------------------------------------------

void RoomListItem::SetUp(const net::RoomListEntry& entry) {
  info = entry;
  if (auto* t = text.get()) t->set_text(entry.name);
}

void RoomListItem::OnClick() {
  Launcher* launcher = Launcher::Instance(world());
  if (!launcher) {
    world().log().error(logcat::game, "RoomListItem: there is no Launcher in the scene");
    return;
  }
  launcher->JoinRoom(info);
  open_menu(world(), panels::kLoading, "RoomListItem");
}

void RoomListItem::declare_methods(engine::MethodTable& t) { t.add("OnClick", &RoomListItem::OnClick); }

// ---- PlayerListItem -----------------------------------------------------------------------

void PlayerListItem::SetUp(const net::PlayerInfo& p) {
  player = p;
  if (auto* t = text.get()) t->set_text(p.nickname);
}

void PlayerListItem::on_player_left(const net::PlayerInfo& otherPlayer) {
  // Each row hears about whichever player left, so it compares actor with its own; a nickname
  // could be shared by two players.
  if (otherPlayer.actor == player.actor) world().destroy(game_object());
}

void PlayerListItem::on_left_room() { world().destroy(game_object()); }

// ---- PingCount ----------------------------------------------------------------------------

void PingCount::update() {
  npingn = engine::NetworkSystem::of(world()).client().ping_ms();
  engine::ui::Text* label = textn.get();
  // At exactly 100 the label keeps its previous text and colour; 99 shows green and 101 red.
  if (!label || npingn == 100) return;
  label->color = npingn > 100 ? engine::Color(1, 0, 0, 1) : engine::Color(0, 1, 0, 1);
  label->set_text(std::to_string(npingn));
}

}  // namespace hw::game
