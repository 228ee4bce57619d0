#pragma once
// Death and revival in the match scene: the body template, the post-effects of death
// (tagged "POSTFX"), the death panel "CanvasDie" with its show animation and revival
// buttons, the second revival button and the spectating buttons on the dead player's HUD,
// the spectator camera, and the level's chance zones.
#include "game/match/match_level.hpp"
#include "game/scenes/scene_context.hpp"

namespace hw::game::scenes {

void add_death_and_revival(SceneContext& ctx, const MatchLevel& level);

}  // namespace hw::game::scenes
