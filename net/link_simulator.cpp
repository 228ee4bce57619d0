#include "net/link_simulator.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace hw::net {

// ---- model -------------------------------------------------------------------------------------
LinkSimulator::LinkSimulator(LinkConditions c, std::uint64_t seed) : conditions_(c), rng_(seed) {}

void LinkSimulator::push(double now_ms, ByteView d) {
  ++counters_.in;
  std::uniform_real_distribution<double> u(0.0, 1.0);
  if (u(rng_) < conditions_.loss) {
    ++counters_.lost;
    return;
  }
  schedule(now_ms, d, true);
  if (u(rng_) < conditions_.duplicate) {
    ++counters_.duplicated;
    schedule(now_ms, d, true);
  }
}

void LinkSimulator::schedule(double now_ms, ByteView d, bool may_reorder) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // Maps the draw to the range from -jitter to +jitter. With latency 50 and jitter 10, a draw of
  // 0.25 gives -5, so a datagram pushed at 1000 is due at 1045. The max below keeps a jitter
  // larger than the latency from putting the due time before now.
  double jitter = conditions_.jitter_ms > 0 ? (u(rng_) * 2 - 1) * conditions_.jitter_ms : 0;
  double due = now_ms + std::max(0.0, conditions_.latency_ms + jitter);
  if (may_reorder && u(rng_) < conditions_.reorder) {
    ++counters_.reordered;
    // With the same numbers this adds 61 ms, moving 1045 to 1106. last_due_ms_ is left alone,
    // otherwise every later datagram would be held back as well.
    due += conditions_.latency_ms + conditions_.jitter_ms + 1;  // behind what follows
  } else {
    // If the previous datagram is due at 1058 and this one came out at 1046, it is raised to 1058.
    due = std::max(due, last_due_ms_);  // jitter alone keeps order
    last_due_ms_ = due;
  }
  Item item{due, seq_++, Bytes(d.begin(), d.end())};
  // Equal due times are common because of that raising, so seq breaks the tie and keeps them in
  // push order.
  auto pos = std::upper_bound(queue_.begin(), queue_.end(), item, [](const Item& a, const Item& b) {
    return a.due_ms < b.due_ms || (a.due_ms == b.due_ms && a.seq < b.seq);
  });
  queue_.insert(pos, std::move(item));
}

// The queue is sorted, so the due datagrams are exactly its first n items.
void LinkSimulator::pop_due(double now_ms, std::vector<Bytes>& out) {
  std::size_t n = 0;
  while (n < queue_.size() && queue_[n].due_ms <= now_ms) ++n;
  for (std::size_t i = 0; i < n; ++i) out.push_back(std::move(queue_[i].bytes));
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
  // At any time in - lost + duplicated equals out plus the datagrams still queued.
  counters_.out += n;
}

// ---- UDP proxy ---------------------------------------------------------------------------------
namespace {
int udp_socket(std::uint32_t ip_net, std::uint16_t port_host) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ip_net;
  a.sin_port = htons(port_host);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}
}  // namespace

struct UdpLinkProxy::Client {
  sockaddr_in address{};  // the client's, as the listen socket saw it
  int upstream_fd = -1;   // our socket toward the server, one per client
  LinkSimulator up, down;
  Client(LinkConditions u, LinkConditions d, std::uint64_t seed) : up(u, seed), down(d, seed * 7919 + 1) {}
  ~Client() {
    if (upstream_fd >= 0) ::close(upstream_fd);
  }
};

Expected<std::unique_ptr<UdpLinkProxy>, std::string> UdpLinkProxy::start(const std::string& host, std::uint16_t port,
                                                                         LinkConditions up, LinkConditions down,
                                                                         std::uint16_t listen_port,
                                                                         std::uint64_t seed) {
  std::unique_ptr<UdpLinkProxy> p(new UdpLinkProxy());
  in_addr ip{};
  if (::inet_pton(AF_INET, host.c_str(), &ip) != 1)
    return Unexpected("proxy: server host must be an IPv4 address: " + host);
  p->server_ip_ = ip.s_addr;
  p->server_port_ = port;
  p->up_ = up;
  p->down_ = down;
  p->seed_ = seed;
  p->listen_fd_ = udp_socket(htonl(INADDR_LOOPBACK), listen_port);
  if (p->listen_fd_ < 0) return Unexpected("proxy: cannot bind 127.0.0.1:" + std::to_string(listen_port));
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ::getsockname(p->listen_fd_, reinterpret_cast<sockaddr*>(&bound), &len);
  p->listen_port_ = ntohs(bound.sin_port);
  return p;
}

UdpLinkProxy::~UdpLinkProxy() {
  clients_.clear();
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

LinkSimulator::Counters UdpLinkProxy::counters() const {
  LinkSimulator::Counters sum;
  sum.in = sum.lost = cut_lost_;
  for (const auto& c : clients_)
    for (const LinkSimulator* s : {&c->up, &c->down}) {
      sum.in += s->counters().in;
      sum.lost += s->counters().lost;
      sum.duplicated += s->counters().duplicated;
      sum.reordered += s->counters().reordered;
      sum.out += s->counters().out;
    }
  return sum;
}

void UdpLinkProxy::pump(double now_ms) {
  std::uint8_t buf[2048];
  // Client -> proxy.
  for (;;) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = ::recvfrom(listen_fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) break;
    bytes_up_ += static_cast<std::uint64_t>(n);
    if (cut_) {
      ++cut_lost_;
      continue;
    }
    Client* c = nullptr;
    for (auto& cl : clients_)
      if (cl->address.sin_addr.s_addr == from.sin_addr.s_addr && cl->address.sin_port == from.sin_port) c = cl.get();
    if (!c) {
      auto fresh = std::make_unique<Client>(up_, down_, seed_ + clients_.size() * 104729);
      fresh->address = from;
      // From the client's own source address, so the server's per-address limits see the
      // clients behind the proxy as the separate players they are.
      fresh->upstream_fd = udp_socket(from.sin_addr.s_addr, 0);
      if (fresh->upstream_fd < 0) continue;
      c = fresh.get();
      clients_.push_back(std::move(fresh));
    }
    c->up.push(now_ms, ByteView(buf, static_cast<std::size_t>(n)));
  }
  // Server -> proxy, per client.
  for (auto& c : clients_) {
    for (;;) {
      ssize_t n = ::recv(c->upstream_fd, buf, sizeof buf, 0);
      if (n < 0) break;
      bytes_down_ += static_cast<std::uint64_t>(n);
      if (cut_) {
        ++cut_lost_;
        continue;
      }
      c->down.push(now_ms, ByteView(buf, static_cast<std::size_t>(n)));
    }
  }
  // Deliver what is due.
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = server_ip_;
  server.sin_port = htons(server_port_);
  std::vector<Bytes> due;
  for (auto& c : clients_) {
    due.clear();
    c->up.pop_due(now_ms, due);
    for (const Bytes& d : due)
      ::sendto(c->upstream_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    due.clear();
    c->down.pop_due(now_ms, due);
    for (const Bytes& d : due)
      ::sendto(listen_fd_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&c->address), sizeof c->address);
  }
}

}  // namespace hw::net
