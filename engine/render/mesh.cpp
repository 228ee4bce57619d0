#include "engine/render/mesh.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <unordered_map>

#include "engine/core/world.hpp"

namespace hw::engine {

namespace {

struct Builder {
  Mesh m;
  // Appends to all three arrays together, which keeps normals and uvs at one per position as
  // Mesh::valid() demands. The returned index is what tri and quad expect.
  std::uint32_t add(Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // Splits along the a-c diagonal, so the corners must be passed in order around the edge; a
    // crossed order would make the two triangles overlap.
    tri(a, b, c);
    tri(a, c, d);
  }
};

// One flat face: `n` its normal, `u` and `v` its half extents.
void face(Builder& b, Vec3 n, Vec3 u, Vec3 v, Vec3 center) {
  // With this corner order the front of the face points along v x u, so callers choose u and v to
  // make that agree with `n`.
  auto i0 = b.add(center - u - v, n, {0, 0});
  auto i1 = b.add(center - u + v, n, {0, 1});
  auto i2 = b.add(center + u + v, n, {1, 1});
  auto i3 = b.add(center + u - v, n, {1, 0});
  b.quad(i0, i1, i2, i3);
}

// Side `n` of a unit cube, corners in the same turning order on every side.
void cube_face(Builder& b, Vec3 n) {
  // `v` must not be parallel to `n`, or the cross product below would be zero. For n = (0, 1, 0)
  // this picks v = (0, 0, 1) and gives u = (1, 0, 0).
  Vec3 v = std::fabs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Vec3 u = glm::cross(n, v);
  if (glm::dot(glm::cross(u, v), n) > 0) u = -u;
  face(b, n, u * 0.5f, v * 0.5f, n * 0.5f);
}

// Rings of a sphere of radius r; rings above the equator move up by `stretch`, below by
// -stretch (a capsule is a sphere split at the equator).
void sphere_like(Builder& b, float r, float stretch, int segments, int rings) {
  // Indices count from the first vertex added here, so a shape can be appended to a builder that
  // already holds others.
  std::uint32_t base = static_cast<std::uint32_t>(b.m.positions.size());
  int rows = 0;
  for (int ring = 0; ring <= rings; ++ring) {
    float v = static_cast<float>(ring) / static_cast<float>(rings);
    float phi = v * kPi;  // 0 at the top
    // Duplicate the equator for a capsule so the straight part has its own rows.
    int copies = (stretch > 0 && ring * 2 == rings) ? 2 : 1;
    for (int c = 0; c < copies; ++c) {
      // The first equator copy goes up with the top half, the second down with the bottom half.
      // With r = 0.5 and stretch = 0.5 the rows at y = 0.5 and y = -0.5 bound the straight part,
      // and the poles lie at 1 and -1. This needs an even `rings`: an odd count has no ring at the
      // equator to copy.
      float offset = (ring * 2 < rings || (ring * 2 == rings && c == 0)) ? stretch : -stretch;
      // Runs to `segments` inclusive: the last column repeats the first position but with u = 1
      // instead of 0, so the texture does not run backwards across the seam.
      for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / static_cast<float>(segments);
        float theta = u * 2 * kPi;
        Vec3 n(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
        b.add(n * r + Vec3(0, offset, 0), n, {u, 1 - v});
      }
      ++rows;
    }
  }
  auto stride = static_cast<std::uint32_t>(segments + 1);
  // Uses the counted rows, not `rings`: with 16 rings a sphere has 17 rows and a capsule 18.
  for (int row = 0; row + 1 < rows; ++row)
    for (int s = 0; s < segments; ++s) {
      std::uint32_t a = base + static_cast<std::uint32_t>(row) * stride + static_cast<std::uint32_t>(s);
      b.quad(a, a + 1, a + 1 + stride, a + stride);
    }
}

void cylinder(Builder& b, int segments) {
  const float r = 0.5f, h = 1.0f;
  std::uint32_t base = static_cast<std::uint32_t>(b.m.positions.size());
  for (int s = 0; s <= segments; ++s) {
    float u = static_cast<float>(s) / static_cast<float>(segments);
    float t = u * 2 * kPi;
    Vec3 n(std::sin(t), 0, std::cos(t));
    b.add(n * r + Vec3(0, h, 0), n, {u, 1});
    b.add(n * r - Vec3(0, h, 0), n, {u, 0});
  }
  for (int s = 0; s < segments; ++s) {
    std::uint32_t a = base + static_cast<std::uint32_t>(s) * 2;
    b.quad(a, a + 2, a + 3, a + 1);
  }
  for (float side : {1.0f, -1.0f}) {
    Vec3 n(0, side, 0);
    std::uint32_t c = b.add(Vec3(0, h * side, 0), n, {0.5f, 0.5f});
    std::uint32_t first = static_cast<std::uint32_t>(b.m.positions.size());
    for (int s = 0; s <= segments; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(segments) * 2 * kPi;
      b.add(Vec3(std::sin(t) * r, h * side, std::cos(t) * r), n,
            {0.5f + std::sin(t) * 0.5f, 0.5f + std::cos(t) * 0.5f});
    }
    for (int s = 0; s < segments; ++s) {
      auto i = first + static_cast<std::uint32_t>(s);
      if (side > 0) b.tri(c, i, i + 1);
      else b.tri(c, i + 1, i);
    }
  }
}

void plane(Builder& b, float size, int cells) {
  std::uint32_t base = static_cast<std::uint32_t>(b.m.positions.size());
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float fx = static_cast<float>(x) / static_cast<float>(cells),
            fz = static_cast<float>(z) / static_cast<float>(cells);
      b.add(Vec3((fx - 0.5f) * size, 0, (fz - 0.5f) * size), vec::up, {fx, fz});
    }
  auto stride = static_cast<std::uint32_t>(cells + 1);
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      std::uint32_t a = base + static_cast<std::uint32_t>(z) * stride + static_cast<std::uint32_t>(x);
      b.quad(a, a + stride, a + stride + 1, a + 1);
    }
}

// Indexed by the numeric value of PrimitiveType. A new type needs a larger array here and a higher
// loop limit in primitive_from_name.
struct PrimitiveCache {
  std::array<std::shared_ptr<const Mesh>, 6> meshes;
};

}  // namespace

const char* to_string(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Cube: return "Cube";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Plane: return "Plane";
    case PrimitiveType::Quad: return "Quad";
  }
  return "?";
}

std::optional<PrimitiveType> primitive_from_name(std::string_view name) {
  std::string lower;
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII text.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < 6; ++i) {
    auto t = static_cast<PrimitiveType>(i);
    std::string n = to_string(t);
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n == lower) return t;
  }
  return std::nullopt;
}

Bounds Mesh::bounds() const {
  if (positions.empty()) return {};
  // Starts from a real vertex, not from zero, or a mesh lying wholly between x = 2 and x = 5 would
  // get bounds reaching back to the origin.
  Bounds b{positions[0], positions[0]};
  for (const Vec3& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

bool Mesh::valid() const {
  if (indices.size() % 3 != 0) return false;
  if (normals.size() != positions.size() || uvs.size() != positions.size()) return false;
  if (!colors.empty() && colors.size() != positions.size()) return false;
  return std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < positions.size(); });
}

void Mesh::recalculate_normals() {
  normals.assign(positions.size(), Vec3(0));
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const Vec3& a = positions[indices[t]];
    const Vec3& b = positions[indices[t + 1]];
    const Vec3& c = positions[indices[t + 2]];
    // Clockwise (left-handed) front faces: (b - a) x (c - a) points out of the front.
    Vec3 n = glm::cross(b - a, c - a);
    // The cross product is left unnormalised: its length is twice the triangle's area, so larger
    // triangles pull a shared vertex's normal harder.
    for (int k = 0; k < 3; ++k) normals[indices[t + static_cast<std::size_t>(k)]] += n;
  }
  for (Vec3& n : normals) {
    float len = glm::length(n);
    // A vertex used by no triangle, or whose normals cancel out, has no direction to normalise; it
    // gets up instead of a division by zero.
    n = len > 1e-12f ? n / len : vec::up;
  }
}

bool Mesh::closed_outward() const {
  if (indices.size() < 12 || normals.size() != positions.size() || !valid()) return false;
  // Corners welded by position (a tenth of a millimetre apart at most counts as one).
  std::unordered_map<std::uint64_t, std::uint32_t> welded;
  std::vector<std::uint32_t> id(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    auto q = [](float v) {
      return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 1e4f)) & 0x1fffff);
    };
    const Vec3& p = positions[i];
    std::uint64_t key = q(p.x) | q(p.y) << 21 | q(p.z) << 42;
    id[i] = welded.emplace(key, static_cast<std::uint32_t>(welded.size())).first->second;
  }
  // Each undirected edge: +1 for one direction, -1 for the other.
  std::unordered_map<std::uint64_t, int> edges;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    std::uint32_t i[3] = {indices[t], indices[t + 1], indices[t + 2]};
    std::uint32_t w[3] = {id[i[0]], id[i[1]], id[i[2]]};
    if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2]) continue;  // no area: hides nothing
    // Clockwise (left-handed) front faces: (b - a) x (c - a) points out of the front.
    Vec3 n = glm::cross(positions[i[1]] - positions[i[0]], positions[i[2]] - positions[i[0]]);
    if (glm::dot(n, normals[i[0]] + normals[i[1]] + normals[i[2]]) <= 0) return false;
    for (int k = 0; k < 3; ++k) {
      std::uint32_t a = w[k], b = w[(k + 1) % 3];
      edges[static_cast<std::uint64_t>(std::min(a, b)) << 32 | std::max(a, b)] += a < b ? 1 : -1;
    }
  }
  for (const auto& [edge, balance] : edges)
    if (balance != 0) return false;
  return !edges.empty();
}

Mesh build_primitive(PrimitiveType type) {
  Builder b;
  b.m.name = to_string(type);
  switch (type) {
    case PrimitiveType::Cube:
      for (Vec3 n : {vec::right, vec::left, vec::up, vec::down, vec::forward, vec::back}) cube_face(b, n);
      break;
    case PrimitiveType::Sphere: sphere_like(b, 0.5f, 0.0f, 24, 16); break;
    case PrimitiveType::Capsule: sphere_like(b, 0.5f, 0.5f, 24, 16); break;
    case PrimitiveType::Cylinder: cylinder(b, 24); break;
    case PrimitiveType::Plane: plane(b, 10.0f, 10); break;
    case PrimitiveType::Quad: face(b, vec::back, Vec3(0.5f, 0, 0), Vec3(0, 0.5f, 0), Vec3(0)); break;
  }
  // The explicit move is needed because returning a member of a local would otherwise copy the
  // arrays.
  return std::move(b.m);
}

std::shared_ptr<const Mesh> primitive_mesh(World& world, PrimitiveType type) {
  // `slot` is a reference into the cache, so the assignment below stores the mesh for later calls.
  auto& slot = world.shared<PrimitiveCache>().meshes[static_cast<std::size_t>(type)];
  if (!slot) slot = std::make_shared<const Mesh>(build_primitive(type));
  return slot;
}

hw::Expected<Mesh, std::string> mesh_from_data(std::string name, const std::vector<float>& positions,
                                               const std::vector<std::uint32_t>& indices,
                                               const std::vector<float>& normals, const std::vector<float>& uvs) {
  auto fail = [&](const std::string& why) { return hw::Unexpected(std::string("mesh \"") + name + "\": " + why); };
  if (positions.size() % 3 != 0) return fail("positions are not whole x y z triples");
  std::size_t count = positions.size() / 3;
  if (count == 0) return fail("no positions");
  if (indices.size() % 3 != 0) return fail("indices are not whole triangles");
  for (std::uint32_t i : indices)
    if (i >= count)
      return fail("index " + std::to_string(i) + " out of range (" + std::to_string(count) + " positions)");
  if (!normals.empty() && normals.size() != positions.size()) return fail("normals do not match the positions");
  if (!uvs.empty() && uvs.size() != count * 2) return fail("uvs do not match the positions");
  Mesh m;
  m.name = std::move(name);
  for (std::size_t i = 0; i < count; ++i)
    m.positions.emplace_back(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]);
  m.indices = indices;
  if (uvs.empty()) m.uvs.assign(count, Vec2(0));
  else
    for (std::size_t i = 0; i < count; ++i) m.uvs.emplace_back(uvs[i * 2], uvs[i * 2 + 1]);
  if (normals.empty()) m.recalculate_normals();
  else
    for (std::size_t i = 0; i < count; ++i)
      m.normals.emplace_back(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
  return m;
}

}  // namespace hw::engine
