#pragma once
// The screens of the player's own road, added to the scenes as extensions (after the
// builders and after the shop's, so they can name what those built):
//
//   menu   the language window (opens by itself one second after a first start) and the
//          "LanguageButton" that opens it again; the nickname field; the settings panel
//          behind the "OpenSettings" button of the menu's column, on a canvas of its own
//          over the menu, hiding the menu's buttons and the shop's openers while open
//   lobby  the own nickname ("OwnName"); the connection-lost panel; Escape on each panel
//          does what its way back does (room list: the menu; room: leave it; friends and
//          error panels: the room list; search: cancel it)
//   match  the match HUD (corner buttons, the pause menu with the settings, the help
//          overlay; game/pause/match_hud.hpp) over the avatar's touch controls; the
//          connection-lost panel; the post-effects object that the stored setting switches
//
// None of them carries a network view, so they leave the scenes' view ids alone.
namespace hw::engine {
class World;
}

namespace hw::game {

namespace scenes {
struct SceneContext;
void add_menu_screens(SceneContext& ctx);
void add_lobby_screens(SceneContext& ctx);
void add_match_screens(SceneContext& ctx);
}  // namespace scenes

// Registers the three extensions with a world; once per world, after the shop's.
void add_player_screens_to_scenes(engine::World& world);

}  // namespace hw::game
