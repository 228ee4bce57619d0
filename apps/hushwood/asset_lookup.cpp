#include "apps/hushwood/asset_lookup.hpp"

#include <filesystem>
#include <system_error>

namespace hw::app {

namespace fs = std::filesystem;

std::vector<std::string> asset_search_order(const AssetCandidates& c) {
  if (!c.given.empty()) return {c.given};
  std::vector<std::string> out;
  auto add = [&out](const std::string& d) {
    if (d.empty()) return;
    for (const auto& o : out)
      if (o == d) return;
    out.push_back(d);
  };
  if (!c.executable.empty()) {
    fs::path bin = fs::path(c.executable).parent_path();
    add((bin.parent_path() / "share" / "hushwood").lexically_normal().string());
  }
  add(c.install_dir);
  add(c.source_dir);
  return out;
}

AssetLookup find_assets_dir(const AssetCandidates& c) {
  std::string tried;
  for (const std::string& d : asset_search_order(c)) {
    std::error_code ec;
    if (fs::is_directory(fs::path(d) / "levels", ec)) return {d, {}};
    tried += (tried.empty() ? "" : ", ") + d;
  }
  return {{}, "no game data (a folder with levels/) in " + tried + "; give its folder with --assets DIR"};
}

}  // namespace hw::app
