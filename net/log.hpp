#pragma once
// net/ and services/ cannot use the engine's log, so they write through this small hook:
// an injected sink per client or server (no process-wide state), quiet unless told.
#include <functional>
#include <string>
#include <string_view>

namespace hw::net {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

const char* to_string(LogLevel level);
// Accepts "debug", "info", "warning", "error", "off"; anything else gives `fallback`.
LogLevel parse_log_level(std::string_view text, LogLevel fallback);

struct LogLine {
  LogLevel level;
  std::string_view category;  // "room-server", "room-client", "enet" ...
  std::string_view text;
};

using LogSink = std::function<void(const LogLine&)>;

class Logger {
 public:
  Logger() = default;  // no sink: silent
  Logger(LogSink sink, LogLevel min_level = LogLevel::Info) : sink_(std::move(sink)), min_level_(min_level) {}

  bool enabled(LogLevel level) const { return sink_ && level >= min_level_; }
  void write(LogLevel level, std::string_view category, std::string_view text) const {
    if (enabled(level)) sink_(LogLine{level, category, text});
  }
  void debug(std::string_view cat, std::string_view text) const { write(LogLevel::Debug, cat, text); }
  void info(std::string_view cat, std::string_view text) const { write(LogLevel::Info, cat, text); }
  void warning(std::string_view cat, std::string_view text) const { write(LogLevel::Warning, cat, text); }
  void error(std::string_view cat, std::string_view text) const { write(LogLevel::Error, cat, text); }

  void set_min_level(LogLevel level) { min_level_ = level; }

 private:
  LogSink sink_;
  LogLevel min_level_ = LogLevel::Info;
};

// A sink that prints "[level] category: text" to stderr (the server's default).
LogSink stderr_sink();

}  // namespace hw::net
