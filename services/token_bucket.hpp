#pragma once
// A token bucket on passed-in time: `rate` tokens a second up to `burst`. Starts full.
#include <algorithm>

namespace hw::services {

class TokenBucket {
 public:
  TokenBucket() = default;
  TokenBucket(double rate, double burst, double now_s) : rate_(rate), burst_(burst), tokens_(burst), last_s_(now_s) {}

  bool take(double now_s, double cost = 1.0) {
    if (now_s > last_s_) {
      tokens_ = std::min(burst_, tokens_ + (now_s - last_s_) * rate_);
      last_s_ = now_s;
    }
    if (tokens_ < cost) return false;
    tokens_ -= cost;
    return true;
  }
  bool full(double now_s) const { return tokens_ + (now_s - last_s_) * rate_ >= burst_; }

 private:
  double rate_ = 0, burst_ = 0, tokens_ = 0, last_s_ = 0;
};

}  // namespace hw::services
