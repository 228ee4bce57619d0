#pragma once
// The server's side of LAN discovery (net/lan_discovery.hpp): answers requests for its
// application with where its room service listens and how many rooms and players it
// holds. Polled from the server's loop; time is passed in.
//
// Bounds: an answer is never larger than the request that asked for it; each address gets
// a few answers a second (the rest are ignored, not answered with an error), and the whole
// responder a fixed number, so a flood of forged requests cannot make it a traffic source.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "base/expected.hpp"
#include "net/lan_discovery.hpp"
#include "services/token_bucket.hpp"

namespace hw::services {

struct LanResponderSettings {
  std::string bind_address = "0.0.0.0";
  std::uint16_t port = net::kLanDiscoveryPort;
  std::string app_id = "hushwood";
  std::string name;                  // shown in the players' list; empty: this machine's host name
  std::uint16_t room_port = 0;       // what the answer tells clients to connect to
  double answers_per_address_s = 2;  // burst is twice that
  double answers_per_s = 200;        // all addresses together; burst is the same
};

struct LanStatus {
  std::size_t rooms = 0, players = 0;
};

struct LanResponderStats {
  std::uint64_t answered = 0;
  std::uint64_t ignored_malformed = 0;  // not a request of ours (size, magic, version, padding)
  std::uint64_t ignored_other_app = 0;
  std::uint64_t ignored_rate = 0;
};

class LanResponder {
 public:
  explicit LanResponder(LanResponderSettings settings);
  Expected<void, std::string> open();
  std::uint16_t port() const { return socket_.port(); }
  // Answers every request waiting; `status` is asked only when an answer goes out.
  void poll(double now_s, const std::function<LanStatus()>& status);
  const LanResponderStats& stats() const { return stats_; }

 private:
  LanResponderSettings settings_;
  net::UdpSocket socket_;
  TokenBucket total_;
  std::unordered_map<std::string, TokenBucket> by_address_;
  double next_sweep_s_ = 0;
  LanResponderStats stats_;
};

}  // namespace hw::services
