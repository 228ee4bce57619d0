#pragma once
// Generated meshes: trees and ground. Like the textures, each comes from a seed and is
// the same on every run.
//
// A tree is two meshes drawn with two materials: the wood (trunk and branches, "bark",
// uvs in metres around and along) and the crown (crossed leaf cards, "leaves" with its
// cut-out). Its base stands at the origin, growing up +Y.
//
// Ground is a height field: a square grid of heights centred on the origin, turned into
// a mesh whose vertex colours carry the blend weights of the ground's layered material.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace hw::engine::content {

enum class TreeKind { Pine, Broadleaf };

struct TreeMeshes {
  Mesh wood;
  Mesh crown;
  float height_m = 0;
  float trunk_radius_m = 0;  // at the base, for a collider
};

TreeMeshes generate_tree(TreeKind kind, std::uint32_t seed);

struct HeightField {
  int cells = 0;               // per side; (cells + 1)^2 samples
  float size_m = 0;            // side length, centred on the origin
  std::vector<float> heights;  // row by row along +Z, each row along +X

  float cell_m() const { return cells > 0 ? size_m / static_cast<float>(cells) : 0.0f; }
  // Bilinear height at a world (x, z); outside the field the edge's height.
  float height_at(float x, float z) const;
  Vec3 normal_at(float x, float z) const;
};

// Blend weights at a point: x base, y layer1, z layer2 (they need not sum to one; the
// mesh stores them normalised).
using GroundWeights = std::function<Vec3(float x, float z, float height, const Vec3& normal)>;

// The ground's mesh; uvs are world metres times `uv_per_m`.
Mesh terrain_mesh(const HeightField& field, const GroundWeights& weights, float uv_per_m);

}  // namespace hw::engine::content
