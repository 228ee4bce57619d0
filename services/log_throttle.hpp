#pragma once
// Bounds how many log lines a kind of event may write: a token bucket of lines, and a count
// of the ones it held back, for a periodic summary line. A hostile peer's refusals cost the
// log a few lines, not one per message.
#include <cstdint>

#include "services/token_bucket.hpp"

namespace hw::services {

class LogThrottle {
 public:
  LogThrottle() = default;
  LogThrottle(double lines_per_s, double burst, double now_s) : bucket_(lines_per_s, burst, now_s) {}

  // True when the line may be written; otherwise it is counted as suppressed.
  bool allow(double now_s) {
    if (bucket_.take(now_s)) return true;
    ++suppressed_;
    return false;
  }
  // The lines held back since the last call.
  std::uint64_t take_suppressed() {
    std::uint64_t n = suppressed_;
    suppressed_ = 0;
    return n;
  }

 private:
  TokenBucket bucket_;
  std::uint64_t suppressed_ = 0;
};

}  // namespace hw::services
