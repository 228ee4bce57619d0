#pragma once
// Triangle meshes the renderer draws: the built-in primitives and simple meshes from level
// data. Geometry follows the engine convention (left-handed, Y up). The renderer draws
// both faces of a triangle, so level data need not agree on a winding; normals decide the
// lit side.
//
// Primitive sizes match what scenes expect of the usual engine primitives: a cube of side
// 1, a sphere of diameter 1, a capsule 2 tall and 1 wide, a cylinder 2 tall and 1 wide, a
// plane of 10 x 10 facing up and a quad of 1 x 1 facing -Z (towards a default camera).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"
#include "engine/core/math.hpp"

namespace hw::engine {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad };

const char* to_string(PrimitiveType type);
// "cube", "Sphere", ... (case-insensitive); empty when unknown.
std::optional<PrimitiveType> primitive_from_name(std::string_view name);

struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;           // one per position
  std::vector<Vec2> uvs;               // one per position
  std::vector<std::uint32_t> indices;  // three per triangle
  // Optional, one per position when present: blend weights of a layered material (see
  // material.hpp), or wind sway for foliage in alpha. Meshes without them read (1, 0, 0, 0).
  std::vector<Vec4> colors;

  std::size_t triangle_count() const { return indices.size() / 3; }
  Bounds bounds() const;
  // Every index in range, normals and uvs (and colours, when any) one per position, whole
  // triangles.
  bool valid() const;
  // Fills normals from the triangles (area-weighted) when a mesh comes without them.
  void recalculate_normals();
  // A closed surface wound one way, the way its normals point: every edge (by position, so
  // split seams count as joined) is crossed once in each direction, and each triangle's
  // winding agrees with its corners' normals. Seen from outside, such a mesh's front faces
  // hide all of its back faces.
  bool closed_outward() const;
};

class World;

// The shared, immutable mesh of a primitive; built once per world on first use.
std::shared_ptr<const Mesh> primitive_mesh(World& world, PrimitiveType type);
Mesh build_primitive(PrimitiveType type);

// A mesh from level data: flat arrays of positions (x y z ...), optional normals and uvs,
// and triangle indices. Errors name the fault (uneven array, index out of range).
hw::Expected<Mesh, std::string> mesh_from_data(std::string name, const std::vector<float>& positions,
                                               const std::vector<std::uint32_t>& indices,
                                               const std::vector<float>& normals = {},
                                               const std::vector<float>& uvs = {});

}  // namespace hw::engine
