#pragma once
// Seeded, tiling noise for generated content. Every value comes from an integer hash of
// lattice coordinates, so a seed gives the same numbers on every run and platform;
// coordinates u, v run over one tile [0, 1) and every function repeats with that tile.
#include <cmath>
#include <cstdint>

namespace hw::engine::content {

struct Cell {
  float f1 = 1, f2 = 1;  // distance to the nearest and second-nearest feature point (in cells)
  std::uint32_t id = 0;  // which cell holds the nearest one
};

class Noise {
 public:
  explicit Noise(std::uint32_t seed) : seed_(seed) {}

  static std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
  }
  std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0) const {
    return mix(a * 0x9E3779B1U ^ mix(b * 0x85EBCA77U ^ mix(c * 0xC2B2AE3DU ^ seed_)));
  }
  // 0..1 from two integers.
  float hash01(std::uint32_t a, std::uint32_t b) const {
    return static_cast<float>(hash(a, b) >> 8) * (1.0f / 16777216.0f);
  }

  // Smooth value noise with px x py lattice cells across the tile, 0..1.
  float value(float u, float v, int px, int py, std::uint32_t salt) const {
    float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int cx, int cy) {
      auto wx = static_cast<std::uint32_t>(((cx % px) + px) % px),
           wy = static_cast<std::uint32_t>(((cy % py) + py) % py);
      return static_cast<float>(hash(wx, wy, salt) >> 8) * (1.0f / 16777216.0f);
    };
    float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
  }

  // Octaves of value noise, each twice as fine and half as strong; 0..1.
  float fbm(float u, float v, int px, int py, int octaves, std::uint32_t salt = 0) const {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
      sum += value(u, v, px, py, salt + static_cast<std::uint32_t>(o) * 7919u) * amp;
      norm += amp;
      amp *= 0.5f;
      px *= 2;
      py *= 2;
    }
    return sum / norm;
  }

  // Cell (Worley) noise with n x n cells across the tile, one feature point per cell.
  Cell cells(float u, float v, int n, std::uint32_t salt) const {
    float x = u * static_cast<float>(n), y = v * static_cast<float>(n);
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell out{9, 9, 0};
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        int cx = ix + dx, cy = iy + dy;
        auto wx = static_cast<std::uint32_t>(((cx % n) + n) % n), wy = static_cast<std::uint32_t>(((cy % n) + n) % n);
        std::uint32_t h = hash(wx, wy, salt);
        float fx = static_cast<float>(cx) + static_cast<float>(h & 0xffff) / 65536.0f;
        float fy = static_cast<float>(cy) + static_cast<float>(h >> 16) / 65536.0f;
        float d = std::sqrt((fx - x) * (fx - x) + (fy - y) * (fy - y));
        if (d < out.f1) {
          out.f2 = out.f1;
          out.f1 = d;
          out.id = wy * static_cast<std::uint32_t>(n) + wx;
        } else if (d < out.f2) {
          out.f2 = d;
        }
      }
    return out;
  }

 private:
  std::uint32_t seed_;
};

}  // namespace hw::engine::content
