#pragma once
// Registers the game's five scenes (by build index and name) and its templates with a
// world. Call once per world before loading scene 0.
#include "game/scenes/scenes_settings.hpp"

namespace hw::engine {
class World;
}

namespace hw::game {

void register_scenes(engine::World& world, const scenes::ScenesSettings& settings = {});

namespace scenes {
// Templates: "PlayerManager" and the avatar (networked), the lobby's list rows (local).
void register_templates(engine::World& world);

inline constexpr const char* kRoomListItemTemplate = "RoomListItem";
inline constexpr const char* kPlayerListItemTemplate = "PlayerListItem";
}  // namespace scenes

}  // namespace hw::game
