#pragma once
// A sound mixer: named groups sources route through, and exposed float parameters
// ("music", "volume") that settings set. Setting an unexposed name does nothing and
// returns false, as the design's engine does; the value reaches the back end at once.
//
// A parameter's curve says what its value means: Decibels (0 full, -80 silence; above 0
// does not amplify), the default, or Level (a fraction: 1 full, 0 silence), which is what
// a plain 0..1 volume slider gives. Each parameter scales one group: bind("music", "Music"). The first group is the
// master: every other group plays through it, and a parameter bound to no group scales the master. A voice's gain
// through the mixer is the product of its group's and the master's parameters (gain()); the audio system hands it to
// the back end with every voice.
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

  enum class Curve { Decibels, Level };
  // The parameter scales this group from now on (a group the mixer lacks is added).
  void bind(std::string_view param, std::string group, Curve curve = Curve::Decibels);
  // Linear gain of a voice routed to `group` (the master when empty or unknown).
  float gain(std::string_view group) const;

 private:
  friend class AudioSystem;
  std::string name_;
  std::vector<std::string> groups_;
  std::map<std::string, float, std::less<>> params_;
  struct Binding {
    std::string group;
    Curve curve = Curve::Decibels;
  };
  std::map<std::string, Binding, std::less<>> bindings_;
  AudioSystem* system_ = nullptr;  // set when the system makes it; cleared when it goes
};
using MixerRef = std::shared_ptr<AudioMixer>;

// 0 dB is 1, -20 dB is 0.1, -80 dB and below is silence; above 0 stays 1.
float decibels_to_gain(float db);

}  // namespace hw::engine::audio
