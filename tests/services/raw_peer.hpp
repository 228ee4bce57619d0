#pragma once
// A peer that speaks raw protocol bytes, for tests that must send what a well-behaved
// RoomClient never would.
#include <memory>
#include <vector>

#include "net/transport.hpp"
#include "net/wire.hpp"

namespace hw::services::testing {

struct RawPeer : net::ClientTransport::Handler {
  explicit RawPeer(std::unique_ptr<net::ClientTransport> transport) : t(std::move(transport)) { t->connect(); }
  std::unique_ptr<net::ClientTransport> t;
  bool connected = false, disconnected = false;
  std::vector<net::ServerMessage> got;
  std::vector<std::size_t> sizes;  // bytes of each message received

  void on_connected() override { connected = true; }
  void on_receive(std::uint8_t, net::ByteView b) override {
    sizes.push_back(b.size());
    if (auto m = net::decode_server(b)) got.push_back(std::move(*m));
  }
  void on_disconnected() override { disconnected = true; }

  void service() {
    t->service(*this);
    t->flush();
  }
  void send(const net::ClientMessage& m, std::uint8_t channel = net::kChannelControl) {
    send_bytes(net::encode(m), channel);
  }
  void send_bytes(const net::Bytes& b, std::uint8_t channel = net::kChannelControl) {
    t->send(channel, b);
    t->flush();
  }

  template <class M>
  const M* last() const {
    for (auto it = got.rbegin(); it != got.rend(); ++it)
      if (auto* m = std::get_if<M>(&*it)) return m;
    return nullptr;
  }
  template <class M>
  int count() const {
    int n = 0;
    for (const auto& m : got) n += std::holds_alternative<M>(m);
    return n;
  }
};

}  // namespace hw::services::testing
