#pragma once
// The SpawnG family: scene objects through which the master client creates one networked
// object each at match start. The master sends "SpawnGg" (to all, not buffered); every
// client draws a point, and only the view's owner (scene views belong to the master)
// instantiates, so the object is made once. A later master does not repeat it, and a
// client that joins later does not get the call. The objects are room objects: when the
// master that made them leaves, the next master takes them over where they stand.
//
// The four variants differ only in the holder they draw from:
//   SpawnG -> SpawnGameManager, SpawnG2 -> SpawnGameManager1,
//   SpawnG3 -> SpawnGameManager2, SpawnG4 -> SpawnGameManager3.
#include <string>
#include <vector>

#include "engine/core/methods.hpp"
#include "engine/core/ref.hpp"
#include "engine/network/network_behaviour.hpp"
#include "engine/network/network_system.hpp"
#include "engine/network/network_view.hpp"
#include "game/lobby/spawn_holders.hpp"

namespace hw::game {

template <class Self, class Holder>
class SpawnGBase : public engine::NetworkBehaviour {
 public:
  engine::Ref<engine::NetworkView> PV;
  int i = 0;  // index into AllCharacters, set in the scene
  std::vector<std::string> AllCharacters;
  engine::Ref<engine::GameObject> controller;

  void SpawnGg() {
    PV = view_ref();
    Holder* holder = Holder::Instance(world());
    if (!holder) {
      world().log().error(logcat::game, type_name() + ": the scene has no holder for its spawn points");
      return;
    }
    SpawnPose pose;
    if (!draw_spawn_pose(world(), holder->spawnPoints, type_name(), pose)) return;
    if (!PV || !PV->is_mine()) return;
    if (i < 0 || i >= static_cast<int>(AllCharacters.size())) {
      world().log().error(logcat::game, type_name() + ": AllCharacters has no element " + std::to_string(i));
      return;
    }
    engine::GameObject* made =
        network().instantiate_room_object(AllCharacters[static_cast<std::size_t>(i)], pose.position, pose.rotation);
    controller = made ? made->ref() : engine::Ref<engine::GameObject>();
  }

  static void declare_methods(engine::MethodTable& t) { t.add("SpawnGg", &Self::SpawnGg).remote_call(); }

 protected:
  void on_first_active() override {
    if (!network().client().is_master_client()) return;
    if (engine::NetworkView* v = view()) v->rpc("SpawnGg", net::Target::All);
  }
};

class SpawnG : public SpawnGBase<SpawnG, SpawnGameManager> {};
class SpawnG2 : public SpawnGBase<SpawnG2, SpawnGameManager1> {};
class SpawnG3 : public SpawnGBase<SpawnG3, SpawnGameManager2> {};
class SpawnG4 : public SpawnGBase<SpawnG4, SpawnGameManager3> {};

}  // namespace hw::game
