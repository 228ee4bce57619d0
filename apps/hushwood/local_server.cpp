#include "apps/hushwood/local_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "engine/core/log_categories.hpp"
#include "services/embedded_server.hpp"

namespace hw::app {

namespace {

bool is_loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost"; }

}  // namespace

// The answer holds only for the moment, as the socket is closed again before returning. A socket
// or address error also reads as not free. inet_pton takes dotted addresses only, hence the
// mapping of "localhost".
bool udp_port_free(const std::string& host, std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &addr.sin_addr) != 1) {
    ::close(fd);
    return false;
  }
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

LocalServer::LocalServer(Logger& log) : log_(&log) {}
LocalServer::~LocalServer() {
  for (auto& s : servers_) s->stop();
}

void LocalServer::ensure_for(const net::RegionTable& regions, const std::string& bind_address) {
  std::set<std::uint16_t> ports;
  for (const std::string& code : regions.regions())
    if (auto a = regions.find(code); a && is_loopback(a->host)) ports.insert(a->port);
  for (std::uint16_t port : ports) {
    if (!udp_port_free(bind_address == "0.0.0.0" ? "0.0.0.0" : "127.0.0.1", port)) {
      log_->info(logcat::net, "A room server already answers on port " + std::to_string(port) + "; joining it");
      continue;
    }
    services::EmbeddedServerSettings s;
    s.bind_address = bind_address;
    s.port = port;
    // Hosting for the network is hosting for LAN players: they find it by discovery.
    s.lan = bind_address == "0.0.0.0";
    auto server = services::EmbeddedServer::start(s);
    if (!server) {
      // Another client may have taken the port a moment ago; then we join it.
      log_->warning(logcat::net,
                    "Could not start the room server on port " + std::to_string(port) + ": " + server.error());
      continue;
    }
    log_->info(logcat::net, "Room server started inside the client on " + (*server)->address());
    std::fprintf(stderr, "hushwood: hosting rooms on %s\n", (*server)->address().c_str());
    servers_.push_back(std::move(*server));
  }
}

}  // namespace hw::app
