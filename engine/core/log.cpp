#include "engine/core/log.hpp"

#include <cstdio>
#include <memory>

namespace hw::engine {

namespace {
void quiet_sink(const LogLine& line) {
  if (line.level == LogLevel::Info) return;
  std::fprintf(stderr, "[%s] %s: %s\n", to_string(line.level), line.category.c_str(), line.text.c_str());
}
}  // namespace

const char* to_string(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

Log::Log() : sink_(quiet_sink) {}

void Log::info(std::string_view text, std::string_view category) { write(LogLevel::Info, category, text); }
void Log::warning(std::string_view text, std::string_view category) { write(LogLevel::Warning, category, text); }
void Log::error(std::string_view text, std::string_view category) { write(LogLevel::Error, category, text); }

void Log::write(LogLevel level, std::string_view category, std::string_view text) {
  LogLine line{level, std::string(category), std::string(text)};
  // The sink reads the line before the capture moves it away.
  if (sink_) sink_(line);
  if (capture_) captured_.push_back(std::move(line));
}

void Log::set_sink(LogSink sink) { sink_ = sink ? std::move(sink) : LogSink(quiet_sink); }

bool Log::contains(std::string_view text) const { return count(text) > 0; }

int Log::count(std::string_view text) const {
  int n = 0;
  for (const auto& l : captured_)
    if (l.text == text) ++n;
  return n;
}

LogSink make_console_sink(bool include_info, const std::string& file_path) {
  std::shared_ptr<std::FILE> file;
  if (!file_path.empty()) {
    if (std::FILE* f = std::fopen(file_path.c_str(), "a")) file.reset(f, std::fclose);
  }
  return [include_info, file](const LogLine& line) {
    if (line.level == LogLevel::Info && !include_info) return;
    std::fprintf(stderr, "[%s] %s: %s\n", to_string(line.level), line.category.c_str(), line.text.c_str());
    if (file) {
      std::fprintf(file.get(), "[%s] %s: %s\n", to_string(line.level), line.category.c_str(), line.text.c_str());
      std::fflush(file.get());
    }
  };
}

}  // namespace hw::engine
