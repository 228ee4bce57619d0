#pragma once
// The one wording for a scene reference a component was built without: "CLASS on OBJECT:
// FIELD is not set". The component logs it and carries on.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/core/world.hpp"

namespace hw::game {

inline void log_unset(engine::Component& c, const char* field) {
  c.world().log().error(logcat::game, c.type_name() + " on " + c.game_object().name() + ": " + field + " is not set");
}

}  // namespace hw::game
