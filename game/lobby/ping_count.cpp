#include "game/lobby/ping_count.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"

namespace hw::game {

void PingCount::update() {
  npingn = engine::NetworkSystem::of(world()).client().ping_ms();
  engine::ui::Text* label = textn.get();
  if (!label || npingn == 100) return;
  label->color = npingn > 100 ? engine::Color(1, 0, 0, 1) : engine::Color(0, 1, 0, 1);
  label->set_text(std::to_string(npingn));
}

}  // namespace hw::game
