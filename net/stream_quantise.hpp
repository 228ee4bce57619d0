#pragma once
// How state-stream values are squeezed on the wire. Positions are fixed point within the
// level bounds every shipped level fits in; rotations keep their three smallest
// components. Both stay within the errors docs/protocol.md promises ("Encoding",
// stream values).
#include <cstdint>

#include "net/value.hpp"

namespace hw::net {

struct StreamBounds {
  Vec3 min{-512.0f, -128.0f, -512.0f};
  Vec3 max{512.0f, 128.0f, 512.0f};
};
inline constexpr StreamBounds kStreamBounds{};
inline constexpr float kPositionStep = 0.001f;  // 1 mm: the error is at most half of it
inline constexpr int kPositionBitsXZ = 20;      // 1 024 000 steps of 1 mm
inline constexpr int kPositionBitsY = 18;       // 256 000 steps
inline constexpr int kRotationComponentBits = 12;
inline constexpr double kMaxRotationErrorDegrees = 0.1;

struct QuantisedPosition {
  std::uint32_t x = 0, y = 0, z = 0;
};
// Outside the bounds (or not finite) a value is clamped to the nearest bound, never
// wrapped; `clamped` says it happened, so the sender can log it.
QuantisedPosition quantise_position(const Vec3& v, bool* clamped = nullptr);
Vec3 dequantise_position(const QuantisedPosition& q);

// The largest component's index and the other three, each on kRotationComponentBits.
struct QuantisedRotation {
  std::uint8_t largest = 3;
  std::uint32_t a = 0, b = 0, c = 0;
};
QuantisedRotation quantise_rotation(const Quat& q);
Quat dequantise_rotation(const QuantisedRotation& q);

// Clamps every Vec3 of a stream into the bounds; returns how many were outside.
int clamp_stream_values(Values& values);

}  // namespace hw::net
