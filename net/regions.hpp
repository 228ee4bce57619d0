#pragma once
// Regions map to server addresses through a small settings file, one region a line:
//
//   # region = host:port
//   eu   = 127.0.0.1:5055
//   asia = rooms-asia.example.net:5055
//
// The design's codes are "eu", "ru", "us" and "asia"; the table accepts any code so that an
// operator can add one. Without a file every code maps to the embedded default on loopback.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"

namespace hw::net {

struct ServerAddress {
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

inline constexpr std::uint16_t kDefaultPort = 5055;

// "host:port" or "host" (default port); errors name the fault.
Expected<ServerAddress, std::string> parse_server_address(std::string_view text);

class RegionTable {
 public:
  // Every design code on 127.0.0.1:kDefaultPort.
  static RegionTable loopback_default();
  // Parses the file format above; a bad line is an error naming its line number.
  static Expected<RegionTable, std::string> parse(std::string_view text);
  // Reads and parses a settings file; errors name the file.
  static Expected<RegionTable, std::string> load(const std::string& path);

  void set(std::string region, ServerAddress address) { map_[std::move(region)] = std::move(address); }
  std::optional<ServerAddress> find(std::string_view region) const;
  std::vector<std::string> regions() const;

 private:
  std::map<std::string, ServerAddress, std::less<>> map_;
};

}  // namespace hw::net
