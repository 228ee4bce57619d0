#pragma once
// A cluster on this machine for tests: redis-server on a free loopback port and real
// hushwood-server nodes (the build's apps/hushwood-server) pointed at it. Processes are
// killed with the signal a test asks for (SIGKILL: a crash) and stopped when the fixture
// goes. Nothing leaves 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace hw::test {

class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::filesystem::path& log) : log_(log) {
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Process() { kill(SIGTERM); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  void kill(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool running() { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string log() const {
    std::ifstream f(log_);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool wait_for_log(const std::string& needle, double timeout_s) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < until) {
      if (log().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
  std::filesystem::path log_;
};

// A port on 127.0.0.1 nobody holds now (TCP or UDP).
inline int free_port(int type) {
  int s = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool tcp_accepts(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

inline std::filesystem::path build_program(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "apps" / name;
}

inline const char* redis_server_binary() {
  for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
    if (::access(p, X_OK) == 0) return p;
  return nullptr;
}

struct ClusterNode {
  int port = 0, chat_port = 0;
  std::unique_ptr<Process> process;
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
};

class LocalCluster {
 public:
  explicit LocalCluster(std::filesystem::path dir) : dir_(std::move(dir)) { std::filesystem::create_directories(dir_); }
  bool start_redis() {
    if (!redis_port_) redis_port_ = free_port(SOCK_STREAM);
    // In memory only: a restart comes back empty, as a lost Redis would.
    redis_ = std::make_unique<Process>(
        std::vector<std::string>{redis_server_binary(), "--port", std::to_string(redis_port_), "--bind", "127.0.0.1",
                                 "--save", "", "--appendonly", "no", "--protected-mode", "yes"},
        dir_ / "redis.log");
    for (int i = 0; i < 500; ++i) {
      if (tcp_accepts(redis_port_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void kill_redis() { redis_.reset(); }
  bool start_nodes(int count, const std::vector<std::string>& extra = {}) {
    for (int i = 0; i < count; ++i) {
      ClusterNode n;
      n.port = free_port(SOCK_DGRAM);
      do n.chat_port = free_port(SOCK_DGRAM);
      while (n.chat_port == n.port);
      std::vector<std::string> argv{build_program("hushwood-server").string(),
                                    "--bind",
                                    "127.0.0.1",
                                    "--port",
                                    std::to_string(n.port),
                                    "--chat-port",
                                    std::to_string(n.chat_port),
                                    "--redis",
                                    "127.0.0.1:" + std::to_string(redis_port_),
                                    "--node-id",
                                    "node" + std::to_string(nodes_.size()),
                                    "--directory-ttl-s",
                                    "2"};
      argv.insert(argv.end(), extra.begin(), extra.end());
      n.process = std::make_unique<Process>(argv, dir_ / ("node" + std::to_string(nodes_.size()) + ".log"));
      nodes_.push_back(std::move(n));
    }
    for (ClusterNode& n : nodes_)
      if (!n.process->wait_for_log("connected to Redis", 10) || !n.process->wait_for_log("listening on", 10))
        return false;
    return true;
  }
  ClusterNode& node(std::size_t i) { return nodes_.at(i); }
  int redis_port() const { return redis_port_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  int redis_port_ = 0;
  std::unique_ptr<Process> redis_;
  std::vector<ClusterNode> nodes_;
};

}  // namespace hw::test
