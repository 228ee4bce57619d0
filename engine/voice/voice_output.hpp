#pragma once
// Where decoded voice goes. The windowed client plays each speaker as an OpenAL streaming
// source at the speaker's avatar (frontend/openal_voice.hpp); headless worlds record the
// frames (RecordingVoiceOutput), which tests measure.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine::voice {

struct VoicePlacement {
  Vec3 position{0, 0, 0};
  bool spatial = true;         // 3D at `position` with distance attenuation; false: flat, at the listener
  float volume = 1.0f;         // the listener's choice for this speaker, 0..2
  float min_distance = 2.0f;   // full volume inside
  float max_distance = 40.0f;  // attenuation stops falling here
};

class VoiceOutput {
 public:
  virtual ~VoiceOutput() = default;
  // One 20 ms frame of `actor`'s voice to be played after the frames before it.
  virtual void play(int actor, std::span<const std::int16_t> frame, const VoicePlacement& where) = 0;
  // Every frame for each speaker with a voice playing: where it is now, how loud.
  virtual void place(int actor, const VoicePlacement& where) = 0;
  // The speaker left or was muted: stop what is queued.
  virtual void stop(int actor) = 0;
};

class RecordingVoiceOutput : public VoiceOutput {
 public:
  struct Track {
    std::vector<std::int16_t> samples;
    std::uint64_t frames = 0;
    VoicePlacement last;
    int stops = 0;
  };
  void play(int actor, std::span<const std::int16_t> frame, const VoicePlacement& where) override {
    Track& t = tracks_[actor];
    t.samples.insert(t.samples.end(), frame.begin(), frame.end());
    ++t.frames;
    t.last = where;
  }
  void place(int actor, const VoicePlacement& where) override { tracks_[actor].last = where; }
  void stop(int actor) override { ++tracks_[actor].stops; }
  const Track* track(int actor) const {
    auto it = tracks_.find(actor);
    return it == tracks_.end() ? nullptr : &it->second;
  }
  std::uint64_t frames(int actor) const {
    const Track* t = track(actor);
    return t ? t->frames : 0;
  }
  void clear() { tracks_.clear(); }

 private:
  std::map<int, Track> tracks_;
};

}  // namespace hw::engine::voice
