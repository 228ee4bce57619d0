#pragma once
// LAN discovery: a client asks every server on its network "who hosts Hushwood here?" by
// one UDP datagram (broadcast for real, unicast on loopback in tests), and each server that
// hosts answers with where its room service listens and how busy it is.
//
// Design note: discovery answers go to whatever address a datagram claims to come from, so
// the format is built not to amplify. A request is padded to a fixed size and an answer is
// never larger than it; a datagram of any other size, or without the magic and version, or
// for another application, gets no answer at all (no error reply either). The responder
// also rate-limits per address (services/lan_responder.hpp).
//
//   request  (exactly kLanRequestBytes): "HWLQ" u8 version u64 nonce u8 app-id length,
//            app id, zero padding
//   answer   (at most kLanRequestBytes):  "HWLA" u8 version u64 nonce u16 room port
//            u16 rooms u16 players u8 name length, name
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/wire.hpp"

namespace hw::net {

inline constexpr std::uint16_t kLanDiscoveryPort = 5058;
inline constexpr std::size_t kLanRequestBytes = 64;
inline constexpr std::uint8_t kLanVersion = 1;
inline constexpr std::size_t kLanMaxAppId = 32;
inline constexpr std::size_t kLanMaxName = 32;

struct LanRequest {
  std::uint64_t nonce = 0;
  std::string app_id;
};
struct LanAnswer {
  std::uint64_t nonce = 0;
  std::uint16_t room_port = 0;
  std::uint16_t rooms = 0, players = 0;
  std::string name;  // the host's name as its owner set it (printable, at most kLanMaxName)
};

// An app id over kLanMaxAppId or a name over kLanMaxName is cut, never sent longer.
Bytes encode_lan_request(const LanRequest& r);
Bytes encode_lan_answer(const LanAnswer& a);
// Nothing for anything that is not exactly a well-formed datagram of its kind.
std::optional<LanRequest> decode_lan_request(ByteView bytes);
std::optional<LanAnswer> decode_lan_answer(ByteView bytes);

// A non-blocking IPv4 UDP socket: what discovery needs and nothing more.
class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(UdpSocket&& o) noexcept;
  UdpSocket& operator=(UdpSocket&& o) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds to address:port (port 0: any); `broadcast` lets it send to broadcast addresses.
  Expected<void, std::string> open(const std::string& address, std::uint16_t port, bool broadcast = false);
  bool is_open() const { return fd_ >= 0; }
  std::uint16_t port() const;  // the bound port
  bool send_to(const std::string& host, std::uint16_t port, ByteView bytes);
  struct Datagram {
    Bytes bytes;
    std::string host;
    std::uint16_t port = 0;
  };
  // The next datagram waiting, if any; never blocks.
  std::optional<Datagram> receive();

 private:
  int fd_ = -1;
};

// One answer as the browser keeps it.
struct LanServer {
  std::string host;  // where the answer came from
  std::uint16_t room_port = 0;
  std::uint16_t rooms = 0, players = 0;
  std::string name;
  double ping_ms = 0;
  std::string address() const { return host + ":" + std::to_string(room_port); }
};

// The client's side: sends a request, gathers the answers that echo its nonce. Time is
// passed in (seconds of the caller's clock).
class LanBrowser {
 public:
  explicit LanBrowser(std::string app_id) : app_id_(std::move(app_id)) {}
  Expected<void, std::string> open(const std::string& bind_address = "0.0.0.0");
  // Forgets what was found and asks again; destination: the broadcast address by default.
  bool search(double now_s, const std::string& host = "255.255.255.255", std::uint16_t port = kLanDiscoveryPort,
              std::uint64_t nonce = 0);
  // Reads the answers that arrived; true when the list changed.
  bool poll(double now_s);
  const std::vector<LanServer>& servers() const { return servers_; }

 private:
  std::string app_id_;
  UdpSocket socket_;
  std::uint64_t nonce_ = 0;
  double sent_s_ = 0;
  std::vector<LanServer> servers_;
};

}  // namespace hw::net
