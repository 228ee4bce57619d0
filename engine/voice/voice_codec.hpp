#pragma once
// The voice codec: Opus, mono, 16 kHz, one 20 ms frame (320 samples) per packet at
// 16 kbit/s constant bit rate (40 bytes a frame), tuned for speech. Constant rate keeps the
// bytes a speaker costs the room the same whatever is said, and lets the server cap it.
//
// Loss is concealed by the decoder (Opus packet-loss concealment): conceal() makes the
// missing frame's worth of samples from what came before, fading out over a few frames.
#include <cstdint>
#include <span>
#include <vector>

namespace hw::engine::voice {

inline constexpr int kSampleRate = 16000;
inline constexpr int kFrameSamples = kSampleRate / 50;  // 20 ms
inline constexpr double kFrameSeconds = 0.02;
inline constexpr int kBitrate = 16000;               // bits a second
inline constexpr std::size_t kMaxPacketBytes = 400;  // far above what 16 kbit/s needs (40)

using Samples = std::vector<std::int16_t>;

class VoiceEncoder {
 public:
  VoiceEncoder();
  ~VoiceEncoder();
  VoiceEncoder(const VoiceEncoder&) = delete;
  VoiceEncoder& operator=(const VoiceEncoder&) = delete;
  bool ok() const { return enc_ != nullptr; }
  // One frame of kFrameSamples samples into `out` (replaced). False when the codec fails.
  bool encode(std::span<const std::int16_t> frame, std::vector<std::uint8_t>& out);

 private:
  void* enc_ = nullptr;
};

class VoiceDecoder {
 public:
  VoiceDecoder();
  ~VoiceDecoder();
  VoiceDecoder(const VoiceDecoder&) = delete;
  VoiceDecoder& operator=(const VoiceDecoder&) = delete;
  bool ok() const { return dec_ != nullptr; }
  // One packet into kFrameSamples samples (`out` resized). A packet the codec cannot read
  // (it came from the network) is concealed instead; false then.
  bool decode(std::span<const std::uint8_t> packet, Samples& out);
  // The missing frame's samples, made up from the frames before it.
  void conceal(Samples& out);
  // Forget the talk so far (a new talk spurt starts from silence).
  void reset();

 private:
  void* dec_ = nullptr;
};

}  // namespace hw::engine::voice
