#pragma once
// ENet implementations of the transports: channel 0 reliable ordered, channel 1 unreliable
// sequenced, channel 2 unreliable (voice). ENet's own limits are set from the settings
// below, never left at its 32 MB defaults.
//
// Handshake. Before ENet's connect the client fetches a stateless cookie
// (net/connect_cookie.hpp) and sends it in the connect's data; the server's intercept hook
// turns away, before a slot is given, a connect without a valid cookie or one that finds
// `max_handshakes` handshakes already in progress, and resets a handshake that has not
// finished within `handshake_timeout_ms` while the table is half full (four times that
// otherwise, so a lossy line's slow handshake is not cut off when nothing presses). So forged sources cannot fill the
// slots, and the slots beyond the handshake reserve stay for peers that finished theirs.
//
// Session. Once connected, ENet's connect-phase timeouts no longer apply: a link is lost
// only when nothing at all has been acknowledged for `link_timeout_ms`, and one datagram's
// retransmission interval stops doubling at `max_retransmit_ms`. (ENet's defaults end a link
// when one reliable command is lost five or six times in a row, which a line with 10 % loss
// in each direction does every few minutes.)
//
// Resends. A reliable command is first resent no sooner than `min_retransmit_ms` after it
// left, however short the measured round trip: on a LAN ENet's estimate is a millisecond or
// two, and a peer a few milliseconds late to service would otherwise have its whole window
// sent again.
//
// Server queues. Reliable messages beyond what a peer's window can carry wait in the
// transport's own per-peer backlog and go to ENet as acknowledgements make room; ENet's
// queue for the peer stays about one window long, since ENet walks all of it on every send
// pass while the window is full. queued_bytes() counts both.
#include <cstddef>
#include <memory>
#include <string>

#include "base/expected.hpp"
#include "net/regions.hpp"  // kDefaultPort
#include "net/transport.hpp"

namespace hw::net {

struct EnetSessionTimeouts {
  int link_timeout_ms = 15000;   // nothing acknowledged for this long: the link is lost
  int max_retransmit_ms = 1500;  // retransmission interval cap (at least twice the line's RTO)
  int min_retransmit_ms = 50;    // first retransmission not sooner than this (0: ENet's estimate alone)
};

struct EnetServerSettings {
  std::string bind_address = "0.0.0.0";
  std::uint16_t port = kDefaultPort;           // 0: any free port (read it back with port())
  std::size_t max_peers = 4000;                // connected peers; the room server's own cap
  std::size_t max_handshakes = 64;             // handshakes in progress at once (slots on top of max_peers)
  int handshake_timeout_ms = 2500;             // a handshake not finished by then is reset
  std::size_t max_peers_per_address = 64;      // ENet's duplicatePeers
  std::size_t max_packet_bytes = 4096;         // larger packets are refused by ENet before assembly
  std::size_t max_waiting_bytes = 256 * 1024;  // per peer, packets received but not yet read
  // The largest reliable window a peer's slow start reaches: bytes sent and not yet
  // acknowledged. ENet's own ceiling, 64 KB, caps one peer's reliable stream at 64 KB a round
  // trip (640 KB/s at 100 ms; on a LAN, a burst of a few thousand calls waits on the round
  // trips). Only a peer that has taken about half of it gets it; keep it well under the room
  // server's per-peer queue cap.
  std::size_t max_window_bytes = 128 * 1024;
  // The socket's receive buffer (the kernel caps it at net.core.rmem_max). ENet's 256 KB
  // holds a few hundred datagrams: a server busy for a few milliseconds with thousands of
  // peers' traffic would drop acknowledgements, and every lost one stalls a window until a
  // resend.
  std::size_t socket_receive_bytes = 4 * 1024 * 1024;
  EnetSessionTimeouts session;
};

struct EnetClientSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = kDefaultPort;
  std::string bind_address;  // local IPv4 address to send from; empty: any
  std::size_t max_packet_bytes = 64 * 1024;
  std::size_t max_waiting_bytes = 1024 * 1024;
  int connect_timeout_ms = 5000;  // cookie and handshake together
  bool fetch_cookie = true;       // false only toward a bare ENet host (benchmark baselines)
  EnetSessionTimeouts session;
};

Expected<std::unique_ptr<ServerTransport>, std::string> make_enet_server(const EnetServerSettings& settings);
std::unique_ptr<ClientTransport> make_enet_client(const EnetClientSettings& settings);

}  // namespace hw::net
