#include "game/scenes/outdoors.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/content/meshes.hpp"
#include "engine/content/noise.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_instances.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace hw::game::scenes {

using engine::Vec2;
using engine::Vec3;
using nlohmann::json;
using Err = Unexpected<std::string>;
namespace content = engine::content;

namespace {

Expected<Vec2, std::string> vec2(const json& v, const std::string& what) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    return Err("outdoors: " + what + " needs 2 numbers");
  double a = v[0].get<double>(), b = v[1].get<double>();
  if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > 1e5 || std::fabs(b) > 1e5)
    return Err("outdoors: " + what + " holds a number out of range");
  return Vec2(static_cast<float>(a), static_cast<float>(b));
}

Expected<float, std::string> number(const json& v, const std::string& what, float lo, float hi) {
  if (!v.is_number()) return Err("outdoors: " + what + " must be a number");
  double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi)
    return Err("outdoors: " + what + " must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
  return static_cast<float>(d);
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

float smooth(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Distance (metres) from a point to the nearest path's edge; negative inside a path.
float path_distance(const OutdoorsPlan& s, Vec2 p) {
  float best = 1e9f;
  for (const OutdoorsPath& path : s.paths)
    for (std::size_t i = 0; i + 1 < path.points.size(); ++i)
      best = std::min(best, segment_distance(p, path.points[i], path.points[i + 1]) - path.width * 0.5f);
  return best;
}

// Distance to the nearest flat area's edge (negative inside), and to spawn points.
float flat_distance(const OutdoorsPlan& s, Vec2 p) {
  float best = 1e9f;
  for (const OutdoorsArea& a : s.flat) {
    if (a.radius > 0) {
      best = std::min(best, glm::length(p - a.center) - a.radius);
    } else {
      Vec2 d = glm::abs(p - a.center) - a.half;
      float outside = glm::length(glm::max(d, Vec2(0)));
      best = std::min(best, outside + std::min(std::max(d.x, d.y), 0.0f));
    }
  }
  for (const Vec2& k : s.keep_clear) best = std::min(best, glm::length(p - k) - 3.0f);
  return best;
}

float height(const OutdoorsPlan& s, const content::Noise& n, float x, float z) {
  float u = x / s.size_m + 0.5f, v = z / s.size_m + 0.5f;
  Vec2 p(x, z);
  // Bumps fade out towards flat ground and paths over a few metres.
  float calm = std::min(smooth(0.0f, 6.0f, flat_distance(s, p)), smooth(0.0f, 4.0f, path_distance(s, p)));
  float bumps = (n.fbm(u, v, 12, 12, 3, 1) - 0.5f) * 2.0f * s.bumps_m * calm;
  float edge = std::max(std::fabs(x), std::fabs(z));
  float rise = smooth(s.play_half_m, s.size_m * 0.5f, edge);
  float hills = n.fbm(u, v, 5, 5, 4, 2) * s.hills_m * rise;
  return bumps + hills;
}

struct TreeVariant {
  std::shared_ptr<const engine::Mesh> wood, crown;
  float height_m = 0, radius_m = 0;
  engine::MeshInstances* wood_copies = nullptr;
  engine::MeshInstances* crown_copies = nullptr;
};

}  // namespace

Expected<OutdoorsPlan, std::string> parse_outdoors(const json& node) {
  if (!node.is_object()) return Err("outdoors must be an object");
  OutdoorsPlan s;
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "seed") {
      if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<long long>() >= 0))
        return Err("outdoors: seed must be a whole number");
      s.seed = static_cast<std::uint32_t>(v.get<unsigned long long>() & 0xffffffffu);
    } else if (k == "size") {
      auto f = number(v, k, 20, 2000);
      if (!f) return Err(f.error());
      s.size_m = *f;
    } else if (k == "cells") {
      if (!v.is_number_integer() || v.get<long long>() < 4 || v.get<long long>() > 512)
        return Err("outdoors: cells must be a whole number from 4 to 512");
      s.cells = v.get<int>();
    } else if (k == "play_half" || k == "bumps" || k == "hills") {
      auto f = number(v, k, 0, 1000);
      if (!f) return Err(f.error());
      (k == "play_half" ? s.play_half_m : k == "bumps" ? s.bumps_m : s.hills_m) = *f;
    } else if (k == "flat") {
      if (!v.is_array() || v.size() > 256) return Err("outdoors: flat must be a list of up to 256 areas");
      for (const json& a : v) {
        if (!a.is_object() || !a.contains("center")) return Err("outdoors: a flat area needs a center");
        OutdoorsArea area;
        auto c = vec2(a["center"], "flat center");
        if (!c) return Err(c.error());
        area.center = *c;
        if (a.contains("radius")) {
          auto r = number(a["radius"], "flat radius", 0.1f, 1000);
          if (!r) return Err(r.error());
          area.radius = *r;
        } else if (a.contains("half")) {
          auto h = vec2(a["half"], "flat half");
          if (!h) return Err(h.error());
          area.half = glm::abs(*h);
        } else {
          return Err("outdoors: a flat area needs a radius or a half size");
        }
        s.flat.push_back(area);
      }
    } else if (k == "paths") {
      if (!v.is_array() || v.size() > 64) return Err("outdoors: paths must be a list of up to 64 paths");
      for (const json& p : v) {
        if (!p.is_object() || !p.contains("points") || !p["points"].is_array() || p["points"].size() < 2 ||
            p["points"].size() > 256)
          return Err("outdoors: a path needs 2 to 256 points");
        OutdoorsPath path;
        if (p.contains("width")) {
          auto w = number(p["width"], "path width", 0.2f, 100);
          if (!w) return Err(w.error());
          path.width = *w;
        }
        for (const json& q : p["points"]) {
          auto pt = vec2(q, "path point");
          if (!pt) return Err(pt.error());
          path.points.push_back(*pt);
        }
        s.paths.push_back(std::move(path));
      }
    } else if (k == "trees") {
      if (!v.is_object()) return Err("outdoors: trees must be an object");
      for (auto t = v.begin(); t != v.end(); ++t) {
        if (t.key() == "inner" || t.key() == "outer") {
          if (!t.value().is_number_integer() || t.value().get<long long>() < 0 || t.value().get<long long>() > 5000)
            return Err("outdoors: trees." + t.key() + " must be a whole number from 0 to 5000");
          (t.key() == "inner" ? s.inner_trees : s.outer_trees) = t.value().get<int>();
        } else if (t.key() == "spacing") {
          auto f = number(t.value(), "trees.spacing", 1, 100);
          if (!f) return Err(f.error());
          s.tree_spacing_m = *f;
        } else {
          return Err("outdoors: unknown field \"trees." + t.key() + "\"");
        }
      }
    } else {
      return Err("outdoors: unknown field \"" + k + "\"");
    }
  }
  return s;
}

float outdoors_height(const OutdoorsPlan& plan, float x, float z) {
  content::Noise n(plan.seed);
  return height(plan, n, x, z);
}

OutdoorsBuilt build_outdoors(engine::World& world, const OutdoorsPlan& plan, float tree_density) {
  auto t0 = std::chrono::steady_clock::now();
  OutdoorsBuilt out;
  content::Noise n(plan.seed);

  // ---- ground ----
  content::HeightField field;
  field.cells = plan.cells;
  field.size_m = plan.size_m;
  field.heights.resize(static_cast<std::size_t>((plan.cells + 1) * (plan.cells + 1)));
  float cell = field.cell_m(), half = plan.size_m * 0.5f;
  for (int z = 0; z <= plan.cells; ++z)
    for (int x = 0; x <= plan.cells; ++x)
      field.heights[static_cast<std::size_t>(z * (plan.cells + 1) + x)] =
          height(plan, n, -half + static_cast<float>(x) * cell, -half + static_cast<float>(z) * cell);
  auto weights = [&](float x, float z, float, const Vec3& normal) {
    Vec2 p(x, z);
    float u = x / plan.size_m + 0.5f, v = z / plan.size_m + 0.5f;
    // Grass in the open and on the flat around buildings, litter under the trees, bare
    // dirt on the paths and where the slope is steep.
    float grass =
        smooth(0.45f, 0.62f, n.fbm(u, v, 10, 10, 3, 11)) + (1 - smooth(0.0f, 8.0f, flat_distance(plan, p))) * 0.6f;
    float dirt = 1 - smooth(-0.6f, 0.8f, path_distance(plan, p));
    dirt = std::max(dirt, smooth(0.75f, 0.55f, normal.y));
    grass *= 1 - dirt;
    return Vec3(std::max(1 - grass - dirt, 0.0f), grass, dirt);
  };
  auto ground_mesh = std::make_shared<engine::Mesh>(content::terrain_mesh(field, weights, 0.25f));
  engine::GameObject& ground = world.create_object("Ground");
  ground.add_component<engine::MeshFilter>().mesh = ground_mesh;
  auto& r = ground.add_component<engine::MeshRenderer>();
  r.material.name = "forest_floor";
  r.material.layer1 = "grass";
  r.material.layer2 = "dirt_path";
  auto tri = std::make_shared<engine::TriangleMesh>();
  tri->vertices = ground_mesh->positions;
  tri->indices = ground_mesh->indices;
  ground.add_component<engine::MeshCollider>().mesh = tri;
  out.ground = &ground;

  // ---- trees ----
  engine::GameObject& forest = world.create_object("Forest");
  out.forest = &forest;
  std::vector<TreeVariant> variants;
  for (std::uint32_t i = 0; i < 6; ++i) {
    content::TreeKind kind = i < 4 ? content::TreeKind::Pine : content::TreeKind::Broadleaf;
    content::TreeMeshes tm = content::generate_tree(kind, plan.seed * 31u + i);
    TreeVariant tv;
    tv.wood = std::make_shared<const engine::Mesh>(std::move(tm.wood));
    tv.crown = std::make_shared<const engine::Mesh>(std::move(tm.crown));
    tv.height_m = tm.height_m;
    tv.radius_m = tm.trunk_radius_m;
    engine::GameObject& holder = world.create_object(
        std::string(kind == content::TreeKind::Pine ? "Pines " : "Broadleaves ") + std::to_string(i), &forest);
    auto& wood = holder.add_component<engine::MeshInstances>();
    wood.mesh = tv.wood;
    wood.material.name = "bark";
    wood.material.texture_scale = {1.0f, 0.5f};
    auto& crown = holder.add_component<engine::MeshInstances>();
    crown.mesh = tv.crown;
    crown.material.name = "leaves";
    crown.material.alpha_cutout = true;
    crown.material.color =
        kind == content::TreeKind::Pine ? engine::Vec4(0.55f, 0.75f, 0.6f, 1) : engine::Vec4(1, 1, 1, 1);
    tv.wood_copies = &wood;
    tv.crown_copies = &crown;
    variants.push_back(tv);
  }
  // Candidates on a jittered grid keep trees apart without a search; each cell holds at
  // most one tree.
  float spacing = plan.tree_spacing_m;
  int per_side = static_cast<int>(plan.size_m / spacing);
  struct Candidate {
    Vec2 p;
    bool inner;
    float order;
  };
  std::vector<Candidate> inner, outer;
  for (int gz = 0; gz < per_side; ++gz)
    for (int gx = 0; gx < per_side; ++gx) {
      auto ux = static_cast<std::uint32_t>(gx), uz = static_cast<std::uint32_t>(gz);
      Vec2 p(-half + (static_cast<float>(gx) + 0.15f + 0.7f * n.hash01(ux * 7919u + uz, 21)) * spacing,
             -half + (static_cast<float>(gz) + 0.15f + 0.7f * n.hash01(ux * 7919u + uz, 22)) * spacing);
      if (flat_distance(plan, p) < 3.0f || path_distance(plan, p) < 2.0f) continue;
      bool in = std::max(std::fabs(p.x), std::fabs(p.y)) <= plan.play_half_m;
      (in ? inner : outer).push_back({p, in, n.hash01(ux * 7919u + uz, 23)});
    }
  auto by_order = [](const Candidate& a, const Candidate& b) { return a.order < b.order; };
  std::sort(inner.begin(), inner.end(), by_order);
  std::sort(outer.begin(), outer.end(), by_order);
  inner.resize(std::min(inner.size(), static_cast<std::size_t>(plan.inner_trees)));
  std::size_t outer_count =
      static_cast<std::size_t>(static_cast<float>(plan.outer_trees) * std::clamp(tree_density, 0.0f, 1.0f));
  outer.resize(std::min(outer.size(), outer_count));
  std::vector<Candidate> all = inner;
  all.insert(all.end(), outer.begin(), outer.end());
  int index = 0;
  for (const Candidate& c : all) {
    auto id = static_cast<std::uint32_t>(index);
    // Mostly pines, a broadleaf in every four.
    std::size_t v = n.hash01(id, 31) < 0.75f ? static_cast<std::size_t>(n.hash01(id, 32) * 4) % 4
                                             : 4 + static_cast<std::size_t>(n.hash01(id, 33) * 2) % 2;
    TreeVariant& tv = variants[v];
    float scale = 0.8f + 0.45f * n.hash01(id, 34);
    float yaw = n.hash01(id, 35) * 360.0f;
    float y = height(plan, n, c.p.x, c.p.y);
    engine::Mat4 m = engine::trs_matrix(Vec3(c.p.x, y - 0.05f, c.p.y), engine::quat_from_euler(0, yaw, 0), Vec3(scale));
    tv.wood_copies->instances.push_back(m);
    tv.crown_copies->instances.push_back(m);
    if (c.inner) {
      engine::GameObject& trunk = world.create_object("Tree (" + std::to_string(index) + ")", &forest);
      trunk.transform().set_position(Vec3(c.p.x, y, c.p.y));
      auto& cap = trunk.add_component<engine::CapsuleCollider>();
      cap.radius = std::max(tv.radius_m * scale, 0.15f);
      cap.height = 4.0f;
      cap.center = Vec3(0, 2.0f, 0);
      ++out.tree_colliders;
    }
    ++index;
  }
  out.trees = index;
  out.build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return out;
}

}  // namespace hw::game::scenes
