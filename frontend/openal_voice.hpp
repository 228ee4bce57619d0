#pragma once
// Voice on the sound device, through OpenAL Soft.
//
// OpenAlMicrophone   captures mono 16-bit at 16 kHz from the default capture device, only
//                    while started (the device is opened on start and closed on stop, so
//                    nothing is recorded while the transmit switch is off).
// OpenAlVoiceOutput  one streaming source per speaker, fed 20 ms buffers: 3D at the
//                    speaker's avatar with inverse-distance attenuation between the
//                    placement's reference and maximum distance, or flat (relative to the
//                    listener) when the match makes voice non-spatial. Playback starts once
//                    two frames are queued and a queue past 200 ms is trimmed, so a device
//                    that drifts from the speaker's clock cannot add delay without bound.
//                    It plays through the context the audio back end made; with none (no
//                    sound device) it takes the frames and plays nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_output.hpp"

namespace hw::frontend {

class OpenAlMicrophone : public engine::voice::Microphone {
 public:
  explicit OpenAlMicrophone(Logger& log) : log_(&log) {}
  ~OpenAlMicrophone() override;
  bool start(double now_s) override;
  void stop() override;
  bool capturing() const override { return device_ != nullptr; }
  std::size_t read(double now_s, std::vector<std::int16_t>& out) override;
  double next_sample_time_s(double now_s) const override;

 private:
  Logger* log_;
  void* device_ = nullptr;
  bool warned_ = false;
  mutable int available_ = 0;
};

class OpenAlVoiceOutput : public engine::voice::VoiceOutput {
 public:
  ~OpenAlVoiceOutput() override;
  void play(int actor, std::span<const std::int16_t> frame, const engine::voice::VoicePlacement& where) override;
  void place(int actor, const engine::voice::VoicePlacement& where) override;
  void stop(int actor) override;

  // What OpenAL holds for a speaker now (tests read it back); `exists` false before its
  // first frame or without a context.
  struct State {
    bool exists = false, playing = false, relative = false;
    int queued = 0;
    float gain = 0;
    engine::Vec3 position{0, 0, 0};  // in OpenAL's right-handed frame
  };
  State state(int actor);

 private:
  struct Stream {
    unsigned source = 0;
    std::vector<unsigned> free_buffers;
    int queued = 0;
  };
  Stream* stream(int actor);
  void reclaim(Stream& s);
  std::map<int, Stream> streams_;
};

}  // namespace hw::frontend
