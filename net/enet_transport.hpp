#pragma once
// ENet implementations of the transports: channel 0 reliable ordered, channel 1 unreliable
// sequenced, channel 2 unreliable (voice). ENet's own limits are set from the settings
// below, never left at its 32 MB defaults.
#include <cstddef>
#include <memory>
#include <string>

#include "base/expected.hpp"
#include "net/transport.hpp"

namespace hw::net {

struct EnetServerSettings {
  std::string bind_address = "0.0.0.0";
  std::uint16_t port = 5055;                   // 0: any free port (read it back with port())
  std::size_t max_peers = 4096;                // ENet peer slots
  std::size_t max_peers_per_address = 64;      // ENet's duplicatePeers
  std::size_t max_packet_bytes = 4096;         // larger packets are refused by ENet before assembly
  std::size_t max_waiting_bytes = 256 * 1024;  // per peer, packets received but not yet read
};

struct EnetClientSettings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 5055;
  std::size_t max_packet_bytes = 64 * 1024;
  std::size_t max_waiting_bytes = 1024 * 1024;
  int connect_timeout_ms = 5000;
};

Expected<std::unique_ptr<ServerTransport>, std::string> make_enet_server(const EnetServerSettings& settings);
std::unique_ptr<ClientTransport> make_enet_client(const EnetClientSettings& settings);

}  // namespace hw::net
