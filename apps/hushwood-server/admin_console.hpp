#pragma once
// The operator's console: a local socket (a Unix socket of mode 0600, or TCP on loopback)
// that takes one command a connection and answers it in lines. Every connection first
// proves it knows the token of the settings (compared in constant time); a wrong token gets
// one refusal line and nothing else, and is logged.
//
//   request:  "token <TOKEN>\n<COMMAND LINE>\n"      (at most 4 KiB, within 5 s)
//   answer:   "ok ..." or "error ..." first, then any further lines; then the server closes.
//
// Polled from the server's loop without blocking, so a command runs between two ticks and
// touches the room server from its own thread only.
#include <functional>
#include <string>
#include <vector>

#include "base/expected.hpp"

namespace hw::app {

class AdminConsole {
 public:
  using Command = std::function<std::vector<std::string>(const std::string& line)>;

  AdminConsole(std::string token, Command command) : token_(std::move(token)), command_(std::move(command)) {}
  ~AdminConsole();
  AdminConsole(const AdminConsole&) = delete;
  AdminConsole& operator=(const AdminConsole&) = delete;

  // A Unix socket at `path` (a stale one is replaced), readable and writable by its owner alone.
  Expected<void, std::string> listen_unix(const std::string& path);
  // TCP on host:port (port 0: any); the port is read back with tcp_port().
  Expected<void, std::string> listen_tcp(const std::string& host, int port);
  int tcp_port() const { return tcp_port_; }
  void poll(double now_s);
  std::uint64_t refused() const { return refused_; }  // connections with a wrong or missing token

 private:
  struct Connection {
    int fd = -1;
    std::string in;
    double deadline_s = 0;
  };
  void accept_from(int listen_fd, double now_s);
  // True when the connection is done (answered or given up).
  bool serve(Connection& c, double now_s);
  void answer(Connection& c, const std::vector<std::string>& lines);

  std::string token_;
  Command command_;
  std::vector<int> listeners_;
  std::string unix_path_;
  int tcp_port_ = 0;
  std::vector<Connection> connections_;
  std::uint64_t refused_ = 0;
};

// Reads the token: the first line of the file, trimmed. An error when it cannot be read or
// holds fewer than 16 characters (a token that short is guessable).
Expected<std::string, std::string> read_token_file(const std::string& path);

// The client side: sends one command and returns the answer's lines.
Expected<std::vector<std::string>, std::string> admin_request(const std::string& unix_path, const std::string& host,
                                                              int port, const std::string& token,
                                                              const std::string& command, double timeout_s = 10);

}  // namespace hw::app
