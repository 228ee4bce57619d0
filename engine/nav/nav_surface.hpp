#pragma once
// NavSurface: the navigation surface of one World, baked with Recast from the static
// colliders of the loaded level and queried with Detour. Agents (nav_agent.hpp) walk it.
//
// What counts as level geometry: active, enabled, non-trigger colliders without a body,
// on the bake's layers. Boxes and meshes give their triangles; spheres and capsules their
// bounding boxes. A triangle is walkable when it is no steeper than the slope limit with
// either winding, since level data does not agree on one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "engine/core/math.hpp"
#include "engine/core/world_system.hpp"
#include "engine/physics/physics_types.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace hw::engine {

class World;

struct NavBakeSettings {
  float cell_size = 0.3f;                // m, horizontal voxel
  float cell_height = 0.2f;              // m, vertical voxel
  float agent_height = 2.0f;             // m
  float agent_radius = 0.5f;             // m, walls are kept this far away
  float agent_max_climb = 0.4f;          // m, step height
  float agent_max_slope = 45.0f;         // degrees
  float region_min_size = 8;             // cells (side of a square)
  float region_merge_size = 20;          // cells
  float edge_max_length = 12.0f;         // m
  float edge_max_error = 1.3f;           // cells
  float detail_sample_distance = 6.0f;   // cells
  float detail_sample_max_error = 1.0f;  // cell heights
  LayerMask layers = kAllLayers;
};

struct NavBakeStats {
  std::size_t input_triangles = 0;
  int polygons = 0;
  int grid_width = 0, grid_height = 0;
};

// Level triangles in world space, for baking from data without objects.
struct NavGeometry {
  std::vector<float> vertices;  // x y z ...
  std::vector<int> triangles;   // three vertex indices each
  void add_triangle(const Vec3& a, const Vec3& b, const Vec3& c);
  void add_box(const Mat4& local_to_world, const Vec3& center, const Vec3& size);
};

struct NavHit {
  Vec3 position{0, 0, 0};
  float distance = 0;
  std::uint64_t polygon = 0;
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
  std::vector<Vec3> corners;  // start, turns, end
  NavPathStatus status = NavPathStatus::Invalid;
  float length() const;
};

class NavSurface : public WorldSystem {
 public:
  explicit NavSurface(World& world);
  ~NavSurface() override;
  NavSurface(const NavSurface&) = delete;
  NavSurface& operator=(const NavSurface&) = delete;

  // The world's surface, added as a system on first use.
  static NavSurface& of(World& world);

  // Bakes from the level colliders of the world; replaces any earlier surface. Errors
  // (nothing to bake, a Recast step failing) are returned and logged; the old surface
  // is then gone.
  hw::Expected<NavBakeStats, std::string> bake(const NavBakeSettings& settings = {});
  hw::Expected<NavBakeStats, std::string> bake(const NavGeometry& geometry, const NavBakeSettings& settings = {});
  static NavGeometry collect_level_geometry(World& world, LayerMask layers = kAllLayers);
  bool baked() const;
  void clear();
  const NavBakeSettings& settings() const { return settings_; }

  // The surface point nearest to `point` within max_distance (straight-line), or nothing.
  std::optional<NavHit> sample_position(const Vec3& point, float max_distance) const;
  // A path over the surface; Partial when the goal cannot be reached (the path then ends
  // at the reachable point nearest to it), Invalid when either end is off the surface.
  NavPath calculate_path(const Vec3& from, const Vec3& to) const;
  // Moves along the surface from a point on polygon `from_poly` towards `to`, stopping at
  // walls; returns the new point and fills its polygon.
  Vec3 move_along(std::uint64_t from_poly, const Vec3& from, const Vec3& to, std::uint64_t& poly) const;

  dtNavMeshQuery* query() const { return query_; }
  const dtQueryFilter& filter() const { return *filter_; }

 private:
  World& world_;
  NavBakeSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  std::unique_ptr<dtQueryFilter> filter_;
};

}  // namespace hw::engine
