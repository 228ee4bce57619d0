#include "engine/audio/reverb_zone.hpp"

#include <cmath>

#include "engine/core/transform.hpp"

namespace hw::engine::audio {

bool ReverbZone::contains(const Vec3& p) const {
  Vec3 d = p - transform().position();
  return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f && std::abs(d.z) <= size.z * 0.5f;
}

}  // namespace hw::engine::audio
