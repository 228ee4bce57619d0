#pragma once
// How the lobby reaches the room service. By default the client connects with the
// settings (their address, else the fixed region's server); a world may route the
// connection differently, e.g. over an in-process transport in tests, without the lobby
// knowing.
#include <functional>

#include "net/room_client.hpp"

namespace hw::game {

struct LobbyConnection {
  std::function<bool(net::RoomClient&, const net::ClientSettings&)> connect;
};

}  // namespace hw::game
