#pragma once
// A bad line on demand: latency, jitter, loss, duplicates and reordering applied to
// datagrams, on passed-in time.
//
// LinkSimulator is the model: one direction of a line, datagrams in, datagrams out when
// due. Jitter alone keeps the order (a datagram never overtakes an earlier one), as on a
// queueing line; `reorder` is the chance that a datagram is held back by an extra
// latency + jitter and so arrives after later ones.
//
// UdpLinkProxy puts two such directions between a client and a UDP server (ENet) on this
// machine: clients connect to the proxy's port instead of the server's, and each client
// address gets its own upstream socket bound to that client's IP address, so the server
// sees distinct peers (and distinct addresses for clients bound to distinct 127.x.y.z). ENet's own
// reliability then has to cope with the line, exactly as over the internet.
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/expected.hpp"
#include "net/wire.hpp"

namespace hw::net {

struct LinkConditions {
  double latency_ms = 0;  // one way
  double jitter_ms = 0;   // uniform +- around the latency
  double loss = 0;        // 0..1
  double duplicate = 0;   // 0..1, chance of a second copy
  double reorder = 0;     // 0..1, chance of being held back behind later datagrams
};

class LinkSimulator {
 public:
  explicit LinkSimulator(LinkConditions conditions = {}, std::uint64_t seed = 1);
  void set_conditions(const LinkConditions& c) { conditions_ = c; }

  void push(double now_ms, ByteView datagram);
  // Moves every datagram due at now_ms to `out` (appended), in delivery order.
  void pop_due(double now_ms, std::vector<Bytes>& out);
  std::size_t in_flight() const { return queue_.size(); }

  struct Counters {
    std::uint64_t in = 0, lost = 0, duplicated = 0, reordered = 0, out = 0;
  };
  const Counters& counters() const { return counters_; }

 private:
  struct Item {
    double due_ms;
    std::uint64_t seq;
    Bytes bytes;
  };
  void schedule(double now_ms, ByteView datagram, bool may_reorder);

  LinkConditions conditions_;
  std::mt19937_64 rng_;
  std::vector<Item> queue_;  // kept sorted by (due, seq)
  double last_due_ms_ = 0;
  std::uint64_t seq_ = 0;
  Counters counters_;
};

class UdpLinkProxy {
 public:
  // Listens on 127.0.0.1:listen_port (0: any free port) and forwards to server_host:server_port.
  static Expected<std::unique_ptr<UdpLinkProxy>, std::string> start(const std::string& server_host,
                                                                    std::uint16_t server_port, LinkConditions up,
                                                                    LinkConditions down, std::uint16_t listen_port = 0,
                                                                    std::uint64_t seed = 1);
  ~UdpLinkProxy();
  std::uint16_t port() const { return listen_port_; }
  // Reads what arrived on every socket and sends what is due. Call often (every few ms of
  // the clock that `now_ms` follows).
  void pump(double now_ms);
  // Both directions of every client, summed.
  LinkSimulator::Counters counters() const;
  // Datagram payload bytes that arrived from the clients (up) and from the server (down).
  std::uint64_t bytes_up() const { return bytes_up_; }
  std::uint64_t bytes_down() const { return bytes_down_; }
  // A cut line: while on, every datagram either way is lost (and counted so).
  void set_cut(bool cut) { cut_ = cut; }

 private:
  UdpLinkProxy() = default;
  struct Client;
  int listen_fd_ = -1;
  std::uint16_t listen_port_ = 0;
  std::uint32_t server_ip_ = 0;  // network order
  std::uint16_t server_port_ = 0;
  LinkConditions up_, down_;
  std::uint64_t seed_ = 1;
  bool cut_ = false;
  std::uint64_t cut_lost_ = 0;
  std::uint64_t bytes_up_ = 0, bytes_down_ = 0;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace hw::net
