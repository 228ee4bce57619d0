#pragma once
// The admin console's commands (docs/operations.md lists them) on a live room server.
#include <functional>
#include <string>
#include <vector>

#include "services/room_server.hpp"

namespace hw::app {

struct AdminContext {
  services::RoomServer& server;
  // Reads the settings again and applies their limits; an error text, or empty.
  std::function<std::string()> reload;
  // Tells every player, then stops after `in_s` seconds.
  std::function<void(double in_s, const std::string& reason)> shutdown;
};

// One command line; the first answer line starts "ok" or "error".
std::vector<std::string> run_admin_command(const std::string& line, AdminContext& ctx);

// The command line split into words; "double quotes" keep spaces in one word.
std::vector<std::string> split_command(const std::string& line);

}  // namespace hw::app
