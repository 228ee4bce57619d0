#include "game/death/disable_die_scripts.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/methods.hpp"
#include "engine/network/network_view.hpp"
#include "game/death/death_names.hpp"
#include "game/shop/board_mission.hpp"

namespace hw::game {

void DisableDieScripts22::declare_methods(engine::MethodTable& t) {
  t.add(std::string(death_names::kDropGun), &DisableDieScripts22::DropGun);
}

void DisableDieScripts22::DropGun() {
  auto* v = game_object().get_component<engine::NetworkView>();
  if (v && !v->is_mine()) return;
  if (auto* m = missionComplite.get()) m->set_enabled(false);
}

}  // namespace hw::game
