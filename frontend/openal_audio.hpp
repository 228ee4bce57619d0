#pragma once
// The audio back end on OpenAL Soft: one AL source per playing engine source (3D at its
// object when its spatial blend is above 0, flat otherwise), the listener at the active
// audio listener, and each voice's gain as its volume times the gain of the mixer groups it
// plays through (worked out by the engine's mixer and sent with the voice).
//
// Clips come by name from the clip source (the game's generated sounds) first, else from
// `clip_dir`/NAME.wav (converted to mono 16 bit so OpenAL can place them); a missing clip is
// logged once and plays silence.
//
// Rooms: every source sends to one auxiliary effect slot (OpenAL Soft's EFX). Outdoors the
// slot holds no effect; set_environment() loads the room's reverb preset into it, so what
// plays while the listener is inside the house rings with the house.
//
// Without a sound device the back end opens silent: everything is accepted, nothing
// plays, one info line says so.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "engine/audio/audio_backend.hpp"

namespace hw::frontend {

class OpenAlAudio : public engine::audio::AudioBackend {
 public:
  OpenAlAudio(std::string clip_dir, Logger& log);
  ~OpenAlAudio() override;

  bool has_device() const { return context_ != nullptr; }

  void play(const engine::audio::Voice& v, double time_s) override;
  void stop(engine::audio::SourceId source) override;
  void pause(engine::audio::SourceId source, bool paused) override;
  void update_source(const engine::audio::Voice& v) override;
  void set_listener(const engine::Vec3& position, const engine::Quat& rotation) override;
  void set_mixer_parameter(const std::string& mixer, const std::string& name, float value) override;
  void set_environment(const std::string& preset) override;
  void set_clip_source(engine::audio::ClipSource source) override { clip_source_ = std::move(source); }
  std::vector<std::string> now_playing() const override;
  std::map<std::string, int> take_started() override { return std::exchange(started_, {}); }

  // The preset the reverb slot holds now ("" when dry); whether the device has EFX at all.
  const std::string& environment() const { return environment_; }
  bool has_reverb() const { return slot_ != 0; }

  // Frees the sources of finished one-shots; call once a frame.
  void collect();
  // The gain OpenAL holds for a playing source (tests read it back); -1 when none plays.
  float source_gain(engine::audio::SourceId source) const;

 private:
  struct Playing {
    unsigned source = 0;
    engine::audio::Voice voice;
  };
  unsigned buffer_for(const std::string& clip);
  void apply(Playing& p);
  void connect_send(unsigned source);

  std::string clip_dir_;
  engine::audio::ClipSource clip_source_;
  unsigned slot_ = 0, effect_ = 0;  // EFX reverb; 0 without EFX
  std::string environment_;
  std::map<std::string, int> started_;
  Logger* log_;
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<std::string, unsigned> buffers_;  // 0: could not load
  std::map<engine::audio::SourceId, Playing> sources_;
  std::vector<Playing> one_shots_;
};

}  // namespace hw::frontend
