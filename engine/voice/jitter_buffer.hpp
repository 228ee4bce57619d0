#pragma once
// The listener's side of one speaker's voice: packets in as they arrive (any order, some
// missing, some twice), one 20 ms frame out per playout tick.
//
// Design note: a fixed playout delay, not an adaptive one. The first packet of a talk spurt
// starts a clock `delay_s` later; from then on every 20 ms of that clock takes the next
// sequence number. A packet that is there is played; a missing one whose successors have
// arrived is lost and concealed; when nothing at all is queued the talk may be over, so at
// most `max_conceal` frames are concealed before the buffer goes idle and the next packet
// starts a new spurt. A packet older than what has been played is late and thrown away;
// the queue is capped, and a queue that grows past it (the speaker's clock runs fast) drops
// its oldest frames. The delay is the price of riding out jitter: 40 ms covers a line that
// delivers 20 ms frames with up to 40 ms of spread, which our link (and the goal of 150 ms
// from mouth to ear) allows.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace hw::engine::voice {

struct JitterSettings {
  double delay_s = 0.04;        // playout delay after a spurt's first packet
  std::size_t max_frames = 16;  // queued frames at most (320 ms)
  int max_conceal = 3;          // concealed frames in a row with nothing queued before going idle
};

struct JitterStats {
  std::uint64_t received = 0;   // packets taken in (duplicates and late ones not counted)
  std::uint64_t played = 0;     // frames played from a packet
  std::uint64_t concealed = 0;  // frames made up for a packet that was not there
  std::uint64_t late = 0;       // packets that came after their frame was played or concealed
  std::uint64_t duplicates = 0;
  std::uint64_t overflow = 0;  // frames dropped to keep the queue under its cap
  std::uint64_t spurts = 0;    // times playout started
};

class JitterBuffer {
 public:
  explicit JitterBuffer(JitterSettings s = {}) : settings_(s) {}

  void push(double now_s, std::uint16_t seq, std::span<const std::uint8_t> packet);

  enum class Out { Nothing, Frame, Conceal };
  // One playout tick if one is due at now_s: the packet to decode (Frame, `packet` filled),
  // a frame to conceal, or Nothing (idle, or no tick due). Call until it says Nothing.
  Out pull(double now_s, std::vector<std::uint8_t>& packet, std::uint16_t* seq = nullptr);

  bool playing() const { return playing_; }
  std::size_t queued() const { return queue_.size(); }
  const JitterStats& stats() const { return stats_; }
  void reset();

 private:
  // Sequence numbers wrap at 65536: ordered by their signed distance.
  static int distance(std::uint16_t from, std::uint16_t to) { return static_cast<std::int16_t>(to - from); }
  JitterSettings settings_;
  JitterStats stats_;
  // Keyed by distance from `next_` (or from the spurt's first packet while idle).
  std::map<int, std::vector<std::uint8_t>> queue_;
  bool playing_ = false;
  bool started_ = false;  // a spurt's first packet is in; the clock runs
  std::uint16_t next_ = 0;
  double next_tick_s_ = 0;
  int empty_run_ = 0;
  bool have_last_ = false;
  std::uint16_t last_done_ = 0;  // the newest sequence played or concealed
};

}  // namespace hw::engine::voice
