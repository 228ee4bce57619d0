#include "base/log.hpp"

#include <cstdio>
#include <memory>

namespace hw {

namespace {

void print(std::FILE* out, const LogLine& line) {
  std::fprintf(out, "[%s] %s: %s\n", to_string(line.level), line.category.c_str(), line.text.c_str());
}

void quiet_sink(const LogLine& line) {
  if (line.level >= LogLevel::Warning) print(stderr, line);
}

}  // namespace

const char* to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

LogLevel parse_log_level(std::string_view text, LogLevel fallback) {
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off})
    if (text == to_string(l)) return l;
  return fallback;
}

Logger::Logger() : sink_(quiet_sink) {}

Logger::Logger(LogSink sink, LogLevel min_level) : sink_(std::move(sink)), min_level_(min_level) {}

void Logger::write(LogLevel level, LogCategory category, std::string_view text) const {
  if (!enabled(level)) return;
  LogLine line{level, std::string(category.name()), std::string(text)};
  if (sink_) sink_(line);
  if (capture_) captured_.push_back(std::move(line));
}

void Logger::set_sink(LogSink sink) { sink_ = sink ? std::move(sink) : LogSink(quiet_sink); }

bool Logger::contains(std::string_view text) const { return count(text) > 0; }

int Logger::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : captured_)
    if (l.text == text) ++n;
  return n;
}

LogSink stderr_sink() {
  return [](const LogLine& line) { print(stderr, line); };
}

LogSink make_console_sink(bool include_info, const std::string& file_path) {
  std::shared_ptr<std::FILE> file;
  if (!file_path.empty()) {
    if (std::FILE* f = std::fopen(file_path.c_str(), "a")) file.reset(f, std::fclose);
  }
  return [include_info, file](const LogLine& line) {
    if (line.level < LogLevel::Warning && !include_info) return;
    print(stderr, line);
    if (file) {
      print(file.get(), line);
      std::fflush(file.get());
    }
  };
}

}  // namespace hw
