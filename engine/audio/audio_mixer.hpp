#pragma once
// A sound mixer: named groups sources route through, and exposed float parameters
// ("music", "volume") that settings set. Setting an unexposed name does nothing and
// returns false, as the design's engine does; the value reaches the back end at once.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hw::engine::audio {

class AudioSystem;

class AudioMixer {
 public:
  AudioMixer(std::string name, std::vector<std::string> groups, std::map<std::string, float> exposed)
      : name_(std::move(name)), groups_(std::move(groups)), params_(exposed.begin(), exposed.end()) {}

  const std::string& name() const { return name_; }
  const std::vector<std::string>& groups() const { return groups_; }
  bool set_float(std::string_view param, float value);
  // False (and `out` untouched) for an unexposed name.
  bool get_float(std::string_view param, float& out) const;
  float value(std::string_view param) const;

 private:
  friend class AudioSystem;
  std::string name_;
  std::vector<std::string> groups_;
  std::map<std::string, float, std::less<>> params_;
  AudioSystem* system_ = nullptr;  // set when the system makes it; cleared when it goes
};
using MixerRef = std::shared_ptr<AudioMixer>;

}  // namespace hw::engine::audio
