#pragma once
// What an operator watches: the room server's counters as Prometheus text (the exposition
// format, version 0.0.4). Sampled from the server's own loop once a second, so the numbers of
// one scrape belong to one moment and a scrape never touches the server's state.
//
// Names: hushwood_<what>[_total] with units in the name (bytes, seconds); counters end in
// _total, rates per second are gauges taken over the last sample interval. docs/operations.md
// lists them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/transport.hpp"
#include "services/chat_server.hpp"
#include "services/room_server.hpp"

namespace hw::services {

// Durations of recent ticks (a window of the last `capacity`), for percentiles.
class TickTimes {
 public:
  explicit TickTimes(std::size_t capacity = 4096) : capacity_(capacity) {}
  void add(double seconds);
  // The q-quantile (0..1) of the window by nearest rank; 0 when empty.
  double quantile(double q) const;
  std::uint64_t count() const { return count_; }  // every tick ever, not just the window
  double sum() const { return sum_; }

 private:
  std::size_t capacity_;
  std::vector<double> window_;
  std::size_t next_ = 0;
  std::uint64_t count_ = 0;
  double sum_ = 0;
};

// The wire code's name as a metric label ("rate_limited", "room_full"); "code_N" otherwise.
std::string code_label(std::int16_t code);

class ServerMetrics {
 public:
  // One sample: rates are the change since the previous sample over the time between them.
  void sample(double now_s, const RoomServerStats& room, const net::TransportStats& transport,
              const ChatServerStats* chat = nullptr);
  void add_tick(double seconds) { ticks_.add(seconds); }
  // Lines a mode adds of its own (cluster: directory operations), already in the format.
  void set_extra(std::string lines) { extra_ = std::move(lines); }
  // The exposition text of the last sample.
  std::string text() const;

 private:
  struct Rates {
    double messages_in = 0, messages_out = 0, bytes_in = 0, bytes_out = 0;
  };
  double last_s_ = 0;
  bool sampled_ = false;
  RoomServerStats room_;
  net::TransportStats transport_;
  std::optional<ChatServerStats> chat_;
  Rates rates_;
  TickTimes ticks_;
  std::string extra_;
};

}  // namespace hw::services
