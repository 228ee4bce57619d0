#include "game/comms/chat_connection.hpp"

#include "net/chat_client.hpp"
#include "net/enet_transport.hpp"

namespace hw::game {

std::unique_ptr<net::ClientTransport> default_chat_transport(const net::ClientSettings& server,
                                                             const std::string& region, std::string& error) {
  net::ServerAddress where;
  if (!server.address.empty()) {
    auto parsed = net::parse_server_address(server.address);
    if (!parsed) {
      error = "room service address " + server.address + ": " + parsed.error();
      return nullptr;
    }
    where = *parsed;
  } else if (auto found = server.regions.find(region)) {
    where = *found;
  } else {
    error = "no server for the chat region " + region;
    return nullptr;
  }
  net::EnetClientSettings es;
  es.host = where.host;
  es.port = static_cast<std::uint16_t>(where.port + net::kChatPortOffset);
  es.bind_address = server.bind_address;
  return net::make_enet_client(es);
}

}  // namespace hw::game
