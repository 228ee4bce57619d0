/*
 * Reads region settings text into a table of server addresses and looks them up by region code.
 * Control runs from load() to parse(), which cuts the text into lines and hands the right side of
 * each to parse_server_address(). The first bad line ends the parse, and each step puts its own
 * context before the error text, so the caller gets the path, the line number and the fault in one
 * string.
 */
#include "net/regions.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

namespace hw::net {
namespace {
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace

Expected<ServerAddress, std::string> parse_server_address(std::string_view text) {
  text = trim(text);
  ServerAddress a;
  // The last colon splits host from port; with no colon the whole text is the host and the default
  // port stays.
  auto colon = text.rfind(':');
  std::string_view host = colon == std::string_view::npos ? text : text.substr(0, colon);
  if (host.empty()) return Unexpected(std::string("address has no host: '") + std::string(text) + "'");
  a.host = std::string(host);
  a.port = kDefaultPort;
  if (colon != std::string_view::npos) {
    std::string_view p = text.substr(colon + 1);
    unsigned v = 0;
    auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), v);
    // from_chars skips no blanks and may stop early, so the end pointer is checked too: "h:50x",
    // "h: 5055", "h:", "h:0" and "h:70000" are all refused.
    if (ec != std::errc() || ptr != p.data() + p.size() || v == 0 || v > 65535)
      return Unexpected(std::string("bad port in address '") + std::string(text) + "'");
    a.port = static_cast<std::uint16_t>(v);
  }
  return a;
}

RegionTable RegionTable::loopback_default() {
  RegionTable t;
  for (const char* r : {"eu", "ru", "us", "asia"}) t.set(r, ServerAddress{"127.0.0.1", kDefaultPort});
  return t;
}

Expected<RegionTable, std::string> RegionTable::parse(std::string_view text) {
  RegionTable t;
  int line_no = 0;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++line_no;
    // The comment is cut before trimming, so "eu = h:1 # note" parses as "eu = h:1" and a line
    // holding only a comment counts as blank.
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos)
      return Unexpected("region settings line " + std::to_string(line_no) + ": expected 'region = host:port'");
    std::string_view region = trim(line.substr(0, eq));
    if (region.empty()) return Unexpected("region settings line " + std::to_string(line_no) + ": empty region code");
    auto addr = parse_server_address(line.substr(eq + 1));
    if (!addr) return Unexpected("region settings line " + std::to_string(line_no) + ": " + addr.error());
    // A region given twice keeps its last address, because set() overwrites.
    t.set(std::string(region), *addr);
  }
  return t;
}

Expected<RegionTable, std::string> RegionTable::load(const std::string& path) {
  // Binary mode leaves "\r\n" as it is; trim() drops the '\r'.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Unexpected("region settings file '" + path + "' cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  auto t = parse(text.str());
  if (!t) return Unexpected(path + ": " + t.error());
  return t;
}

std::optional<ServerAddress> RegionTable::find(std::string_view region) const {
  auto it = map_.find(region);
  if (it == map_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> RegionTable::regions() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : map_) out.push_back(k);
  return out;
}

}  // namespace hw::net
