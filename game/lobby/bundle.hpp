#pragma once
// Bundles: downloadable content in our own format (docs/bundles.md). A bundle is a JSON
// document naming object descriptions; loading one instantiates a named description.
// The content is data, never code: parsing checks every field and refuses the whole
// bundle on the first fault, so nothing half-made is instantiated.
#include <map>
#include <string>
#include <string_view>

#include "base/expected.hpp"
#include "game/scenes/object_description.hpp"

namespace hw::game {

inline constexpr std::string_view kBundleFormat = "hushwood-bundle";
inline constexpr int kBundleVersion = 1;

struct BundleLimits {
  std::size_t max_bytes = 4 * 1024 * 1024;
  std::size_t max_assets = 64;
  scenes::DescriptionLimits objects;
};

class Bundle {
 public:
  static Expected<Bundle, std::string> parse(std::string_view text, const BundleLimits& limits = {});

  bool has(std::string_view asset) const { return assets_.find(asset) != assets_.end(); }
  const scenes::ObjectDescription* find(std::string_view asset) const;
  std::size_t size() const { return assets_.size(); }

  // Builds a copy of the asset as a root object; nullptr for an unknown asset.
  engine::GameObject* instantiate(engine::World& world, std::string_view asset) const;

 private:
  std::map<std::string, scenes::ObjectDescription, std::less<>> assets_;
};

}  // namespace hw::game
