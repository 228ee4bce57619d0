#pragma once
// The bot players this client started from the room panel: each is a `hushwood --headless
// --bot` process of its own, so it meets the room service as any player does (its own
// connection, data folder and seat). They end with this client: asked to leave at once,
// then made to.
#include <sys/types.h>

#include <string>
#include <vector>

#include "base/expected.hpp"

namespace hw::app {

struct BotLaunch {
  std::string program;   // this client's own program
  std::string data_dir;  // bots get folders under <data_dir>/bots
  std::string assets_dir;
  std::string region_config;  // as this client has it; empty for the default
  // This client's source address; on loopback (127.a.b.c) each bot sends from the next
  // one, 127.a.b.(c+n), so the server's per-address limits see separate players.
  std::string bind_address;
};

class BotProcesses {
 public:
  explicit BotProcesses(BotLaunch launch) : launch_(std::move(launch)) {}
  ~BotProcesses();
  BotProcesses(const BotProcesses&) = delete;
  BotProcesses& operator=(const BotProcesses&) = delete;

  // One bot for `room`, playing in `region` (the starting client's).
  hw::Expected<void, std::string> start(const std::string& room, const std::string& region);
  int running();

 private:
  void reap();
  BotLaunch launch_;
  std::vector<pid_t> pids_;
  int started_ = 0;
};

}  // namespace hw::app
