#pragma once
// PlayerManager: one networked object per client of a match. Every client has a copy of
// every client's manager; only the owner's copy creates an avatar, once, at a spawn
// point of the scene's SpawnManager drawn by that client alone (two clients may draw the
// same point).
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class GameObject;
class NetworkView;
}  // namespace hw::engine

namespace hw::game {

class PlayerManager : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::NetworkView> PV;
  int i = 0;
  // Names of networked templates; element 0 is the avatar.
  std::vector<std::string> AllCharacters;
  engine::Ref<engine::GameObject> controller;

 protected:
  void on_first_active() override;
};

}  // namespace hw::game
