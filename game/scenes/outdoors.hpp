#pragma once
// The generated outdoors of a level: ground from a height field with blended materials
// and paths, and a forest of generated trees drawn instanced. A level file asks for it
// with an "outdoors" section:
//
//   "outdoors": { "seed": 7, "size": 320, "cells": 128, "play_half": 100,
//                 "bumps": 0.3, "hills": 9,
//                 "flat":  [ {"center": [x, z], "half": [hx, hz]}, {"center": [x, z], "radius": r} ],
//                 "paths": [ {"width": 3, "points": [[x, z], ...]} ],
//                 "trees": {"inner": 300, "outer": 260, "spacing": 4.5} }
//
// Inside the play area (|x|, |z| <= play_half) the ground only undulates by `bumps`
// metres and lies flat on and around the "flat" areas, the paths and every spawn point,
// so what a level places at height 0 stands on it; beyond it hills rise to `hills`
// metres, a horizon for the fog. Trees keep clear of flat areas and paths. Inner trees
// get a trunk collider and are planted at every quality level (every client of a room
// has the same obstacles); the outer ring is decoration, thinned by the quality level's
// tree density.
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "engine/core/math.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game::scenes {

struct OutdoorsArea {
  engine::Vec2 center{0, 0};
  engine::Vec2 half{0, 0};  // a box when radius is 0
  float radius = 0;
};

struct OutdoorsPath {
  float width = 3;
  std::vector<engine::Vec2> points;
};

struct OutdoorsPlan {
  std::uint32_t seed = 1;
  float size_m = 320;
  int cells = 128;
  float play_half_m = 100;
  float bumps_m = 0.3f;
  float hills_m = 9;
  std::vector<OutdoorsArea> flat;
  std::vector<OutdoorsPath> paths;
  int inner_trees = 300;
  int outer_trees = 260;
  float tree_spacing_m = 4.5f;
  std::vector<engine::Vec2> keep_clear;  // spawn points and the like (filled by the builder)
};

Expected<OutdoorsPlan, std::string> parse_outdoors(const nlohmann::json& node);

struct OutdoorsBuilt {
  engine::GameObject* ground = nullptr;
  engine::GameObject* forest = nullptr;
  int trees = 0;
  int tree_colliders = 0;
  double build_ms = 0;
};

// Builds "Ground" (mesh, material, triangle collider) and "Forest" (instanced trees, a
// collider per inner tree). `tree_density` is the quality level's share of outer trees.
OutdoorsBuilt build_outdoors(engine::World& world, const OutdoorsPlan& plan, float tree_density);

// Height of the generated ground at (x, z), for placing things on it.
float outdoors_height(const OutdoorsPlan& plan, float x, float z);

}  // namespace hw::game::scenes
