#pragma once
// One logger for every layer: a level, a category and a text, written through an injected
// sink (no process-wide state: each world, client and server owns its own).
//
// Calls read `log.error(logcat::scenes, "No scene named " + name)`: the category comes first
// and is a LogCategory, whose constructor is explicit, so a call with its arguments swapped
// does not compile. Each layer names its categories once (net/log_categories.hpp,
// engine/core/log_categories.hpp) in namespace hw::logcat.
//
// Quiet by default: a default-constructed logger prints warnings and errors to stderr and
// drops the rest. Tests turn capture on and assert exact texts, since many log lines are part
// of the design.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

const char* to_string(LogLevel level);
// Accepts "debug", "info", "warning", "error", "off"; anything else gives `fallback`.
LogLevel parse_log_level(std::string_view text, LogLevel fallback);

// The subsystem a line comes from. The name must outlive the call (the named constants are
// string literals); a line keeps its own copy.
class LogCategory {
 public:
  constexpr explicit LogCategory(std::string_view name) : name_(name) {}
  constexpr std::string_view name() const { return name_; }

 private:
  std::string_view name_;
};

struct LogLine {
  LogLevel level;
  std::string category;
  std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

class Logger {
 public:
  // The quiet default: warnings and errors to stderr.
  Logger();
  // Lines at `min_level` and above go to `sink`; an empty sink prints nothing.
  explicit Logger(LogSink sink, LogLevel min_level = LogLevel::Info);
  // Prints nothing (capture still works): the room client's and server's default.
  static Logger silent() { return Logger(LogSink{}); }

  // True when a line at `level` would reach the sink or the capture.
  bool enabled(LogLevel level) const { return level >= min_level_ && level != LogLevel::Off && (sink_ || capture_); }

  void debug(LogCategory category, std::string_view text) const { write(LogLevel::Debug, category, text); }
  void info(LogCategory category, std::string_view text) const { write(LogLevel::Info, category, text); }
  void warning(LogCategory category, std::string_view text) const { write(LogLevel::Warning, category, text); }
  void error(LogCategory category, std::string_view text) const { write(LogLevel::Error, category, text); }
  void write(LogLevel level, LogCategory category, std::string_view text) const;

  // Replaces the sink; an empty sink restores the quiet default.
  void set_sink(LogSink sink);
  void set_min_level(LogLevel level) { min_level_ = level; }
  LogLevel min_level() const { return min_level_; }

  // Capture keeps every line that passes the level (besides the sink) for tests and tools.
  void set_capture(bool on) { capture_ = on; }
  const std::vector<LogLine>& captured() const { return captured_; }
  void clear_captured() { captured_.clear(); }
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;

 private:
  LogSink sink_;
  LogLevel min_level_ = LogLevel::Info;
  bool capture_ = false;
  // Logging does not change what the logger's owner is, so const code may log.
  mutable std::vector<LogLine> captured_;
};

// Prints "[level] category: text" to stderr for every line it is given (the server's sink).
LogSink stderr_sink();
// Prints to stderr (info lines only when `include_info`) and, when `file_path` is not
// empty, appends every line it prints to that file.
LogSink make_console_sink(bool include_info, const std::string& file_path = {});

}  // namespace hw
