#pragma once
// The main menu's "LAN games" screen (game/lobby/lan_games.hpp): a list of the games hosted
// on the local network, opened by a button in the menu's right-hand column.
namespace hw::engine {
class GameObject;
class World;
}  // namespace hw::engine

namespace hw::game::scenes {

class SceneContext;

inline constexpr const char* kLanGameRowTemplate = "LanGameRow";

void add_lan_games_screen(SceneContext& ctx, engine::GameObject& button_parent);
void register_lan_game_row(engine::World& world);

}  // namespace hw::game::scenes
