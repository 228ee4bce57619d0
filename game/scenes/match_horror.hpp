#pragma once
// The horror match in the match scene: pages and their counter, the level's monsters,
// ambush zones, hiding spots, the trap, the easter egg, one-shot sound triggers, the
// sun-and-moon pivot, the lamps, the end screens, and the navigation surface baked from
// the finished level. Placements come from the level file's "match" section
// (game/match/match_level.hpp).
#include "game/scenes/scene_context.hpp"

namespace hw::engine {
class Component;
}

namespace hw::game::scenes {

// `leave_target` gets the end screens' menu button ("DisconnectPlayer").
void add_horror_match(SceneContext& ctx, engine::Component* leave_target);

}  // namespace hw::game::scenes
