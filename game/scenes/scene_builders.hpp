#pragma once
// The scenes' builders and the steps they are made of (the table of scenes that names
// them is scene_table.hpp). Other subsystems put their screens
// into a scene with one call: a line at the end of the builder (their own helper taking
// the SceneContext), or add_scene_extension() (scene_context.hpp).
//
//   build_menu_scene            0 "Menu": start, solo and exit buttons, the solo room
//                               singleton, the bundle loader
//   build_lobby_scene           1 "Lobby": the Launcher and its seven panels
//   build_match_scene           2 "Match": level, spawn-point holders, spawners
//   build_match_loading         3 "MatchLoading": alone offline, the engine's own load with
//                               bar and percentage (loadme); in a room,
//   build_match_loading_scene     the room's level load with its bar
//   build_return_loading_scene  4 "ReturnLoading": back to the main menu
//   build_workshop_scene        5 "Workshop": the garage from its content file
#include "engine/core/game_object.hpp"
#include "game/scenes/scene_context.hpp"
#include "game/scenes/ui_builders.hpp"

namespace hw::game {
class Launcher;
}

namespace hw::game::scenes {

// ---- steps ----
// Builds the level file's objects; scene registration runs it before each builder.
void build_level_objects(SceneContext& ctx);
// One holder object per spawn-point list of the level, its points as children.
void add_spawn_holders(SceneContext& ctx);
// The level's SpawnG-family spawners, each with the next scene view id.
void add_spawners(SceneContext& ctx);
// A RoomManager object (a second one destroys itself while the first lives).
engine::GameObject& add_room_manager(SceneContext& ctx);
// A camera tagged "MainCamera" at the level object "CameraPoint" if there is one.
engine::GameObject& add_main_camera(SceneContext& ctx);
// A full-screen loading screen (title and bar); returns the bar.
engine::ui::Image& add_loading_screen(SceneContext& ctx);

// ---- scenes ----
void build_menu_scene(SceneContext& ctx);
void build_lobby_scene(SceneContext& ctx);
void build_match_scene(SceneContext& ctx);
void build_match_loading(SceneContext& ctx);
void build_match_loading_scene(SceneContext& ctx);
void build_return_loading_scene(SceneContext& ctx);
void build_workshop_scene(SceneContext& ctx);

// The lobby's Launcher of this scene build, for steps added after it.
Launcher* lobby_launcher(SceneContext& ctx);

}  // namespace hw::game::scenes
