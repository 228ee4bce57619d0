#pragma once
// Zombie ambush zones. A player entering the zone makes every zombie vanish (the master
// sends "Drop" to all); one second after a player leaves, the room's master brings a
// zombie in at a random monster spawn point. The twins differ only in the list they
// draw from: aitrigger1 from spawnPoints, aitrigger2 from spawnPoints2 of the monster
// spawn-point holder.
//
// "Drop" removes the zombies on each client locally, as designed; the master then also
// removes the ones it owns from the room, so that a player joining later is not given
// zombies that nobody drives any more.
#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"

namespace hw::engine {
class MethodTable;
class Transform;
}  // namespace hw::engine

namespace hw::game {

class SpawnGameManagerMonster;

template <class Self>
class AmbushZone : public engine::NetworkBehaviour {
 public:
  int i = 0;
  std::vector<std::string> AllCharacters;
  engine::Ref<engine::GameObject> controller;

  void Drop();
  void spawn2();
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;

  static void declare_methods(engine::MethodTable& t);

 private:
  engine::Routine wait_then_spawn();
};

class aitrigger1 : public AmbushZone<aitrigger1> {
 public:
  static const std::vector<engine::Ref<engine::Transform>>& points(SpawnGameManagerMonster& holder);
};
class aitrigger2 : public AmbushZone<aitrigger2> {
 public:
  static const std::vector<engine::Ref<engine::Transform>>& points(SpawnGameManagerMonster& holder);
};

}  // namespace hw::game
