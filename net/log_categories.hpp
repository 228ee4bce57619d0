#pragma once
// The log categories of the network layer, the room server and the server program.
#include "base/log.hpp"

namespace hw::logcat {

inline constexpr LogCategory room_client{"room-client"};
inline constexpr LogCategory room_server{"room-server"};
inline constexpr LogCategory server_app{"hushwood-server"};
inline constexpr LogCategory chat_client{"chat-client"};
inline constexpr LogCategory chat_server{"chat-server"};

}  // namespace hw::logcat
