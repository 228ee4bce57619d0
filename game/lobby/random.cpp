/*
 * Draws whole numbers from the generator shared through the world.
 */
#include "game/lobby/random.hpp"

#include "engine/core/world.hpp"

namespace hw::game {

int random_range(engine::World& world, int lo, int hi) {
  if (hi <= lo + 1) return lo;
  // The distribution includes both ends, so 0 and 4 give 0 to 3.
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(world.shared<GameRandom>().engine);
}

}  // namespace hw::game
