#pragma once
// The stand-in avatar until the character controller arrives: a capsule with a network
// view and a label naming its owner, tagged "Player". Owners and copies alike show who
// created it, which is what the match bootstrap needs to be seen working.
#include <string>

#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class World;
}

namespace hw::game::scenes {

inline constexpr const char* kAvatarTemplate = "PlayerController";

class AvatarOwnerLabel : public engine::NetworkBehaviour {
 public:
  // Actor number of the creating client (0 outside a room).
  int owner = 0;
  std::string owner_nickname;

 protected:
  void on_created() override;
  void on_player_nickname_changed(const net::PlayerInfo& p) override;

 private:
  void show();
};

void register_placeholder_avatar(engine::World& world);

}  // namespace hw::game::scenes
