#pragma once
// Building skinned body meshes from a skeleton in its bind pose: limbs are tubes along a
// chain of joints, each ring of the tube bound to the bone of its stretch of the chain and,
// near a joint, shared with the neighbouring bone so that the skin bends smoothly instead
// of creasing. Ends are rounded; cross-sections are ellipses. Heads and other round parts
// are ellipsoids bound to one bone.
//
// Everything is a pure function of its inputs: the same calls give byte-identical meshes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/skeleton.hpp"
#include "engine/render/skinned_mesh.hpp"

namespace hw::game {

struct ChainPoint {
  engine::Vec3 at;      // model space, bind pose
  engine::Vec2 radius;  // across (side to side) and deep (front to back) of the tube
  int bone = 0;         // the bone of the stretch that starts here
};

class BodyMeshBuilder {
 public:
  explicit BodyMeshBuilder(int bone_count) : bone_count_(bone_count) {}

  // A tube through the points (at least two), rounded at both ends. `blend` is the share of
  // each joint's radius over which the two bones meet.
  void chain(const std::vector<ChainPoint>& points, int sides = 12, float ring_spacing_m = 0.03f, float blend = 0.8f);
  // An ellipsoid bound to one bone; `keep` drops triangles (by their centre, relative to
  // the centre and radii in -1..1) for which it returns false, for shells like hair.
  void ellipsoid(engine::Vec3 center, engine::Vec3 radii, int bone, int rings = 10, int sides = 14,
                 const std::function<bool(engine::Vec3)>& keep = nullptr);

  std::size_t vertex_count() const { return positions_.size(); }
  // The finished mesh: normals from the surface, weights normalised.
  engine::SkinnedMeshRef build(std::string name) const;

 private:
  std::uint32_t add(engine::Vec3 p, const engine::SkinInfluences& w, engine::Vec3 inside);
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c);

  int bone_count_;
  std::vector<engine::Vec3> positions_;
  std::vector<engine::SkinInfluences> influences_;
  std::vector<engine::Vec3> inside_;  // a point inside the part of each vertex
  std::vector<std::uint32_t> indices_;
};

// Bind-pose position of a bone (model space).
engine::Vec3 joint(const engine::anim::Skeleton& s, int bone);

// A small deterministic generator (xorshift) for the seeded variation of generated bodies:
// unlike the standard distributions, the same seed gives the same numbers everywhere.
class BodyRandom {
 public:
  explicit BodyRandom(std::uint32_t seed) : s_(seed ? seed : 0x9e3779b9u) {}
  float next01();  // [0, 1)
  float range(float lo, float hi) { return lo + (hi - lo) * next01(); }

 private:
  std::uint32_t s_;
};

}  // namespace hw::game
