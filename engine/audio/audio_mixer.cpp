#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace hw::engine::audio {

bool AudioMixer::set_float(std::string_view param, float value) {
  auto it = params_.find(param);
  if (it == params_.end()) return false;
  it->second = value;
  if (system_) {
    system_->backend().set_mixer_parameter(name_, it->first, value);
    system_->refresh_sources();
  }
  return true;
}

void AudioMixer::bind(std::string_view param, std::string group, Curve curve) {
  if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) groups_.push_back(group);
  bindings_[std::string(param)] = Binding{std::move(group), curve};
  if (system_) system_->refresh_sources();
}

float AudioMixer::gain(std::string_view group) const {
  const std::string master = groups_.empty() ? std::string() : groups_.front();
  bool known = !group.empty() && std::find(groups_.begin(), groups_.end(), group) != groups_.end();
  std::string_view own = known ? group : std::string_view(master);
  float g = 1.0f;
  for (const auto& [param, value] : params_) {
    auto b = bindings_.find(param);
    bool bound_here = b == bindings_.end() ? true : b->second.group == own || b->second.group == master;
    if (!bound_here) continue;
    bool level = b != bindings_.end() && b->second.curve == Curve::Level;
    g *= level ? (std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f)) : decibels_to_gain(value);
  }
  return g;
}

float decibels_to_gain(float db) {
  if (std::isnan(db) || db <= -80.0f) return 0.0f;
  return std::min(1.0f, std::pow(10.0f, db / 20.0f));
}

bool AudioMixer::get_float(std::string_view param, float& out) const {
  auto it = params_.find(param);
  if (it == params_.end()) return false;
  out = it->second;
  return true;
}

float AudioMixer::value(std::string_view param) const {
  float v = 0;
  get_float(param, v);
  return v;
}

}  // namespace hw::engine::audio
