#include "net/stream_quantise.hpp"

#include <algorithm>
#include <cmath>

namespace hw::net {
namespace {

constexpr float kHalfSqrt2 = 0.70710678f;
// In double, so that whole millimetres (and whole metres) come back exactly.
constexpr double kStepsPerMetre = 1000.0;

std::uint32_t steps(float v, float lo, float hi, int bits, bool& clamped) {
  const std::uint32_t top = (1u << bits) - 1;
  const auto last = std::min<std::uint32_t>(top, static_cast<std::uint32_t>(std::lround((hi - lo) * kStepsPerMetre)));
  if (!std::isfinite(v)) {
    clamped = true;
    return 0;
  }
  double s = std::round((double(v) - lo) * kStepsPerMetre);
  if (s < 0 || s > last) clamped = true;
  return static_cast<std::uint32_t>(std::clamp(s, 0.0, double(last)));
}

std::uint32_t component_steps(float v) {
  const std::uint32_t top = (1u << kRotationComponentBits) - 1;
  double s = std::round((double(v) + kHalfSqrt2) / (2 * kHalfSqrt2) * top);
  return static_cast<std::uint32_t>(std::clamp(s, 0.0, double(top)));
}

float component_value(std::uint32_t s) {
  const std::uint32_t top = (1u << kRotationComponentBits) - 1;
  return float(double(std::min(s, top)) / top * (2 * kHalfSqrt2) - kHalfSqrt2);
}

}  // namespace

QuantisedPosition quantise_position(const Vec3& v, bool* clamped) {
  bool out = false;
  const StreamBounds& b = kStreamBounds;
  QuantisedPosition q{steps(v.x, b.min.x, b.max.x, kPositionBitsXZ, out),
                      steps(v.y, b.min.y, b.max.y, kPositionBitsY, out),
                      steps(v.z, b.min.z, b.max.z, kPositionBitsXZ, out)};
  if (clamped) *clamped = out;
  return q;
}

Vec3 dequantise_position(const QuantisedPosition& q) {
  const StreamBounds& b = kStreamBounds;
  auto at = [](std::uint32_t s, float lo, float hi) {
    return std::min(float(double(lo) + double(s) / kStepsPerMetre), hi);
  };
  return {at(q.x, b.min.x, b.max.x), at(q.y, b.min.y, b.max.y), at(q.z, b.min.z, b.max.z)};
}

QuantisedRotation quantise_rotation(const Quat& in) {
  float c[4] = {in.x, in.y, in.z, in.w};
  double len = std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2] + double(c[3]) * c[3]);
  if (!std::isfinite(len) || len < 1e-12) return {};  // not a rotation: the identity
  int largest = 0;
  for (int i = 1; i < 4; ++i)
    if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
  // q and -q are one rotation: make the dropped component positive, so it is rebuilt
  // as the positive root.
  double sign = c[largest] < 0 ? -1.0 : 1.0;
  std::uint32_t s[3];
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != largest) s[k++] = component_steps(float(c[i] * sign / len));
  return {static_cast<std::uint8_t>(largest), s[0], s[1], s[2]};
}

Quat dequantise_rotation(const QuantisedRotation& q) {
  float small[3] = {component_value(q.a), component_value(q.b), component_value(q.c)};
  double sum = double(small[0]) * small[0] + double(small[1]) * small[1] + double(small[2]) * small[2];
  float c[4];
  int largest = q.largest & 3;
  for (int i = 0, k = 0; i < 4; ++i) c[i] = i == largest ? float(std::sqrt(std::max(0.0, 1.0 - sum))) : small[k++];
  double len = std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2] + double(c[3]) * c[3]);
  return {float(c[0] / len), float(c[1] / len), float(c[2] / len), float(c[3] / len)};
}

int clamp_stream_values(Values& values) {
  int n = 0;
  for (Value& v : values)
    if (auto* p = std::get_if<Vec3>(&v)) {
      bool clamped = false;
      QuantisedPosition q = quantise_position(*p, &clamped);
      if (clamped) {
        *p = dequantise_position(q);
        ++n;
      }
    }
  return n;
}

}  // namespace hw::net
