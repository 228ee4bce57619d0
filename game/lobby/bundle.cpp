#include "game/lobby/bundle.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/world.hpp"

namespace hw::game {

using Err = Unexpected<std::string>;

Expected<Bundle, std::string> Bundle::parse(std::string_view text, const BundleLimits& limits) {
  if (text.size() > limits.max_bytes) return Err("larger than " + std::to_string(limits.max_bytes) + " bytes");
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return Err("not a JSON document");
  if (!doc.is_object()) return Err("the document is not an object");
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kBundleFormat)
    return Err("format is not \"" + std::string(kBundleFormat) + "\"");
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || version->get<long long>() != kBundleVersion)
    return Err("version is not " + std::to_string(kBundleVersion));
  auto assets = doc.find("assets");
  if (assets == doc.end() || !assets->is_object()) return Err("assets must be an object of named descriptions");
  if (assets->size() > limits.max_assets) return Err("more than " + std::to_string(limits.max_assets) + " assets");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "format" && it.key() != "version" && it.key() != "assets")
      return Err("unknown field \"" + it.key() + "\"");

  Bundle b;
  for (auto it = assets->begin(); it != assets->end(); ++it) {
    if (it.key().empty() || it.key().size() > limits.objects.max_string)
      return Err("an asset name is empty or too long");
    auto d = scenes::parse_object_description(it.value(), limits.objects, "assets." + it.key());
    if (!d) return Err(d.error());
    b.assets_.emplace(it.key(), std::move(*d));
  }
  return b;
}

const scenes::ObjectDescription* Bundle::find(std::string_view asset) const {
  auto it = assets_.find(asset);
  return it == assets_.end() ? nullptr : &it->second;
}

engine::GameObject* Bundle::instantiate(engine::World& world, std::string_view asset) const {
  const scenes::ObjectDescription* d = find(asset);
  if (!d) return nullptr;
  engine::GameObject* made = nullptr;
  world.build([&] { made = &scenes::build_object(world, *d); });
  return made;
}

}  // namespace hw::game
