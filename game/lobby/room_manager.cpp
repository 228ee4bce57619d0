/*
 * Keeps one manager registered in the world's singleton slot and carries its object across scene
 * loads, so that the match scene's arrival makes one network instantiation on this client.
 */
#include "game/lobby/room_manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/network/network_system.hpp"
#include "game/lobby/scene_indices.hpp"

namespace hw::game {

RoomManager* RoomManager::Instance(engine::World& world) { return world.singleton<RoomManager>().get(); }

void RoomManager::on_created() {
  auto& slot = world().singleton<RoomManager>();
  if (slot && slot.get() != this) {
    // A second visit to the lobby without leaving: the first one keeps the room.
    world().destroy(game_object());
    // Leaving now keeps the duplicate from being made persistent and from taking over the slot.
    return;
  }
  world().dont_destroy_on_load(game_object());
  slot = ref<RoomManager>();
}

void RoomManager::on_scene_loaded(int build_index) {
  // A manager that is not the registered one creates nothing, even if it still hears the load.
  if (Instance(world()) != this || build_index != scene_index::kMatch) return;
  engine::NetworkSystem::of(world()).instantiate(kPlayerManagerTemplate, engine::Vec3(0, 0, 0),
                                                 engine::Quat(1, 0, 0, 0));
}

void destroy_room_manager(engine::World& world) {
  if (RoomManager* rm = RoomManager::Instance(world)) world.destroy(rm->game_object());
}

}  // namespace hw::game
