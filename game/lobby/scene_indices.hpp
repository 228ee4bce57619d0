#pragma once
// The chain of scenes by build index. Other subsystems load scenes through these names
// only (the pause menu loads the main menu by its name). The table of the scenes' names,
// files and builders is game/scenes/scene_table.hpp.
#include <string_view>

namespace hw::game::scene_index {

inline constexpr int kMenu = 0;           // main menu, the first scene at launch
inline constexpr int kLobby = 1;          // connection, rooms, the start button
inline constexpr int kMatch = 2;          // the match itself
inline constexpr int kMatchLoading = 3;   // loads the match for the whole room
inline constexpr int kReturnLoading = 4;  // loads the main menu after a match
inline constexpr int kWorkshop = 5;       // the garage, reached from the main menu

inline constexpr std::string_view kMenuName = "Menu";

}  // namespace hw::game::scene_index
