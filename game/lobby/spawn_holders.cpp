#include "game/lobby/spawn_holders.hpp"

#include "game/lobby/random.hpp"

namespace hw::game {

bool draw_spawn_pose(engine::World& world, const std::vector<engine::Ref<engine::Transform>>& points,
                     std::string_view who, SpawnPose& out) {
  if (points.empty()) {
    world.log().error(logcat::game, std::string(who) + ": the spawn-point list is empty");
    return false;
  }
  int a = random_range(world, 0, static_cast<int>(points.size()));
  engine::Transform* t = points[static_cast<std::size_t>(a)].get();
  if (!t) {
    world.log().error(logcat::game, std::string(who) + ": spawn point " + std::to_string(a) + " is missing");
    return false;
  }
  out.position = t->position();
  out.rotation = t->rotation();
  return true;
}

}  // namespace hw::game
