#pragma once
// The device side of audio. The audio system tells the back end what starts and stops,
// where sources and the listener are each frame, and what the mixers' parameters are;
// the back end makes sound of it. Headless worlds use RecordingBackend (what played,
// where, at which pitch, for tests); the windowed client plugs in its OpenAL back end
// through the same calls.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/pcm_clip.hpp"
#include "engine/core/math.hpp"

namespace hw::engine::audio {

using SourceId = std::uint64_t;
// Finds the samples of a clip by name (the world's ClipBank through its content cache);
// nullptr when the game makes no such clip.
using ClipSource = std::function<PcmRef(const std::string& clip_name)>;

// One voice as the back end needs it. `at_point` voices have no source component.
struct Voice {
  SourceId source = 0;      // the id of the AudioSource's object; 0 for play-at-point
  std::string object_name;  // for logs and tests
  ClipRef clip;
  Vec3 position{0, 0, 0};
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  float spatial_blend = 0.0f;  // 0 flat, 1 fully 3D
  std::string mixer;           // mixer and group it is routed through, or empty
  std::string group;
  float mix_gain = 1.0f;  // linear gain of the mixer groups it plays through (multiply volume)
  bool one_shot = false;
  bool at_point = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A source starts (or restarts) its clip; one-shots and play-at-point add a voice.
  virtual void play(const Voice& v, double time_s) = 0;
  virtual void stop(SourceId source) = 0;
  virtual void pause(SourceId source, bool paused) = 0;
  // Every frame, for each playing source.
  virtual void update_source(const Voice& v) = 0;
  virtual void set_listener(const Vec3& position, const Quat& rotation) = 0;
  virtual void set_mixer_parameter(const std::string& mixer, const std::string& name, float value) = 0;
  // The room the listener is in, by reverb preset name ("" outdoors, no reverb); sent when
  // it changes.
  virtual void set_environment(const std::string& preset) {}
  // Where samples come from; the audio system hands it over with the back end.
  virtual void set_clip_source(ClipSource source) {}
  // The clips the device is sounding right now, for diagnostics; empty when it cannot say.
  virtual std::vector<std::string> now_playing() const { return {}; }
  // How many times each clip started since the last call (sounds that actually reached the
  // device), for diagnostics; empty when it cannot say.
  virtual std::map<std::string, int> take_started() { return {}; }
};

// Records everything; tests query it.
class RecordingBackend : public AudioBackend {
 public:
  struct Played {
    Voice voice;
    double time_s = 0;
  };
  void play(const Voice& v, double time_s) override { played_.push_back({v, time_s}); }
  void stop(SourceId s) override { stopped_.push_back(s); }
  void pause(SourceId s, bool p) override {
    if (p) paused_.push_back(s);
  }
  void update_source(const Voice& v) override { last_update_[v.source] = v; }
  void set_listener(const Vec3& p, const Quat& r) override {
    listener_position_ = p;
    listener_rotation_ = r;
    has_listener_ = true;
  }
  void set_mixer_parameter(const std::string& mixer, const std::string& name, float value) override {
    mixer_values_[mixer + "." + name] = value;
  }
  void set_environment(const std::string& preset) override { environment_ = preset; }
  const std::string& environment() const { return environment_; }
  std::map<std::string, int> take_started() override {
    std::map<std::string, int> out;
    for (; taken_ < played_.size(); ++taken_)
      if (played_[taken_].voice.clip) ++out[played_[taken_].voice.clip->name];
    return out;
  }

  const std::vector<Played>& played() const { return played_; }
  // How many times a clip of that name played (any source, one-shots and points too).
  int play_count(const std::string& clip) const {
    int n = 0;
    for (auto& p : played_) n += p.voice.clip && p.voice.clip->name == clip;
    return n;
  }
  const Played* last_played(const std::string& clip) const {
    for (auto it = played_.rbegin(); it != played_.rend(); ++it)
      if (it->voice.clip && it->voice.clip->name == clip) return &*it;
    return nullptr;
  }
  const std::vector<SourceId>& stopped() const { return stopped_; }
  bool has_mixer_value(const std::string& mixer, const std::string& name) const {
    return mixer_values_.count(mixer + "." + name) > 0;
  }
  float mixer_value(const std::string& mixer, const std::string& name) const {
    auto it = mixer_values_.find(mixer + "." + name);
    return it == mixer_values_.end() ? 0.0f : it->second;
  }
  bool has_listener() const { return has_listener_; }
  Vec3 listener_position() const { return listener_position_; }
  const Voice* last_update(SourceId s) const {
    auto it = last_update_.find(s);
    return it == last_update_.end() ? nullptr : &it->second;
  }
  void clear() {
    played_.clear();
    taken_ = 0;
    stopped_.clear();
    paused_.clear();
  }

 private:
  std::vector<Played> played_;
  std::vector<SourceId> stopped_, paused_;
  std::map<SourceId, Voice> last_update_;
  std::map<std::string, float> mixer_values_;
  std::string environment_;
  std::size_t taken_ = 0;
  Vec3 listener_position_{0, 0, 0};
  Quat listener_rotation_{1, 0, 0, 0};
  bool has_listener_ = false;
};

}  // namespace hw::engine::audio
