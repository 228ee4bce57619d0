#include "engine/voice/jitter_buffer.hpp"

#include "engine/voice/voice_codec.hpp"

namespace hw::engine::voice {

void JitterBuffer::reset() {
  queue_.clear();
  playing_ = started_ = false;
  empty_run_ = 0;
}

void JitterBuffer::push(double now_s, std::uint16_t seq, std::span<const std::uint8_t> packet) {
  if (have_last_ && distance(last_done_, seq) <= 0 && distance(last_done_, seq) > -1000) {
    ++stats_.late;
    return;
  }
  if (!started_) {
    // A new spurt: its clock starts now, its first frame is this one (or an earlier one that
    // turns up before the first tick).
    started_ = true;
    next_ = seq;
    next_tick_s_ = now_s + settings_.delay_s;
  } else if (distance(next_, seq) < 0) {
    if (playing_) {
      ++stats_.late;
      return;
    }
    // Before the first tick an earlier packet moves the start back; what is queued is
    // re-keyed from it.
    std::map<int, std::vector<std::uint8_t>> moved;
    int shift = distance(seq, next_);
    for (auto& [k, v] : queue_) moved.emplace(k + shift, std::move(v));
    queue_ = std::move(moved);
    next_ = seq;
  }
  int key = distance(next_, seq);
  if (key > 30000) return;  // nonsense distance: ignore rather than queue forever
  if (queue_.count(key)) {
    ++stats_.duplicates;
    return;
  }
  ++stats_.received;
  queue_.emplace(key, std::vector<std::uint8_t>(packet.begin(), packet.end()));
  while (queue_.size() > settings_.max_frames) {
    // The oldest goes: the playout skips ahead to what is left.
    queue_.erase(queue_.begin());
    ++stats_.overflow;
    int skip = queue_.begin()->first;
    std::map<int, std::vector<std::uint8_t>> moved;
    for (auto& [k, v] : queue_) moved.emplace(k - skip, std::move(v));
    queue_ = std::move(moved);
    next_ = static_cast<std::uint16_t>(next_ + skip);
  }
}

JitterBuffer::Out JitterBuffer::pull(double now_s, std::vector<std::uint8_t>& packet, std::uint16_t* seq) {
  if (!started_ || now_s + 1e-9 < next_tick_s_) return Out::Nothing;
  if (!playing_) {
    playing_ = true;
    ++stats_.spurts;
  }
  std::uint16_t this_seq = next_;
  next_tick_s_ += kFrameSeconds;
  next_ = static_cast<std::uint16_t>(next_ + 1);
  have_last_ = true;
  last_done_ = this_seq;
  if (seq) *seq = this_seq;
  Out out;
  if (auto it = queue_.find(0); it != queue_.end()) {
    packet = std::move(it->second);
    queue_.erase(it);
    ++stats_.played;
    empty_run_ = 0;
    out = Out::Frame;
  } else if (!queue_.empty()) {
    ++stats_.concealed;  // its successors are in: this one is lost
    empty_run_ = 0;
    out = Out::Conceal;
  } else if (++empty_run_ <= settings_.max_conceal) {
    ++stats_.concealed;  // maybe lost, maybe the end of the talk
    out = Out::Conceal;
  } else {
    // The talk is over: wait for the next spurt.
    playing_ = started_ = false;
    empty_run_ = 0;
    return Out::Nothing;
  }
  // Everything queued moves one closer.
  std::map<int, std::vector<std::uint8_t>> moved;
  for (auto& [k, v] : queue_) moved.emplace(k - 1, std::move(v));
  queue_ = std::move(moved);
  return out;
}

}  // namespace hw::engine::voice
