#include "net/log.hpp"

#include <cstdio>

#include "net/value.hpp"

namespace hw::net {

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
  // The match is exact and case-sensitive: "Info" or " info" gives the fallback.
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off})
    if (text == to_string(l)) return l;
  return fallback;
}

LogSink stderr_sink() {
  return [](const LogLine& line) {
    std::fprintf(stderr, "[%s] %.*s: %.*s\n", to_string(line.level), static_cast<int>(line.category.size()),
                 line.category.data(), static_cast<int>(line.text.size()), line.text.data());
  };
}

const char* to_string(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vec3: return "vector";
    case ValueKind::Quat: return "quaternion";
  }
  return "?";
}

}  // namespace hw::net
