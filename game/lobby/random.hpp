#pragma once
// Uniform draws for the lobby and the spawners (room names, spawn points). The generator
// is per world, so phones in one test process draw independently, and a test may seed
// it to make a draw repeatable.
#include <random>

namespace hw::engine {
class World;
}

namespace hw::game {

struct GameRandom {
  std::mt19937 engine{std::random_device{}()};
};

// A whole number from lo up to but excluding hi; lo when the range is empty.
int random_range(engine::World& world, int lo, int hi);

}  // namespace hw::game
