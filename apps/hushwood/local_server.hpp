#pragma once
// The room server inside the client, for solo and LAN play: started on each loopback
// address of the region table whose port nothing holds at launch. "Holds" is tested by
// binding the UDP port: a room server (embedded in another client or standalone) owns it
// while it runs, so a second client on the machine joins the first one's server.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "net/regions.hpp"

namespace hw::services {
class EmbeddedServer;
}

namespace hw::app {

// True when a UDP socket could bind host:port right now (so no server listens there).
bool udp_port_free(const std::string& host, std::uint16_t port);

class LocalServer {
 public:
  explicit LocalServer(Logger& log);
  ~LocalServer();

  // Starts a server for every loopback entry of `regions` whose port is free.
  void ensure_for(const net::RegionTable& regions, const std::string& bind_address);
  bool hosting() const { return !servers_.empty(); }

 private:
  Logger* log_;
  std::vector<std::unique_ptr<services::EmbeddedServer>> servers_;
};

}  // namespace hw::app
