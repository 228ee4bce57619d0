#include "engine/voice/voice_pipeline.hpp"

namespace hw::engine::voice {

void VoiceTransmitter::set_microphone(Microphone* mic) {
  if (mic_ && mic_ != mic) mic_->stop();
  mic_ = mic;
  if (on_ && mic_) mic_->start(0);
}

bool VoiceTransmitter::set_on(bool on, double now_s) {
  if (on == on_) return true;
  on_ = on;
  pending_.clear();
  if (!mic_) return !on;
  if (!on) {
    mic_->stop();
    return true;
  }
  return mic_->start(now_s);
}

void VoiceTransmitter::pump(double now_s, const SendFn& send) {
  if (!on_ || !mic_ || !mic_->capturing()) return;
  if (pending_.empty()) pending_start_s_ = mic_->next_sample_time_s(now_s);
  mic_->read(now_s, pending_);
  std::size_t used = 0;
  while (pending_.size() - used >= static_cast<std::size_t>(kFrameSamples)) {
    std::span<const std::int16_t> frame(pending_.data() + used, kFrameSamples);
    if (encoder_.encode(frame, packet_)) {
      send(seq_, packet_, pending_start_s_ + double(used) / kSampleRate);
      seq_ = static_cast<std::uint16_t>(seq_ + 1);
      ++frames_sent_;
    }
    used += kFrameSamples;
  }
  if (used > 0) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    pending_start_s_ += double(used) / kSampleRate;
  }
}

void VoiceReceiver::pump(double now_s, const PlayFn& play) {
  for (;;) {
    std::uint16_t seq = 0;
    JitterBuffer::Out out = jitter_.pull(now_s, packet_, &seq);
    if (out == JitterBuffer::Out::Nothing) break;
    if (!was_playing_) decoder_.reset();  // a new spurt: no echo of the last one's end
    was_playing_ = true;
    bool concealed = out == JitterBuffer::Out::Conceal;
    if (concealed) decoder_.conceal(pcm_);
    else if (!decoder_.decode(packet_, pcm_)) ++bad_packets_;
    play(seq, pcm_, concealed);
  }
  if (!jitter_.playing()) was_playing_ = false;
}

}  // namespace hw::engine::voice
