#pragma once
// Registers the game's scenes (every row of the scene table, scene_table.hpp) and its
// templates with a world. Call once per world before loading scene 0.
#include <string>

#include "game/scenes/scenes_settings.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

void register_scenes(engine::World& world, const scenes::ScenesSettings& settings = {});

namespace scenes {
struct SceneRow;

// Registers one row; its builder reads `content_path` (a level file or the row's own
// content file). A missing or broken content file is logged when the scene loads, and the
// scene still gets its interface and logic.
void register_scene_row(engine::World& world, const ScenesSettings& settings, const SceneRow& row,
                        std::string content_path);

// Templates: "PlayerManager" and the avatar (networked), the lobby's list rows (local).
void register_templates(engine::World& world);

inline constexpr const char* kRoomListItemTemplate = "RoomListItem";
inline constexpr const char* kPlayerListItemTemplate = "PlayerListItem";
}  // namespace scenes

}  // namespace hw::game
