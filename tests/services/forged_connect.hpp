#pragma once
// Hand-made ENet connects from plain UDP sockets bound to chosen 127.x.y.z addresses: the
// forged-source flood (any cookie, never answering) and the half-open handshake (a real
// cookie, then silence), which a well-behaved ENet client never produces.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "net/connect_cookie.hpp"

namespace hw::services::testing {

class UdpSocket {
 public:
  explicit UdpSocket(const std::string& ip) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~UdpSocket() {
    if (fd_ >= 0) ::close(fd_);
  }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  bool ok() const { return fd_ >= 0; }

  void send_to(std::uint16_t port, const void* data, std::size_t n) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::sendto(fd_, data, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // Bytes of every datagram waiting, read without blocking (or waiting up to wait_ms).
  std::size_t drain(int wait_ms = 0, std::vector<std::uint8_t>* last = nullptr) {
    std::size_t total = 0;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, wait_ms) > 0) {
      std::uint8_t buf[2048];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      if (last) last->assign(buf, buf + n);
      wait_ms = 0;
    }
    return total;
  }

 private:
  int fd_ = -1;
};

// An ENet connect command as a client's first datagram, carrying `cookie` in its data.
inline std::vector<std::uint8_t> enet_connect_datagram(std::uint32_t connect_id, std::uint32_t cookie) {
  std::uint16_t header[2] = {
      htons(static_cast<std::uint16_t>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} | int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME})),
      htons(1)};
  ENetProtocolConnect c{};
  c.header.command =
      static_cast<enet_uint8>(int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
  c.header.channelID = 0xFF;
  c.header.reliableSequenceNumber = htons(1);
  c.incomingSessionID = 0xFF;
  c.outgoingSessionID = 0xFF;
  c.mtu = htonl(1392);
  c.windowSize = htonl(32768);
  c.channelCount = htonl(3);
  c.packetThrottleInterval = htonl(5000);
  c.packetThrottleAcceleration = htonl(2);
  c.packetThrottleDeceleration = htonl(2);
  c.connectID = connect_id;
  c.data = htonl(cookie);
  std::vector<std::uint8_t> d(sizeof header + sizeof c);
  std::memcpy(d.data(), header, sizeof header);
  std::memcpy(d.data() + sizeof header, &c, sizeof c);
  return d;
}

// Asks the server for this socket's cookie, as a client does first.
inline std::optional<std::uint32_t> fetch_cookie(UdpSocket& s, std::uint16_t port) {
  std::uint8_t req[net::kCookieRequestBytes];
  net::encode_cookie_request(req);
  for (int attempt = 0; attempt < 20; ++attempt) {
    s.send_to(port, req, sizeof req);
    std::vector<std::uint8_t> reply;
    if (s.drain(50, &reply) > 0)
      if (auto c = net::parse_cookie_reply(reply)) return c;
  }
  return std::nullopt;
}

inline std::string address_in(int a, int i) {
  return "127." + std::to_string(a) + "." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

}  // namespace hw::services::testing
