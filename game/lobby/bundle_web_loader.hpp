#pragma once
// BundleWebLoader: fetches one bundle when it starts and instantiates one named asset from
// it, showing a busy indicator meanwhile. A fetch that fails, or a bundle that does not
// parse or lacks the asset, is logged and leaves the indicator shown; nothing is made.
// The fetch is the engine's web request (engine/bundles); the bundle format is the game's.
#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/ref.hpp"

namespace hw::game {

// The local test address; a real one is a setting of the scene that uses the loader.
inline constexpr const char* kDefaultBundleUrl = "http://127.0.0.1:8000/assetbundles/testbundle";

class BundleWebLoader : public engine::Component {
 public:
  engine::Ref<engine::GameObject> loadBundle;
  std::string bundleUrl = kDefaultBundleUrl;
  std::string assetName = "BundledObject";

  // What the last load made (empty until then, or after a failure).
  engine::Ref<engine::GameObject> loaded;

 protected:
  void on_first_active() override;

 private:
  engine::Routine run();
  void show_indicator(bool on);
};

}  // namespace hw::game
