#include "game/lobby/player_manager.hpp"

#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/lobby/spawn_holders.hpp"

namespace hw::game {

void PlayerManager::on_first_active() {
  PV = view_ref();
  SpawnManager* holder = SpawnManager::Instance(world());
  if (!holder) {
    world().log().error(logcat::game, "PlayerManager: the scene has no SpawnManager");
    return;
  }
  SpawnPose pose;
  if (!draw_spawn_pose(world(), holder->spawnPoints, "SpawnManager", pose)) return;
  if (!PV || !PV->is_mine()) return;
  i = 0;
  if (AllCharacters.empty()) {
    world().log().error(logcat::game, "PlayerManager: AllCharacters is empty");
    return;
  }
  engine::GameObject* made = engine::NetworkSystem::of(world()).instantiate(AllCharacters[static_cast<std::size_t>(i)],
                                                                            pose.position, pose.rotation);
  controller = made ? made->ref() : engine::Ref<engine::GameObject>();
}

}  // namespace hw::game
