#include "game/avatar/body_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace hw::game {

using namespace engine;

namespace {

SkinInfluences one_bone(int bone) {
  SkinInfluences w;
  w.joints = {static_cast<std::uint16_t>(bone), 0, 0, 0};
  w.weights = Vec4(1, 0, 0, 0);
  return w;
}

Vec3 side_axis(const Vec3& d) {
  Vec3 u = vec::right - d * glm::dot(d, vec::right);
  if (glm::length(u) < 0.3f) u = vec::forward - d * glm::dot(d, vec::forward);
  return glm::normalize(u);
}

}  // namespace

Vec3 joint(const anim::Skeleton& s, int bone) { return Vec3(s.bind_model(static_cast<std::size_t>(bone))[3]); }

float BodyRandom::next01() {
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  return static_cast<float>(s_ >> 8) / 16777216.0f;
}

std::uint32_t BodyMeshBuilder::add(Vec3 p, const SkinInfluences& w, Vec3 inside) {
  positions_.push_back(p);
  inside_.push_back(inside);
  influences_.push_back(w);
  return static_cast<std::uint32_t>(positions_.size() - 1);
}

void BodyMeshBuilder::tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices_.insert(indices_.end(), {a, b, c});
}

void BodyMeshBuilder::chain(const std::vector<ChainPoint>& pts, int sides, float spacing, float blend) {
  if (pts.size() < 2) return;
  std::size_t n = pts.size();
  std::vector<float> len(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) len[i] = len[i - 1] + glm::length(pts[i].at - pts[i - 1].at);
  float total = len.back();
  if (total <= 1e-5f) return;
  auto seg_of = [&](float s) {
    std::size_t k = 0;
    while (k + 2 < n && s > len[k + 1]) ++k;
    return k;
  };
  auto centre_at = [&](float s) {
    s = std::clamp(s, 0.0f, total);
    std::size_t k = seg_of(s);
    float span = len[k + 1] - len[k];
    float t = span > 0 ? (s - len[k]) / span : 0;
    return pts[k].at + (pts[k + 1].at - pts[k].at) * t;
  };
  auto radius_at = [&](float s) {
    s = std::clamp(s, 0.0f, total);
    std::size_t k = seg_of(s);
    float span = len[k + 1] - len[k];
    float t = span > 0 ? (s - len[k]) / span : 0;
    // Eased between the points: a limb swells and narrows without kinks.
    t = t * t * (3 - 2 * t);
    return pts[k].radius + (pts[k + 1].radius - pts[k].radius) * t;
  };
  auto weights_at = [&](float s) {
    std::vector<std::pair<int, float>> w;
    std::size_t k = seg_of(std::clamp(s, 0.0f, total));
    w.push_back({pts[k].bone, 1.0f});
    // Near a joint the two bones share the skin, half and half at the joint itself.
    for (std::size_t j = 1; j + 1 < n; ++j) {
      float width = blend * std::max(pts[j].radius.x, pts[j].radius.y);
      float x = (s - len[j]) / std::max(width, 1e-4f);
      if (x <= -1 || x >= 1) continue;
      float next = 0.5f + 0.5f * std::sin(x * kPi * 0.5f);
      w.clear();
      w.push_back({pts[j - 1].bone, 1.0f - next});
      w.push_back({pts[j].bone, next});
    }
    return strongest_four(w);
  };
  auto tangent_at = [&](float s) {
    float e = 0.5f * std::max(radius_at(s).x, 0.01f);
    Vec3 d = centre_at(s + e) - centre_at(s - e);
    return glm::length(d) > 1e-6f ? glm::normalize(d) : glm::normalize(pts[1].at - pts[0].at);
  };

  // Ring stations: a rounded cap before the first point, the body, a cap after the last.
  float cap0 = std::max(pts.front().radius.x, pts.front().radius.y) * 0.9f;
  float cap1 = std::max(pts.back().radius.x, pts.back().radius.y) * 0.9f;
  constexpr int kCapRings = 4;
  struct Station {
    float s;
    float scale;  // of the radius (the caps round off)
  };
  std::vector<Station> st;
  for (int i = 1; i <= kCapRings; ++i) {
    float a = static_cast<float>(i) / static_cast<float>(kCapRings + 1) * kPi * 0.5f;
    st.push_back({-cap0 * std::cos(a), std::sin(a)});
  }
  int body = std::max(2, static_cast<int>(std::ceil(total / spacing)));
  for (int i = 0; i <= body; ++i) st.push_back({total * static_cast<float>(i) / static_cast<float>(body), 1.0f});
  for (int i = kCapRings; i >= 1; --i) {
    float a = static_cast<float>(i) / static_cast<float>(kCapRings + 1) * kPi * 0.5f;
    st.push_back({total + cap1 * std::cos(a), std::sin(a)});
  }

  auto point_on = [&](float s) {
    if (s < 0) return pts.front().at + glm::normalize(pts[1].at - pts[0].at) * s;
    if (s > total) return pts.back().at + glm::normalize(pts[n - 1].at - pts[n - 2].at) * (s - total);
    return centre_at(s);
  };
  std::vector<std::uint32_t> prev;
  std::uint32_t pole_index = add(point_on(-cap0), weights_at(0), point_on(0));
  for (std::size_t r = 0; r < st.size(); ++r) {
    float s = st[r].s;
    Vec3 c = point_on(s);
    Vec3 d = tangent_at(std::clamp(s, 0.0f, total));
    Vec3 u = side_axis(d), v = glm::cross(d, u);
    Vec2 rad = radius_at(s) * st[r].scale;
    SkinInfluences w = weights_at(s);
    std::vector<std::uint32_t> ring;
    for (int k = 0; k < sides; ++k) {
      float a = static_cast<float>(k) / static_cast<float>(sides) * 2.0f * kPi;
      ring.push_back(
          add(c + u * (std::cos(a) * rad.x) + v * (std::sin(a) * rad.y), w, point_on(std::clamp(s, 0.0f, total))));
    }
    for (int k = 0; k < sides; ++k) {
      std::uint32_t a = ring[static_cast<std::size_t>(k)];
      std::uint32_t b = ring[static_cast<std::size_t>((k + 1) % sides)];
      if (r == 0) {
        tri(pole_index, b, a);
      } else {
        std::uint32_t pa = prev[static_cast<std::size_t>(k)];
        std::uint32_t pb = prev[static_cast<std::size_t>((k + 1) % sides)];
        tri(pa, pb, b);
        tri(pa, b, a);
      }
    }
    prev = ring;
  }
  std::uint32_t pole1 = add(point_on(total + cap1), weights_at(total), point_on(total));
  for (int k = 0; k < sides; ++k)
    tri(prev[static_cast<std::size_t>(k)], prev[static_cast<std::size_t>((k + 1) % sides)], pole1);
}

void BodyMeshBuilder::ellipsoid(Vec3 c, Vec3 radii, int bone, int rings, int sides,
                                const std::function<bool(Vec3)>& keep) {
  SkinInfluences w = one_bone(bone);
  const std::size_t start = indices_.size();
  std::uint32_t bottom = add(c - Vec3(0, radii.y, 0), w, c);
  std::vector<std::uint32_t> prev;
  for (int r = 1; r < rings; ++r) {
    float phi = -kPi * 0.5f + kPi * static_cast<float>(r) / static_cast<float>(rings);
    std::vector<std::uint32_t> ring;
    for (int k = 0; k < sides; ++k) {
      float a = static_cast<float>(k) / static_cast<float>(sides) * 2.0f * kPi;
      ring.push_back(add(c + Vec3(std::cos(phi) * std::cos(a) * radii.x, std::sin(phi) * radii.y,
                                  std::cos(phi) * std::sin(a) * radii.z),
                         w, c));
    }
    for (int k = 0; k < sides; ++k) {
      std::uint32_t a = ring[static_cast<std::size_t>(k)], b = ring[static_cast<std::size_t>((k + 1) % sides)];
      if (r == 1) {
        tri(bottom, b, a);
      } else {
        tri(prev[static_cast<std::size_t>(k)], prev[static_cast<std::size_t>((k + 1) % sides)], b);
        tri(prev[static_cast<std::size_t>(k)], b, a);
      }
    }
    prev = ring;
  }
  std::uint32_t top = add(c + Vec3(0, radii.y, 0), w, c);
  for (int k = 0; k < sides; ++k)
    tri(prev[static_cast<std::size_t>(k)], prev[static_cast<std::size_t>((k + 1) % sides)], top);
  if (!keep) return;
  // Drop what the shape does not keep (unused vertices cost nothing drawn).
  std::vector<std::uint32_t> kept(indices_.begin(), indices_.begin() + static_cast<std::ptrdiff_t>(start));
  for (std::size_t i = start; i < indices_.size(); i += 3) {
    Vec3 m = (positions_[indices_[i]] + positions_[indices_[i + 1]] + positions_[indices_[i + 2]]) / 3.0f;
    if (keep((m - c) / radii)) kept.insert(kept.end(), {indices_[i], indices_[i + 1], indices_[i + 2]});
  }
  indices_ = std::move(kept);
}

SkinnedMeshRef BodyMeshBuilder::build(std::string name) const {
  Mesh m;
  m.name = std::move(name);
  m.positions = positions_;
  m.indices = indices_;
  // Every triangle faces away from the inside of its part (clockwise seen from outside).
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    Vec3 n = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
    Vec3 mid = (positions_[a] + positions_[b] + positions_[c]) / 3.0f;
    Vec3 in = (inside_[a] + inside_[b] + inside_[c]) / 3.0f;
    if (glm::dot(n, mid - in) < 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
  }
  m.uvs.assign(positions_.size(), Vec2(0));
  m.recalculate_normals();
  auto s = std::make_shared<SkinnedMesh>();
  s->mesh = std::make_shared<const Mesh>(std::move(m));
  s->bone_count = bone_count_;
  s->joints.reserve(influences_.size());
  s->weights.reserve(influences_.size());
  for (const SkinInfluences& w : influences_) {
    s->joints.push_back(w.joints);
    s->weights.push_back(w.weights);
  }
  return s;
}

}  // namespace hw::game
