#pragma once
// The two ends of one voice, free of any world so that tests and benchmarks can put them on
// either side of a real server.
//
// VoiceTransmitter: microphone -> 20 ms frames -> Opus packets, numbered. Nothing is read
// from the microphone (and so nothing captured) while it is off; turning it off throws away
// the part-frame it held, so the next talk starts clean.
//
// VoiceReceiver: numbered packets of one speaker -> jitter buffer -> decoded or concealed
// 20 ms frames, on the listener's clock.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/voice/jitter_buffer.hpp"
#include "engine/voice/microphone.hpp"
#include "engine/voice/voice_codec.hpp"

namespace hw::engine::voice {

class VoiceTransmitter {
 public:
  // seq, the packet, and when the frame's first sample was spoken (the microphone's clock).
  using SendFn = std::function<void(std::uint16_t, std::span<const std::uint8_t>, double)>;

  void set_microphone(Microphone* mic);  // not owned; may be null (nothing to say)
  Microphone* microphone() const { return mic_; }
  // False when switching on found no microphone or it would not start.
  bool set_on(bool on, double now_s);
  bool on() const { return on_; }
  void pump(double now_s, const SendFn& send);
  std::uint64_t frames_sent() const { return frames_sent_; }
  std::uint16_t next_seq() const { return seq_; }

 private:
  Microphone* mic_ = nullptr;
  VoiceEncoder encoder_;
  bool on_ = false;
  std::vector<std::int16_t> pending_;
  double pending_start_s_ = 0;  // when pending_[0] was spoken
  std::vector<std::uint8_t> packet_;
  std::uint16_t seq_ = 0;
  std::uint64_t frames_sent_ = 0;
};

class VoiceReceiver {
 public:
  // seq, the 20 ms of samples, whether they were concealed rather than decoded.
  using PlayFn = std::function<void(std::uint16_t, std::span<const std::int16_t>, bool)>;

  explicit VoiceReceiver(JitterSettings s = {}) : jitter_(s) {}
  void push(double now_s, std::uint16_t seq, std::span<const std::uint8_t> packet) { jitter_.push(now_s, seq, packet); }
  void pump(double now_s, const PlayFn& play);
  const JitterStats& stats() const { return jitter_.stats(); }
  bool playing() const { return jitter_.playing(); }
  // A packet the decoder could not read (it came from the network) is concealed; counted.
  std::uint64_t bad_packets() const { return bad_packets_; }

 private:
  JitterBuffer jitter_;
  VoiceDecoder decoder_;
  std::vector<std::uint8_t> packet_;
  Samples pcm_;
  bool was_playing_ = false;
  std::uint64_t bad_packets_ = 0;
};

}  // namespace hw::engine::voice
