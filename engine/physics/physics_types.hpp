#pragma once
// Small value types shared by the physics components and casts.
#include <cstdint>

#include "engine/core/math.hpp"

namespace hw::engine {

// Layer masks: bit n selects layer n. Layer 2 is the layer casts ignore unless asked.
using LayerMask = std::uint32_t;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask{1} << kIgnoreRaycastLayer);
inline constexpr LayerMask layer_bit(int layer) { return LayerMask{1} << layer; }

// How add_force reads its vector.
enum class ForceMode {
  Force,           // newtons, over the coming step (mass matters)
  Acceleration,    // m/s^2, over the coming step (mass ignored)
  Impulse,         // N*s, at once (mass matters)
  VelocityChange,  // m/s, at once (mass ignored)
};

// Motion freezes, combinable as bits.
enum RigidbodyConstraints : std::uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Whether trigger colliders count as hits of a cast.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Axis-aligned box in world space, as centre and half sizes (the renderer's Bounds keeps
// corners; this is the collider's own view).
struct BoundingBox {
  Vec3 center{0, 0, 0};
  Vec3 extents{0, 0, 0};  // half sizes
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool contains(const Vec3& p) const {
    Vec3 a = min(), b = max();
    return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
  }
};

}  // namespace hw::engine
