#include "engine/content/meshes.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/noise.hpp"

namespace hw::engine::content {

namespace {

struct Builder {
  Mesh& m;
  std::uint32_t add(Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.positions.size() - 1);
  }
  void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
};

// Any vector at right angles to `d`.
Vec3 across(const Vec3& d) {
  Vec3 a = std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  return glm::normalize(glm::cross(d, a));
}

// A tapering tube from `from` along `dir`, `sides` around, `rings` along; a little wobble
// keeps it from looking turned on a lathe.
void limb(Builder& b, const Noise& n, std::uint32_t salt, Vec3 from, Vec3 dir, float length, float r0, float r1,
          int sides, int rings) {
  dir = glm::normalize(dir);
  Vec3 side = across(dir), up = glm::cross(side, dir);
  std::uint32_t base = static_cast<std::uint32_t>(b.m.positions.size());
  float around = 2 * kPi * r0;  // uv: metres around the base and along
  for (int r = 0; r <= rings; ++r) {
    float t = static_cast<float>(r) / static_cast<float>(rings);
    float radius = r0 + (r1 - r0) * t;
    Vec3 bend = (side * (n.hash01(salt, static_cast<std::uint32_t>(r) * 2) - 0.5f) +
                 up * (n.hash01(salt, static_cast<std::uint32_t>(r) * 2 + 1) - 0.5f)) *
                (length * 0.06f * t);
    Vec3 c = from + dir * (length * t) + bend;
    for (int s = 0; s <= sides; ++s) {
      float a = static_cast<float>(s) / static_cast<float>(sides) * 2 * kPi;
      Vec3 nrm = side * std::cos(a) + up * std::sin(a);
      b.add(c + nrm * radius, nrm, {static_cast<float>(s) / static_cast<float>(sides) * around, t * length});
    }
  }
  auto stride = static_cast<std::uint32_t>(sides + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      std::uint32_t a = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
      b.tri(a, a + stride, a + 1);
      b.tri(a + 1, a + stride, a + stride + 1);
    }
}

// One leaf card: a quad of `w` x `h` at `c`, facing `normal`, its long side along `along`.
void card(Builder& b, Vec3 c, Vec3 along, Vec3 normal, float w, float h) {
  along = glm::normalize(along);
  Vec3 side = glm::normalize(glm::cross(normal, along));
  normal = glm::normalize(glm::cross(along, side));
  // Normals lean outwards from the crown's axis as well, so a crown shades round.
  Vec3 p0 = c - side * (w * 0.5f), p1 = c + side * (w * 0.5f);
  std::uint32_t i0 = b.add(p0, normal, {0, 0}), i1 = b.add(p1, normal, {1, 0});
  std::uint32_t i2 = b.add(p1 + along * h, normal, {1, 1}), i3 = b.add(p0 + along * h, normal, {0, 1});
  b.tri(i0, i1, i2);
  b.tri(i0, i2, i3);
}

}  // namespace

TreeMeshes generate_tree(TreeKind kind, std::uint32_t seed) {
  Noise n(seed * 747796405u + 2891336453u);
  TreeMeshes t;
  Builder wood{t.wood}, crown{t.crown};
  t.wood.name = kind == TreeKind::Pine ? "PineWood" : "BroadleafWood";
  t.crown.name = kind == TreeKind::Pine ? "PineCrown" : "BroadleafCrown";
  if (kind == TreeKind::Pine) {
    float height = 11.0f + n.hash01(1, 1) * 7.0f;
    float r = 0.22f + n.hash01(1, 2) * 0.12f;
    t.height_m = height;
    t.trunk_radius_m = r;
    limb(wood, n, 10, {0, -0.3f, 0}, {0, 1, 0}, height + 0.3f, r, 0.04f, 7, 6);
    // Whorls of drooping fronds, wide at the bottom of the crown, narrow at the top.
    float crown_base = height * (0.28f + n.hash01(1, 3) * 0.12f);
    int whorls = 9;
    std::uint32_t k = 0;
    for (int w = 0; w < whorls; ++w) {
      float f = static_cast<float>(w) / static_cast<float>(whorls - 1);
      float y = crown_base + (height - crown_base) * f;
      float reach = (1 - f) * 3.0f + 0.5f;
      int fronds = 5 - w / 3;
      float turn = n.hash01(2, static_cast<std::uint32_t>(w)) * 2 * kPi;
      for (int i = 0; i < fronds; ++i, ++k) {
        float a = turn + static_cast<float>(i) / static_cast<float>(fronds) * 2 * kPi;
        Vec3 out(std::sin(a), 0, std::cos(a));
        Vec3 along = glm::normalize(out + Vec3(0, -0.35f - 0.2f * n.hash01(3, k), 0));
        Vec3 start = Vec3(0, y, 0) + out * 0.1f;
        // A frond lies nearly flat (a card facing up), tilted a little about its axis.
        Vec3 normal = glm::normalize(glm::cross(along, glm::cross(Vec3(0, 1, 0), along)) +
                                     glm::cross(Vec3(0, 1, 0), out) * (n.hash01(4, k) - 0.5f) * 0.6f);
        card(crown, start, along, normal, reach * 0.9f, reach);
        if (w < whorls - 2 && i % 2 == 0) limb(wood, n, 100 + k, start, along, reach * 0.7f, 0.05f, 0.015f, 3, 1);
      }
    }
    // A top tuft, standing.
    card(crown, {0, height - 1.2f, 0}, {0, 1, 0}, {1, 0, 0}, 1.2f, 1.8f);
    card(crown, {0, height - 1.2f, 0}, {0, 1, 0}, {0, 0, 1}, 1.2f, 1.8f);
  } else {
    float height = 8.0f + n.hash01(1, 1) * 4.0f;
    float r = 0.25f + n.hash01(1, 2) * 0.12f;
    float trunk = height * 0.45f;
    t.height_m = height;
    t.trunk_radius_m = r;
    Vec3 lean(n.hash01(1, 4) - 0.5f, 3.0f, n.hash01(1, 5) - 0.5f);
    limb(wood, n, 10, {0, -0.3f, 0}, lean, trunk + 0.3f, r, r * 0.7f, 8, 4);
    Vec3 top = glm::normalize(lean) * trunk;
    int branches = 5 + static_cast<int>(n.hash01(1, 6) * 3);
    std::uint32_t k = 0;
    for (int i = 0; i < branches; ++i) {
      float a =
          static_cast<float>(i) / static_cast<float>(branches) * 2 * kPi + n.hash01(5, static_cast<std::uint32_t>(i));
      float rise = 0.6f + n.hash01(6, static_cast<std::uint32_t>(i)) * 0.9f;
      Vec3 dir = glm::normalize(Vec3(std::sin(a), rise, std::cos(a)));
      float len = height * (0.3f + n.hash01(7, static_cast<std::uint32_t>(i)) * 0.25f);
      Vec3 from = top - Vec3(0, n.hash01(8, static_cast<std::uint32_t>(i)) * trunk * 0.3f, 0);
      limb(wood, n, 200 + static_cast<std::uint32_t>(i), from, dir, len, r * 0.45f, 0.03f, 5, 3);
      // A cluster of cards around the branch's outer half (few and large: every card is
      // overdraw a software rasteriser pays for).
      for (int c = 0; c < 5; ++c, ++k) {
        float along = 0.45f + 0.55f * n.hash01(9, k);
        Vec3 at = from + dir * (len * along) +
                  Vec3(n.hash01(10, k) - 0.5f, n.hash01(11, k) - 0.3f, n.hash01(12, k) - 0.5f) * 2.0f;
        float yaw = n.hash01(13, k) * 2 * kPi, tilt = (n.hash01(14, k) - 0.5f) * 1.4f;
        Vec3 normal = glm::normalize(Vec3(std::sin(yaw), tilt, std::cos(yaw)));
        Vec3 up = glm::normalize(glm::cross(normal, across(normal)));
        float size = 2.2f + n.hash01(15, k) * 1.4f;
        card(crown, at - up * (size * 0.5f), up, normal, size, size);
      }
    }
  }
  return t;
}

float HeightField::height_at(float x, float z) const {
  if (cells <= 0 || heights.empty()) return 0;
  float c = cell_m();
  float fx = std::clamp((x + size_m * 0.5f) / c, 0.0f, static_cast<float>(cells));
  float fz = std::clamp((z + size_m * 0.5f) / c, 0.0f, static_cast<float>(cells));
  int ix = std::min(static_cast<int>(fx), cells - 1), iz = std::min(static_cast<int>(fz), cells - 1);
  float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
  auto h = [&](int a, int b) { return heights[static_cast<std::size_t>(b * (cells + 1) + a)]; };
  float h0 = h(ix, iz) + (h(ix + 1, iz) - h(ix, iz)) * tx;
  float h1 = h(ix, iz + 1) + (h(ix + 1, iz + 1) - h(ix, iz + 1)) * tx;
  return h0 + (h1 - h0) * tz;
}

Vec3 HeightField::normal_at(float x, float z) const {
  float c = std::max(cell_m(), 0.01f);
  float dx = height_at(x + c, z) - height_at(x - c, z), dz = height_at(x, z + c) - height_at(x, z - c);
  return glm::normalize(Vec3(-dx, 2 * c, -dz));
}

Mesh terrain_mesh(const HeightField& field, const GroundWeights& weights, float uv_per_m) {
  Mesh m;
  m.name = "Terrain";
  int n = field.cells;
  if (n <= 0) return m;
  float c = field.cell_m(), half = field.size_m * 0.5f;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) {
      float wx = -half + static_cast<float>(x) * c, wz = -half + static_cast<float>(z) * c;
      float h = field.heights[static_cast<std::size_t>(z * (n + 1) + x)];
      Vec3 nrm = field.normal_at(wx, wz);
      m.positions.emplace_back(wx, h, wz);
      m.normals.push_back(nrm);
      m.uvs.emplace_back(wx * uv_per_m, wz * uv_per_m);
      Vec3 w = weights ? weights(wx, wz, h, nrm) : Vec3(1, 0, 0);
      w = glm::max(w, Vec3(0));
      float sum = w.x + w.y + w.z;
      w = sum > 1e-6f ? w / sum : Vec3(1, 0, 0);
      m.colors.emplace_back(w.x, w.y, w.z, 0);
    }
  auto stride = static_cast<std::uint32_t>(n + 1);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      std::uint32_t a = static_cast<std::uint32_t>(z) * stride + static_cast<std::uint32_t>(x);
      m.indices.insert(m.indices.end(), {a, a + stride, a + 1, a + 1, a + stride, a + stride + 1});
    }
  return m;
}

}  // namespace hw::engine::content
