#pragma once
// How the global chat reaches the chat service. By default it opens an ENet link to the
// chat port next to the room service the settings name (their address, else the chat
// region's server); a world may route it differently, e.g. to a test's server, without the
// chat knowing.
#include <functional>
#include <memory>

#include "net/room_client.hpp"
#include "net/transport.hpp"

namespace hw::game {

struct ChatConnection {
  std::function<std::unique_ptr<net::ClientTransport>(const net::ClientSettings& server, const std::string& region)>
      transport;
};

// The default route: room address (or the region's) with the port plus net::kChatPortOffset.
// Null, with `error` set, when the address does not parse.
std::unique_ptr<net::ClientTransport> default_chat_transport(const net::ClientSettings& server,
                                                             const std::string& region, std::string& error);

}  // namespace hw::game
