#pragma once
// The match's held equipment: the camera device and the flashlight at their places in the
// level, each with the next scene view id.
#include "game/scenes/scene_context.hpp"

namespace hw::game::scenes {

void add_match_equipment(SceneContext& ctx);

}  // namespace hw::game::scenes
