#include "engine/nav/nav_surface.hpp"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hw::engine {

namespace {

// Set on walkable polygons by bake() and demanded by filter_; a polygon without it is invisible to
// the queries.
constexpr unsigned short kWalkFlag = 1;
// Bounds both the polygons and the corners of one path, and sizes the stack arrays in
// calculate_path().
constexpr int kMaxPathPolys = 1024;
// Half sizes of the search box around a path's ends: 2 m to each side, 4 m up and down.
const float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};

// Owns the intermediate Recast objects so that every early return in bake() frees what was built
// so far. The free functions accept null for stages not reached.
struct RecastParts {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* poly = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~RecastParts() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(poly);
    rcFreePolyMeshDetail(detail);
  }
};

}  // namespace

void NavGeometry::add_triangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  // Indices count vertices, not floats: with 24 floats stored, base is 8 and the new triangle is
  // 8, 9, 10.
  int base = static_cast<int>(vertices.size() / 3);
  for (const Vec3& v : {a, b, c}) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

void NavGeometry::add_box(const Mat4& m, const Vec3& center, const Vec3& size) {
  Vec3 h = size * 0.5f;
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) {
    Vec3 local = center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    c[i] = Vec3(m * Vec4(local, 1.0f));
  }
  int base = static_cast<int>(vertices.size() / 3);
  for (const Vec3& v : c) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  // Corner bits: 1 = +x, 2 = +y, 4 = +z. Two triangles per face.
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : kFaces) {
    triangles.insert(triangles.end(), {base + f[0], base + f[1], base + f[2]});
    triangles.insert(triangles.end(), {base + f[0], base + f[2], base + f[3]});
  }
}

float NavPath::length() const {
  float len = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) len += glm::length(corners[i] - corners[i - 1]);
  return len;
}

NavSurface::NavSurface(World& world) : world_(world), filter_(std::make_unique<dtQueryFilter>()) {
  filter_->setIncludeFlags(kWalkFlag);
  filter_->setExcludeFlags(0);
}

NavSurface::~NavSurface() { clear(); }

NavSurface& NavSurface::of(World& world) {
  if (auto* s = world.system<NavSurface>()) return *s;
  return world.add_system<NavSurface>(world);
}

bool NavSurface::baked() const { return mesh_ != nullptr; }

void NavSurface::clear() {
  // The query refers to the mesh, so it goes first. Both pointers are then nulled, which makes a
  // repeated clear() harmless and turns baked() false.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
}

NavGeometry NavSurface::collect_level_geometry(World& world, LayerMask layers) {
  NavGeometry g;
  for (Collider* c : world.find_objects_of_type<Collider>()) {
    if (!c->enabled() || c->is_trigger() || c->shape() == ColliderShape::Character) continue;
    if (c->game_object().get_component_in_parent<Rigidbody>()) continue;  // moving, not level
    int layer = c->game_object().layer();
    // The range test comes before the shift, since shifting a 32-bit mask by a negative count or
    // by 32 and more is undefined.
    if (layer < 0 || layer > 31 || !((layers >> layer) & 1u)) continue;
    Mat4 m = c->transform().local_to_world();
    switch (c->shape()) {
      case ColliderShape::Box: {
        auto* b = static_cast<BoxCollider*>(c);
        g.add_box(m, b->center, b->size);
        break;
      }
      case ColliderShape::TriangleMesh:
      case ColliderShape::ConvexMesh: {
        auto* mc = static_cast<MeshCollider*>(c);
        if (!mc->mesh) break;
        const auto& v = mc->mesh->vertices;
        const auto& idx = mc->mesh->indices;
        // The mesh's own indices start at 0, so they are moved up by the number of vertices
        // already collected.
        int base = static_cast<int>(g.vertices.size() / 3);
        for (const Vec3& p : v) {
          Vec3 w = Vec3(m * Vec4(p, 1.0f));
          g.vertices.insert(g.vertices.end(), {w.x, w.y, w.z});
        }
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
          // One index out of range would point into another collider's vertices or make bake()
          // reject the whole level, so only that triangle is dropped.
          if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
          g.triangles.insert(g.triangles.end(), {base + static_cast<int>(idx[i]), base + static_cast<int>(idx[i + 1]),
                                                 base + static_cast<int>(idx[i + 2])});
        }
        break;
      }
      default: {
        BoundingBox b = c->bounds();
        // bounds() is already in world space, hence the identity matrix. A sphere therefore counts
        // as an upright box.
        g.add_box(Mat4(1.0f), b.center, b.size());
        break;
      }
    }
  }
  return g;
}

hw::Expected<NavBakeStats, std::string> NavSurface::bake(const NavBakeSettings& settings) {
  return bake(collect_level_geometry(world_, settings.layers), settings);
}

hw::Expected<NavBakeStats, std::string> NavSurface::bake(const NavGeometry& geo, const NavBakeSettings& s) {
  clear();
  settings_ = s;
  auto fail = [&](std::string why) -> hw::Expected<NavBakeStats, std::string> {
    world_.log().error(logcat::nav, "Navigation bake failed: " + why);
    return hw::Unexpected(std::move(why));
  };
  const int nverts = static_cast<int>(geo.vertices.size() / 3);
  const int ntris = static_cast<int>(geo.triangles.size() / 3);
  if (ntris == 0) return fail("no level geometry");
  for (int i : geo.triangles)
    if (i < 0 || i >= nverts) return fail("triangle index out of range");

  rcConfig cfg{};
  cfg.cs = s.cell_size;
  cfg.ch = s.cell_height;
  cfg.walkableSlopeAngle = s.agent_max_slope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agent_height / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edge_max_length / cfg.cs);
  cfg.maxSimplificationError = s.edge_max_error;
  cfg.minRegionArea = static_cast<int>(s.region_min_size * s.region_min_size);
  cfg.mergeRegionArea = static_cast<int>(s.region_merge_size * s.region_merge_size);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.detailSampleDist = s.detail_sample_distance < 0.9f ? 0 : cfg.cs * s.detail_sample_distance;
  cfg.detailSampleMaxError = cfg.ch * s.detail_sample_max_error;
  rcCalcBounds(geo.vertices.data(), nverts, cfg.bmin, cfg.bmax);
  // Room above the highest surface for the agent to stand.
  cfg.bmax[1] += s.agent_height;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return fail("level has no extent");

  rcContext ctx(false);
  RecastParts parts;
  parts.solid = rcAllocHeightfield();
  if (!parts.solid ||
      !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail("heightfield");

  // Walkable by slope with either winding.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
  const float walkable_y = std::cos(s.agent_max_slope * kDeg2Rad);
  const float* v = geo.vertices.data();
  for (int t = 0; t < ntris; ++t) {
    const float* a = v + geo.triangles[static_cast<std::size_t>(t * 3)] * 3;
    const float* b = v + geo.triangles[static_cast<std::size_t>(t * 3 + 1)] * 3;
    const float* c = v + geo.triangles[static_cast<std::size_t>(t * 3 + 2)] * 3;
    Vec3 n = glm::cross(Vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]), Vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
    float len = glm::length(n);
    if (len > 1e-12f && std::fabs(n.y) / len >= walkable_y) areas[static_cast<std::size_t>(t)] = RC_WALKABLE_AREA;
  }
  if (!rcRasterizeTriangles(&ctx, geo.vertices.data(), nverts, geo.triangles.data(), areas.data(), ntris, *parts.solid,
                            cfg.walkableClimb))
    return fail("rasterise");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);

  parts.compact = rcAllocCompactHeightfield();
  if (!parts.compact ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact))
    return fail("compact heightfield");
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact)) return fail("erode");
  if (!rcBuildDistanceField(&ctx, *parts.compact)) return fail("distance field");
  if (!rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");
  parts.contours = rcAllocContourSet();
  if (!parts.contours ||
      !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours))
    return fail("contours");
  parts.poly = rcAllocPolyMesh();
  if (!parts.poly || !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.poly)) return fail("polygons");
  parts.detail = rcAllocPolyMeshDetail();
  if (!parts.detail || !rcBuildPolyMeshDetail(&ctx, *parts.poly, *parts.compact, cfg.detailSampleDist,
                                              cfg.detailSampleMaxError, *parts.detail))
    return fail("detail mesh");
  if (parts.poly->npolys == 0) return fail("no walkable surface");
  if (parts.poly->nverts >= 0xffff) return fail("too many vertices for one tile");

  for (int i = 0; i < parts.poly->npolys; ++i)
    parts.poly->flags[i] = parts.poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams p{};
  p.verts = parts.poly->verts;
  p.vertCount = parts.poly->nverts;
  p.polys = parts.poly->polys;
  p.polyAreas = parts.poly->areas;
  p.polyFlags = parts.poly->flags;
  p.polyCount = parts.poly->npolys;
  p.nvp = parts.poly->nvp;
  p.detailMeshes = parts.detail->meshes;
  p.detailVerts = parts.detail->verts;
  p.detailVertsCount = parts.detail->nverts;
  p.detailTris = parts.detail->tris;
  p.detailTriCount = parts.detail->ntris;
  p.walkableHeight = s.agent_height;
  p.walkableRadius = s.agent_radius;
  p.walkableClimb = s.agent_max_climb;
  rcVcopy(p.bmin, parts.poly->bmin);
  rcVcopy(p.bmax, parts.poly->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int data_size = 0;
  if (!dtCreateNavMeshData(&p, &data, &data_size)) return fail("navigation data");
  mesh_ = dtAllocNavMesh();
  if (!mesh_ || dtStatusFailed(mesh_->init(data, data_size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    clear();
    return fail("navigation mesh");
  }
  query_ = dtAllocNavMeshQuery();
  if (!query_ || dtStatusFailed(query_->init(mesh_, 4096))) {
    clear();
    return fail("navigation query");
  }
  NavBakeStats stats;
  stats.input_triangles = static_cast<std::size_t>(ntris);
  stats.polygons = parts.poly->npolys;
  stats.grid_width = cfg.width;
  stats.grid_height = cfg.height;
  return stats;
}

std::optional<NavHit> NavSurface::sample_position(const Vec3& point, float max_distance) const {
  // Written as a negated comparison so that NaN is refused along with negative distances.
  if (!query_ || !(max_distance >= 0)) return std::nullopt;
  float d = std::min(max_distance, 1.0e4f);
  const float ext[3] = {d, d, d};
  dtPolyRef ref = 0;
  float nearest[3];
  const float c[3] = {point.x, point.y, point.z};
  // Finding nothing is not a failure to Detour, which then leaves ref at 0, so both are tested.
  if (dtStatusFailed(query_->findNearestPoly(c, ext, filter_.get(), &ref, nearest)) || !ref) return std::nullopt;
  Vec3 p(nearest[0], nearest[1], nearest[2]);
  float dist = glm::length(p - point);
  // With max_distance 4, a surface point 3 m off on two axes lies in the box but is 4.24 m away.
  if (dist > max_distance) return std::nullopt;  // inside the search box, outside the sphere
  return NavHit{p, dist, ref};
}

NavPath NavSurface::calculate_path(const Vec3& from, const Vec3& to) const {
  NavPath path;
  if (!query_) return path;
  dtPolyRef start = 0, end = 0;
  float sp[3], ep[3];
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  query_->findNearestPoly(a, kSnapExtents, filter_.get(), &start, sp);
  query_->findNearestPoly(b, kSnapExtents, filter_.get(), &end, ep);
  if (!start || !end) return path;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus st = query_->findPath(start, end, sp, ep, filter_.get(), polys, &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return path;
  float goal[3] = {ep[0], ep[1], ep[2]};
  bool complete = polys[npolys - 1] == end && !dtStatusDetail(st, DT_PARTIAL_RESULT);
  if (!complete) query_->closestPointOnPoly(polys[npolys - 1], ep, goal, nullptr);
  float corners[kMaxPathPolys * 3];
  int ncorners = 0;
  query_->findStraightPath(sp, goal, polys, npolys, corners, nullptr, nullptr, &ncorners, kMaxPathPolys);
  for (int i = 0; i < ncorners; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
  path.status = path.corners.empty() ? NavPathStatus::Invalid
                : complete           ? NavPathStatus::Complete
                                     : NavPathStatus::Partial;
  return path;
}

Vec3 NavSurface::move_along(std::uint64_t from_poly, const Vec3& from, const Vec3& to, std::uint64_t& poly) const {
  // Set before the checks, so that every early return leaves the caller with the polygon and point
  // it came with.
  poly = from_poly;
  if (!query_ || !from_poly) return from;
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  float result[3];
  dtPolyRef visited[16];
  int nvisited = 0;
  if (dtStatusFailed(query_->moveAlongSurface(static_cast<dtPolyRef>(from_poly), a, b, filter_.get(), result, visited,
                                              &nvisited, 16)))
    return from;
  // The last polygon visited is the one holding the result, and becomes the starting polygon of
  // the next move.
  if (nvisited > 0) poly = visited[nvisited - 1];
  float h = result[1];
  // moveAlongSurface() does not fit the result's height to the ground, so it is read from the
  // detail mesh; if that fails the unadjusted height stays.
  if (dtStatusSucceed(query_->getPolyHeight(static_cast<dtPolyRef>(poly), result, &h))) result[1] = h;
  return Vec3(result[0], result[1], result[2]);
}

}  // namespace hw::engine
