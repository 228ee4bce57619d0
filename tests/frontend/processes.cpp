#include "processes.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace hw::test {

// Goes up two levels from the running test binary, so /b/tests/t leads to /b/apps/name whatever
// the current directory is.
std::filesystem::path program_path(const std::string& name) {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return self.parent_path().parent_path() / "apps" / name;
}

std::vector<std::string> scripted_client(const std::filesystem::path& data_dir, const std::string& script,
                                         const std::vector<std::string>& extra) {
  std::vector<std::string> argv{
      program_path("hushwood").string(), "--data-dir", data_dir.string(), "--script", script, "--quit-after-script"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

std::vector<std::string> headless_client(const std::filesystem::path& dir, const std::string& data,
                                         const std::string& script, const std::vector<std::string>& extra) {
  std::vector<std::string> argv{program_path("hushwood").string(),
                                "--headless",
                                "--no-embedded-server",
                                "--data-dir",
                                (dir / data).string(),
                                "--region-config",
                                "regions.txt",
                                "--script",
                                script};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The first argument must be a path, since execv does not search PATH. Output files are opened
// before chdir, so a relative dir still resolves against the parent's directory. They are
// truncated, so children sharing a folder need different names. If the program cannot be run, the
// child exits with 127, which wait() reports like any other code.
Child::Child(const std::vector<std::string>& argv, const std::filesystem::path& dir, const std::string& name,
             const std::map<std::string, std::string>& env)
    : out_(dir / (name + ".out")), err_(dir / (name + ".err")) {
  pid_ = ::fork();
  if (pid_ == 0) {
    int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::chdir(dir.c_str());
    for (auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
}

Child::~Child() { stop(); }

// Checks at least once, even with a zero timeout, then every 20 ms. The code is remembered because
// a process can be reaped only once; later calls return it at once. An empty result means the
// child is still running or was never forked.
std::optional<int> Child::wait(double timeout_s) {
  if (code_ || pid_ <= 0) return code_;
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  do {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Death by a signal is reported the way shells do: SIGKILL, number 9, gives 137.
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return code_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < until);
  return std::nullopt;
}

bool Child::wait_for_output(const std::string& needle, double timeout_s, bool in_errors) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    if ((in_errors ? err() : out()).find(needle) != std::string::npos) return true;
    // One more look after an exit: the line may have been its last words.
    if (code_ || wait(0)) return (in_errors ? err() : out()).find(needle) != std::string::npos;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A child already reaped is left alone, as its pid may belong to another process by now. Otherwise
// it gets five seconds to end on SIGTERM before SIGKILL.
void Child::stop() {
  if (pid_ <= 0 || code_) return;
  ::kill(pid_, SIGTERM);
  if (!wait(5)) {
    ::kill(pid_, SIGKILL);
    wait(5);
  }
}

std::string Child::out() const { return read_file(out_); }
std::string Child::err() const { return read_file(err_); }

VirtualDisplay::VirtualDisplay() {
  const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
  std::string xvfb;
  for (const char* c : candidates)
    if (::access(c, X_OK) == 0) xvfb = c;
  if (xvfb.empty()) {
    why_not_ = "Xvfb is not installed (tools/install-deps adds it)";
    return;
  }
  // Xvfb picks a free display number itself (its lock is atomic, so suites and build folders
  // that start displays at the same time never share one) and writes it to the pipe once it
  // accepts connections: that line is the readiness signal.
  int fds[2];
  if (::pipe(fds) != 0) {
    why_not_ = "no pipe for Xvfb's display number";
    return;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    ::execl(xvfb.c_str(), xvfb.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24", "-nolisten", "tcp",
            nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string number;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    if (::read(fds[0], &c, 1) != 1) break;  // Xvfb exited without a display
    if (c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    why_not_ = "Xvfb did not report a display";
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool Picture::load(const std::string& png_path) {
  int n = 0;
  // The final 4 forces RGBA whatever the file holds, so each pixel takes four bytes; n receives
  // the file's own channel count and is not used.
  unsigned char* px = stbi_load(png_path.c_str(), &width, &height, &n, 4);
  if (!px) return false;
  rgba.assign(px, px + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(px);
  return true;
}

float Picture::luma(int x, int y) const {
  const unsigned char* p = at(x, y);
  // The weights add up to 1, so the result stays within 0 to 255.
  return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

float Picture::mean_luma(int x0, int y0, int x1, int y1) const {
  double sum = 0;
  long n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x, ++n) sum += luma(x, y);
  return n ? static_cast<float>(sum / n) : 0.0f;
}

// The rectangle excludes x1 and y1 and is clipped to the picture; if nothing is left the result is
// 0. A pixel equal to the threshold does not count as bright.
float Picture::bright_fraction(int x0, int y0, int x1, int y1, float threshold) const {
  long bright = 0, n = 0;
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x, ++n) bright += luma(x, y) > threshold;
  return n ? static_cast<float>(bright) / static_cast<float>(n) : 0.0f;
}

int Picture::distinct_colors() const {
  std::set<unsigned> colors;
  // Looks at every seventh pixel and ignores alpha, so the result is a lower bound on the
  // picture's real number of colours.
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 7)
    colors.insert(static_cast<unsigned>(rgba[i]) << 16 | static_cast<unsigned>(rgba[i + 1]) << 8 | rgba[i + 2]);
  return static_cast<int>(colors.size());
}

namespace {

// Binds a UDP socket on 127.0.0.1:port (0: any); the socket, or -1.
int bound_udp(int port) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int free_udp_port() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    int fd = bound_udp(0);
    if (fd < 0) continue;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    // The server's chat service takes the next port by default, and the server will not
    // start when that one is held: a test would fail for no fault of what it tests.
    const int next = port < 65535 ? bound_udp(port + 1) : -1;
    ::close(fd);
    if (next >= 0) ::close(next);
    if (next >= 0 && port != 5055) return port;
  }
  return 0;
}

void write_file(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

std::string loopback_regions(int port) {
  const std::string at = "127.0.0.1:" + std::to_string(port) + "\n";
  return "eu = " + at + "ru = " + at + "us = " + at + "asia = " + at;
}

LoopbackServer::LoopbackServer(const std::filesystem::path& dir, ServerOptions options)
    : port_(options.port ? options.port : free_udp_port()) {
  if (port_ == 0) {
    why_not_ = "no free UDP port on 127.0.0.1 for the server";
    return;
  }
  const std::filesystem::path program = options.program.empty() ? program_path("hushwood-server") : options.program;
  std::vector<std::string> argv{program.string(), "--port", std::to_string(port_), "--bind", "127.0.0.1"};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  child_ = std::make_unique<Child>(argv, dir, options.name);
  const std::string line = "listening on " + address();
  if (child_->wait_for_output(line, 30, true)) return;
  const std::optional<int> code = child_->wait(0);
  why_not_ = program.string() + " did not say \"" + line + "\" " +
             (code ? "and exited with code " + std::to_string(*code) : std::string("within 30 s")) + "; its errors:\n" +
             child_->err();
}

std::filesystem::path LoopbackServer::write_regions(const std::filesystem::path& folder,
                                                    const std::string& file) const {
  write_file(folder / file, loopback_regions(port_));
  return folder / file;
}

std::string script_result(const std::string& out, const std::string& command) {
  std::size_t at = out.find("> " + command + ":");
  if (at == std::string::npos) return "<no result for " + command + ">";
  std::size_t from = at + command.size() + 4;
  return out.substr(from, out.find("\n> ", from) - from);
}

std::vector<std::string> script_results(const std::string& out, const std::string& command) {
  std::vector<std::string> found;
  const std::string prefix = "> " + command + ": ";
  for (std::size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
    const std::size_t from = at + prefix.size();
    found.push_back(out.substr(from, out.find('\n', from) - from));
  }
  return found;
}

std::string printed_room_name(const std::string& out) {
  const std::size_t at = out.find("> print RoomName: ");
  const std::size_t text = at == std::string::npos ? at : out.find("text=\"", at);
  return text == std::string::npos ? std::string() : out.substr(text + 6, 5);
}

}  // namespace hw::test
