#pragma once
// RoomManager: the room's persistent singleton. It lives from the lobby through the match
// loading screen into the match, and when the match scene arrives it creates this
// client's PlayerManager over the network. Leaving a room destroys it (destroy_room_manager);
// the next visit to the lobby makes a fresh one.
#include "engine/network/network_behaviour.hpp"

namespace hw::game {

class RoomManager : public engine::NetworkBehaviour {
 public:
  // The live registered instance, or nullptr.
  static RoomManager* Instance(engine::World& world);

 protected:
  void on_created() override;
  void on_scene_loaded(int build_index) override;
};

// Destroys the object of the registered RoomManager, if one exists.
void destroy_room_manager(engine::World& world);

// The networked template the RoomManager instantiates in the match.
inline constexpr const char* kPlayerManagerTemplate = "PlayerManager";

}  // namespace hw::game
