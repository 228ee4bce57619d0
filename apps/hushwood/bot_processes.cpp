#include "apps/hushwood/bot_processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace hw::app {

namespace {

// Room names are the service's; a bot is only started for one the panel shows, but the
// name still goes to a command line, so only plain names pass.
bool plain_name(const std::string& s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

constexpr int kMaxBots = 15;

}  // namespace

BotProcesses::~BotProcesses() {
  for (pid_t p : pids_) ::kill(p, SIGTERM);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!pids_.empty() && std::chrono::steady_clock::now() < until) {
    reap();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (pid_t p : pids_) {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
  }
}

void BotProcesses::reap() {
  std::erase_if(pids_, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) == p; });
}

int BotProcesses::running() {
  reap();
  return static_cast<int>(pids_.size());
}

hw::Expected<void, std::string> BotProcesses::start(const std::string& room, const std::string& region) {
  if (!plain_name(room)) return hw::Unexpected("the room name '" + room + "' is not a plain name");
  if (running() >= kMaxBots) return hw::Unexpected("this client already runs " + std::to_string(kMaxBots) + " bots");
  ++started_;
  std::string dir =
      (std::filesystem::path(launch_.data_dir) / "bots" / (std::to_string(::getpid()) + "-" + std::to_string(started_)))
          .string();
  std::vector<std::string> args = {
      launch_.program, "--headless", "--bot",    "--no-embedded-server", "--bot-room", room,
      "--data-dir",    dir,          "--assets", launch_.assets_dir};
  if (!launch_.region_config.empty()) {
    args.push_back("--region-config");
    args.push_back(launch_.region_config);
  }
  if (plain_name(region)) {
    args.push_back("--bot-region");
    args.push_back(region);
  }
  unsigned a = 0, b = 0, c = 0, d = 0;
  char tail = 0;
  if (std::sscanf(launch_.bind_address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) == 4 && a == 127 && b < 256 &&
      c < 256 && d + static_cast<unsigned>(started_) < 255) {
    args.push_back("--bind");
    args.push_back("127." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d + started_));
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The bot's output would mix into this client's; it keeps its own log in its folder.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, launch_.program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return hw::Unexpected("cannot start " + launch_.program + ": " + std::strerror(rc));
  pids_.push_back(pid);
  return {};
}

}  // namespace hw::app
