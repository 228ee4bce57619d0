#pragma once
// Per-scene holders of spawn-point lists, each reachable as the registered instance of
// its own class (world.singleton<T>()). The first holder of a class that becomes enabled
// in a scene registers itself; a later one leaves the registration alone. A registered
// holder that has been destroyed reads as absent, so the next scene's holder takes over.
//
// A spawn point is a transform: its world position and rotation are the pose of what is
// spawned there. Levels give every holder at least one point.
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world.hpp"

namespace hw::game {

// A handle to an object's transform that reads as empty once the object is gone.
inline engine::Ref<engine::Transform> transform_ref(engine::GameObject& o) {
  return engine::Ref<engine::Transform>(&o.transform(), o.ref().alive_token());
}

struct SpawnPose {
  engine::Vec3 position{0, 0, 0};
  engine::Quat rotation{1, 0, 0, 0};
};

// Draws one point of `points` uniformly. Empty (and a logged fault naming `who`) when
// the list has no live point.
bool draw_spawn_pose(engine::World& world, const std::vector<engine::Ref<engine::Transform>>& points,
                     std::string_view who, SpawnPose& out);

template <class Self>
class SpawnPointsHolder : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> spawnPoints;

  static Self* Instance(engine::World& world) { return world.singleton<Self>().get(); }

 protected:
  void on_enabled() override {
    auto& slot = world().template singleton<Self>();
    if (!slot) slot = this->template ref<Self>();
  }
};

class SpawnManager : public SpawnPointsHolder<SpawnManager> {};            // avatars
class SpawnGameManager : public SpawnPointsHolder<SpawnGameManager> {};    // SpawnG
class SpawnGameManager1 : public SpawnPointsHolder<SpawnGameManager1> {};  // SpawnG2
class SpawnGameManager2 : public SpawnPointsHolder<SpawnGameManager2> {};  // SpawnG3
class SpawnGameManager3 : public SpawnPointsHolder<SpawnGameManager3> {};  // SpawnG4
class SpawnAI : public SpawnPointsHolder<SpawnAI> {};                      // read by nothing

// The zombie zones draw from spawnPoints (the first kind) or spawnPoints2 (the second).
class SpawnGameManagerMonster : public SpawnPointsHolder<SpawnGameManagerMonster> {
 public:
  std::vector<engine::Ref<engine::Transform>> spawnPoints2;
};

}  // namespace hw::game
