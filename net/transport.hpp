#pragma once
// What the room server and the room client need of a transport: connection events and
// whole messages on numbered channels (wire.hpp: 0 reliable ordered, 1 unreliable
// sequenced, 2 voice). ENet (enet_transport.hpp) and an in-process hub
// (inproc_transport.hpp) implement it, so the same server and client code runs with and
// without sockets.
//
// Contract: service() delivers, on the calling thread, every event that has arrived; the
// byte views handed to a handler are valid only during that call. Sends are queued and go
// out at the next service() or flush(). Nothing here is thread-safe unless an
// implementation says so; one thread owns one endpoint.
#include <cstdint>
#include <span>
#include <string>

#include "net/wire.hpp"

namespace hw::net {

using PeerId = std::uint32_t;  // never 0; never reused by one server transport

struct TransportStats {
  std::uint64_t bytes_sent = 0;  // datagram payload bytes, transport headers included
  std::uint64_t bytes_received = 0;
  std::uint64_t packets_sent = 0;
  std::uint64_t packets_received = 0;
  // Server side: connection attempts turned away before they got a slot (no valid cookie,
  // handshake table full) and handshakes reset for taking too long.
  std::uint64_t refused_connects = 0;
  std::uint64_t handshake_resets = 0;
};

class ServerTransport {
 public:
  struct Handler {
    virtual ~Handler() = default;
    // `address` is the peer's IP address without the port ("127.0.0.1"); used for
    // per-address limits and logs.
    virtual void on_connect(PeerId peer, const std::string& address) = 0;
    virtual void on_receive(PeerId peer, std::uint8_t channel, ByteView bytes) = 0;
    // Also sent after the server's own disconnect() has completed. `goodbye`: the peer
    // closed the link itself (ClientTransport::disconnect), rather than the link failing.
    virtual void on_disconnect(PeerId peer, bool goodbye) = 0;
  };

  virtual ~ServerTransport() = default;
  // Delivers pending events; waits up to `wait_ms` for the first one when none is pending.
  virtual void service(Handler& handler, int wait_ms) = 0;
  // Waits up to `wait_ms` until input arrives, delivering nothing: a loop that measures its
  // own work waits here and then services without waiting. Transports without a socket
  // return at once.
  virtual void wait_for_input(int wait_ms) { (void)wait_ms; }
  // A descriptor that turns readable when input arrives, for a loop that waits on other
  // sockets too (cluster mode's Redis links); -1 when there is none (in-process).
  virtual int input_fd() const { return -1; }
  // False when the message was not queued (unknown peer, over the transport's size cap).
  virtual bool send(PeerId peer, std::uint8_t channel, ByteView bytes) = 0;
  // One message to many peers; implementations share one buffer among them. Returns how
  // many of the peers it was queued for.
  virtual std::size_t send_many(std::span<const PeerId> peers, std::uint8_t channel, ByteView bytes) = 0;
  // Bytes queued for the peer that it has not yet taken (sent and unacknowledged, or not
  // sent yet). What a peer that never reads makes the server hold.
  virtual std::size_t queued_bytes(PeerId peer) const = 0;
  // Flushes what was queued for the peer, then closes. Later events of the peer are dropped
  // except the final on_disconnect.
  virtual void disconnect(PeerId peer) = 0;
  // Closes at once, throwing away what is still queued for the peer (it was not taking it),
  // so a slow peer costs no more sends. `last_words` goes out first where the transport can
  // (in-process yes; ENet sends only its own disconnect).
  virtual void abort(PeerId peer, ByteView last_words) = 0;
  virtual void flush() = 0;
  virtual std::uint16_t port() const = 0;  // 0 when not bound to a socket
  virtual TransportStats stats() const = 0;
};

enum class LinkState { Disconnected, Connecting, Connected };

class ClientTransport {
 public:
  struct Handler {
    virtual ~Handler() = default;
    virtual void on_connected() = 0;
    virtual void on_receive(std::uint8_t channel, ByteView bytes) = 0;
    virtual void on_disconnected() = 0;  // also when a connect attempt fails
  };

  virtual ~ClientTransport() = default;
  virtual bool connect() = 0;  // false if it cannot even start (bad address, no socket)
  virtual void service(Handler& handler) = 0;
  virtual void send(std::uint8_t channel, ByteView bytes) = 0;
  virtual void disconnect() = 0;
  virtual void flush() = 0;
  virtual LinkState state() const = 0;
  virtual int rtt_ms() const = 0;
  virtual TransportStats stats() const = 0;
};

}  // namespace hw::net
