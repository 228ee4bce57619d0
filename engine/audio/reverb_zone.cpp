#include "engine/audio/reverb_zone.hpp"

#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::audio {

bool ReverbZone::contains(const Vec3& p) const {
  Vec3 d = p - transform().position();
  return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f && std::abs(d.z) <= size.z * 0.5f;
}

void ReverbZone::on_enabled() { AudioSystem::of(world()).enlist(*this); }

void ReverbZone::on_disabled() {
  if (auto* sys = world().system<AudioSystem>()) sys->delist(*this);
}

}  // namespace hw::engine::audio
