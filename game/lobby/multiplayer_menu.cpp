#include "game/lobby/multiplayer_menu.hpp"

#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {

void MultiplayerMenu::Open() { world().scenes().load(scene_index::kLobby); }

void MultiplayerMenu::DisconnectPlayer() {
  keys::set_flag(world().prefs(), keys::kExitSplashScreen);
  destroy_room_manager(world());
  world().scenes().load(scene_index::kReturnLoading);
}

void MultiplayerMenu::declare_methods(engine::MethodTable& t) {
  t.add("Open", &MultiplayerMenu::Open);
  t.add("DisconnectPlayer", &MultiplayerMenu::DisconnectPlayer);
}

void ExitGame::ExitGame1() {
  world().app().quit();
  world().log().info(logcat::game, "exit");
}

void ExitGame::declare_methods(engine::MethodTable& t) { t.add("ExitGame1", &ExitGame::ExitGame1); }

}  // namespace hw::game
