#include "engine/voice/voice_codec.hpp"

#include <opus/opus.h>

namespace hw::engine::voice {

VoiceEncoder::VoiceEncoder() {
  int err = 0;
  OpusEncoder* e = opus_encoder_create(kSampleRate, 1, OPUS_APPLICATION_VOIP, &err);
  if (err != OPUS_OK || !e) return;
  opus_encoder_ctl(e, OPUS_SET_BITRATE(kBitrate));
  opus_encoder_ctl(e, OPUS_SET_VBR(0));
  opus_encoder_ctl(e, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  opus_encoder_ctl(e, OPUS_SET_BANDWIDTH(OPUS_BANDWIDTH_WIDEBAND));
  // A phone's core shares the frame with the game: low effort keeps encoding and decoding a
  // frame near a tenth of a millisecond; speech at 16 kbit/s loses little by it.
  opus_encoder_ctl(e, OPUS_SET_COMPLEXITY(3));
  enc_ = e;
}

VoiceEncoder::~VoiceEncoder() {
  if (enc_) opus_encoder_destroy(static_cast<OpusEncoder*>(enc_));
}

bool VoiceEncoder::encode(std::span<const std::int16_t> frame, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!enc_ || frame.size() != static_cast<std::size_t>(kFrameSamples)) return false;
  out.resize(kMaxPacketBytes);
  opus_int32 n = opus_encode(static_cast<OpusEncoder*>(enc_), frame.data(), kFrameSamples, out.data(),
                             static_cast<opus_int32>(out.size()));
  if (n <= 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(n));
  return true;
}

VoiceDecoder::VoiceDecoder() {
  int err = 0;
  OpusDecoder* d = opus_decoder_create(kSampleRate, 1, &err);
  if (err == OPUS_OK && d) dec_ = d;
}

VoiceDecoder::~VoiceDecoder() {
  if (dec_) opus_decoder_destroy(static_cast<OpusDecoder*>(dec_));
}

bool VoiceDecoder::decode(std::span<const std::uint8_t> packet, Samples& out) {
  out.assign(kFrameSamples, 0);
  if (!dec_ || packet.empty() || packet.size() > kMaxPacketBytes) {
    conceal(out);
    return false;
  }
  // Only a packet that holds exactly one 20 ms frame is ours; anything longer would write
  // past the frame.
  int samples = opus_packet_get_nb_samples(packet.data(), static_cast<opus_int32>(packet.size()), kSampleRate);
  if (samples != kFrameSamples) {
    conceal(out);
    return false;
  }
  int n = opus_decode(static_cast<OpusDecoder*>(dec_), packet.data(), static_cast<opus_int32>(packet.size()),
                      out.data(), kFrameSamples, 0);
  if (n != kFrameSamples) {
    conceal(out);
    return false;
  }
  return true;
}

void VoiceDecoder::conceal(Samples& out) {
  out.assign(kFrameSamples, 0);
  // A failed concealment leaves the silence already in `out`.
  if (dec_ && opus_decode(static_cast<OpusDecoder*>(dec_), nullptr, 0, out.data(), kFrameSamples, 0) != kFrameSamples)
    out.assign(kFrameSamples, 0);
}

void VoiceDecoder::reset() {
  if (dec_) opus_decoder_ctl(static_cast<OpusDecoder*>(dec_), OPUS_RESET_STATE);
}

}  // namespace hw::engine::voice
