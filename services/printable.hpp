#pragma once
// Peer-supplied text as it may go into a log line: control characters, DEL and backslash
// escaped as \xNN, and cut at `max_bytes` (with "..."), so a nickname cannot start a forged
// line or fill the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace hw::services {

inline bool has_control_characters(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

inline std::string printable(std::string_view s, std::size_t max_bytes = 64) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == max_bytes) {
      out += "...";
      break;
    }
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F || c == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace hw::services
