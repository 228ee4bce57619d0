#include "apps/hushwood-server/admin_console.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace hw::app {

namespace {

constexpr std::size_t kMaxRequest = 4096;
constexpr std::size_t kMaxConnections = 8;
constexpr double kRequestTimeout_s = 5;

bool same_token(const std::string& given, const std::string& expected) {
  if (expected.empty()) return false;
  // Every byte is compared whatever the first difference, so the time says nothing.
  unsigned diff = given.size() == expected.size() ? 0u : 1u;
  for (std::size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i % expected.size()]);
  return diff == 0;
}

std::string errno_text() { return std::strerror(errno); }

void write_all(int fd, const std::string& s) {
  std::size_t at = 0;
  while (at < s.size()) {
    ssize_t n = ::send(fd, s.data() + at, s.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return;  // the operator's client went away: nothing to tell
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

AdminConsole::~AdminConsole() {
  for (auto& c : connections_) ::close(c.fd);
  for (int fd : listeners_) ::close(fd);
  if (!unix_path_.empty()) ::unlink(unix_path_.c_str());
}

Expected<void, std::string> AdminConsole::listen_unix(const std::string& path) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof addr.sun_path) return Unexpected("admin socket path too long: " + path);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Unexpected("admin socket: " + errno_text());
  // Only a socket is replaced, never another kind of file that happens to have the name.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      ::close(fd);
      return Unexpected("admin socket path " + path + " exists and is not a socket");
    }
    ::unlink(path.c_str());
  }
  // Created 0600 from the start: there is no moment in which others could connect.
  mode_t old = ::umask(077);
  int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (rc != 0 || ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    std::string why = errno_text();
    ::close(fd);
    return Unexpected("admin socket " + path + ": " + why);
  }
  listeners_.push_back(fd);
  unix_path_ = path;
  return {};
}

Expected<void, std::string> AdminConsole::listen_tcp(const std::string& host, int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return Unexpected("not an IPv4 address: " + host);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Unexpected("admin console: " + errno_text());
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    std::string why = errno_text();
    ::close(fd);
    return Unexpected("admin console on " + host + ":" + std::to_string(port) + ": " + why);
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  tcp_port_ = ntohs(addr.sin_port);
  listeners_.push_back(fd);
  return {};
}

void AdminConsole::accept_from(int listen_fd, double now_s) {
  for (;;) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connections_.size() >= kMaxConnections) {
      write_all(fd, "error busy\n");
      ::close(fd);
      continue;
    }
    connections_.push_back({fd, {}, now_s + kRequestTimeout_s});
  }
}

void AdminConsole::answer(Connection& c, const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  write_all(c.fd, out);
}

bool AdminConsole::serve(Connection& c, double now_s) {
  char buf[1024];
  for (;;) {
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.in.append(buf, static_cast<std::size_t>(n));
      if (c.in.size() > kMaxRequest) {
        answer(c, {"error request too long"});
        return true;
      }
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;  // closed or failed
    if (now_s > c.deadline_s) {
      answer(c, {"error timed out"});
      return true;
    }
    // Not all there yet: wait for the rest unless both lines have come.
    if (std::count(c.in.begin(), c.in.end(), '\n') < 2) return false;
    break;
  }
  auto first = c.in.find('\n');
  std::string token_line = c.in.substr(0, first);
  std::string rest = first == std::string::npos ? std::string() : c.in.substr(first + 1);
  std::string command = rest.substr(0, rest.find('\n'));
  if (!token_line.empty() && token_line.back() == '\r') token_line.pop_back();
  if (!command.empty() && command.back() == '\r') command.pop_back();
  if (!token_line.starts_with("token ") || !same_token(token_line.substr(6), token_)) {
    ++refused_;
    answer(c, {"error wrong token"});
    return true;
  }
  answer(c, command_(command));
  return true;
}

void AdminConsole::poll(double now_s) {
  for (int fd : listeners_) accept_from(fd, now_s);
  for (std::size_t i = 0; i < connections_.size();) {
    if (serve(connections_[i], now_s)) {
      ::close(connections_[i].fd);
      connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

Expected<std::string, std::string> read_token_file(const std::string& path) {
  std::ifstream f(path);
  if (!f) return Unexpected("cannot read the admin token file " + path);
  std::string line;
  std::getline(f, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  line.erase(0, line.find_first_not_of(" \t"));
  if (line.size() < 16) return Unexpected("the admin token in " + path + " is shorter than 16 characters");
  return line;
}

Expected<std::vector<std::string>, std::string> admin_request(const std::string& unix_path, const std::string& host,
                                                              int port, const std::string& token,
                                                              const std::string& command, double timeout_s) {
  int fd = -1;
  if (!unix_path.empty()) {
    sockaddr_un addr{};
    if (unix_path.size() >= sizeof addr.sun_path) return Unexpected("admin socket path too long");
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, unix_path.c_str(), unix_path.size());
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      std::string why = errno_text();
      if (fd >= 0) ::close(fd);
      return Unexpected("cannot reach the admin socket " + unix_path + ": " + why);
    }
  } else {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return Unexpected("not an IPv4 address: " + host);
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      std::string why = errno_text();
      if (fd >= 0) ::close(fd);
      return Unexpected("cannot reach the admin console at " + host + ":" + std::to_string(port) + ": " + why);
    }
  }
  write_all(fd, "token " + token + "\n" + command + "\n");
  std::string in;
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    in.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (in.empty()) return Unexpected("no answer from the admin console");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < in.size();) {
    auto nl = in.find('\n', at);
    lines.push_back(in.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return lines;
}

}  // namespace hw::app
