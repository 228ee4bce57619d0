#pragma once
// Helpers for tests that run the real programs: a virtual X display, child processes
// with captured output, pictures read back from PNG files, and free loopback ports.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hw::test {

// A folder of the build's programs (apps/ beside tests/).
std::filesystem::path program_path(const std::string& name);

// A child process; killed (SIGTERM, then SIGKILL) when the object goes.
class Child {
 public:
  // stdout and stderr go to files under `dir` named `name`.out / `name`.err.
  Child(const std::vector<std::string>& argv, const std::filesystem::path& dir, const std::string& name,
        const std::map<std::string, std::string>& env = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits up to timeout_s; the exit code, or nothing when it is still running.
  std::optional<int> wait(double timeout_s);
  // Readiness: waits up to timeout_s until `needle` shows in its standard output (or, with
  // `in_errors`, its standard error); false once it has exited without printing it.
  bool wait_for_output(const std::string& needle, double timeout_s, bool in_errors = false);
  void stop();
  std::string out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_, err_;
  std::optional<int> code_;
};

// A virtual display for the suite; empty display() when Xvfb cannot start (tests skip).
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  const std::string& display() const { return display_; }
  const std::string& why_not() const { return why_not_; }

 private:
  pid_t pid_ = -1;
  std::string display_, why_not_;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top-down rows
  bool load(const std::string& png_path);
  const unsigned char* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  float luma(int x, int y) const;
  // Mean luma (0..255) over a rectangle, top-left origin.
  float mean_luma(int x0, int y0, int x1, int y1) const;
  // Fraction of pixels in the rectangle brighter than `threshold` luma.
  float bright_fraction(int x0, int y0, int x1, int y1, float threshold) const;
  int distinct_colors() const;
};

// A UDP port on 127.0.0.1 that nobody holds now, nor the one after it (the server's chat
// service takes that by default).
int free_udp_port();
std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);
// A region file that sends all four regions to the server on 127.0.0.1:port.
std::string loopback_regions(int port);
// How a LoopbackServer starts.
struct ServerOptions {
  std::vector<std::string> args;  // what the test needs beyond "--port P --bind 127.0.0.1"
  std::string name = "server";    // its output files, `name`.out and `name`.err
  std::filesystem::path program;  // empty: the build's hushwood-server
  int port = 0;                   // 0: a free UDP port
};

// The real room server on 127.0.0.1, started in `dir` (its working folder) and waited for
// until it says it listens (up to 30 s). When it could not start, ready() is false and
// why_not() says why, with what the server printed; it is stopped when the object goes.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::filesystem::path& dir, ServerOptions options = {});
  bool ready() const { return why_not_.empty(); }
  const std::string& why_not() const { return why_not_; }
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // A region file `folder`/`file` that sends all four regions here; its path.
  std::filesystem::path write_regions(const std::filesystem::path& folder,
                                      const std::string& file = "regions.txt") const;

  std::string out() const { return child_ ? child_->out() : std::string(); }
  std::string err() const { return child_ ? child_->err() : std::string(); }
  bool wait_for_output(const std::string& needle, double timeout_s, bool in_errors = false) {
    return child_ && child_->wait_for_output(needle, timeout_s, in_errors);
  }
  std::optional<int> wait(double timeout_s) { return child_ ? child_->wait(timeout_s) : std::nullopt; }
  void stop() {
    if (child_) child_->stop();
  }

 private:
  int port_ = 0;
  std::unique_ptr<Child> child_;
  std::string why_not_;
};

// The real client run by an automation script and quitting when it ends: data folder
// `data_dir`, script `script` (relative to the child's working folder), then `extra` (a window
// size, --no-embedded-server, a region file...).
std::vector<std::string> scripted_client(const std::filesystem::path& data_dir, const std::string& script,
                                         const std::vector<std::string>& extra = {});
// The real client headless and without an embedded server: data folder `dir/data`, the region
// file "regions.txt" of the child's working folder, automation script `script`, then `extra`.
std::vector<std::string> headless_client(const std::filesystem::path& dir, const std::string& data,
                                         const std::string& script, const std::vector<std::string>& extra = {});
// What an automation script printed for the first command line that starts with `command`:
// the text after "> command: ", up to the next result line (so a multi-line label is whole).
std::string script_result(const std::string& out, const std::string& command);
// The result lines of every command line that starts with `command`, in order (each the text
// after "> command: " up to the end of its line).
std::vector<std::string> script_results(const std::string& out, const std::string& command);
// The five-character room name that a script's first "print RoomName" showed; "" without one.
std::string printed_room_name(const std::string& out);

}  // namespace hw::test
