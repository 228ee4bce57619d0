#pragma once
// Where the game data lives. An installed game must run wherever its tree was put (a
// package under /usr, a prefix in a home folder, a copied folder), so the lookup never
// relies on the source tree: the source tree is the last resort of a developer's build.
#include <string>
#include <vector>

namespace hw::app {

struct AssetCandidates {
  std::string given;        // --assets; when set it is the only candidate
  std::string executable;   // this program's path (/proc/self/exe)
  std::string install_dir;  // <prefix>/share/hushwood as configured at build time
  std::string source_dir;   // the checkout's assets/ of a developer build
};

// The folders tried, in order: --assets alone when given; else beside the program
// (<bin>/../share/hushwood), the configured install folder, then the source tree.
std::vector<std::string> asset_search_order(const AssetCandidates& c);

// The first candidate that holds game data (a levels/ folder), or an error that names
// every folder tried.
struct AssetLookup {
  std::string dir;
  std::string error;
};
AssetLookup find_assets_dir(const AssetCandidates& c);

}  // namespace hw::app
