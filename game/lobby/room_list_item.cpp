#include "game/lobby/room_list_item.hpp"

#include "engine/core/world.hpp"
#include "game/lobby/launcher.hpp"
#include "game/lobby/menu.hpp"

namespace hw::game {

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

}  // namespace hw::game
