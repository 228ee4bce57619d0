#pragma once
// Logging by level and category through an injected sink. Quiet by default: the default
// sink drops info lines and prints warnings and errors to stderr. Tests install a
// capturing sink and assert exact texts, since many log lines are part of the design.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hw::engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string category;
  std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

class Log {
 public:
  Log();

  void info(std::string_view text, std::string_view category = "game");
  void warning(std::string_view text, std::string_view category = "game");
  void error(std::string_view text, std::string_view category = "game");
  void write(LogLevel level, std::string_view category, std::string_view text);

  // Replaces the sink; an empty sink restores the quiet default.
  void set_sink(LogSink sink);

  // Capture keeps every line in memory (besides the sink) for tests and tools.
  void set_capture(bool on) { capture_ = on; }
  const std::vector<LogLine>& captured() const { return captured_; }
  void clear_captured() { captured_.clear(); }
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;

 private:
  LogSink sink_;
  bool capture_ = false;
  std::vector<LogLine> captured_;
};

// A sink printing every level to stderr and, when path is not empty, appending to a file.
LogSink make_console_sink(bool include_info, const std::string& file_path = {});

const char* to_string(LogLevel level);

}  // namespace hw::engine
