#include "game/lobby/bundle_web_loader.hpp"

#include "engine/bundles/web_request.hpp"
#include "engine/core/world.hpp"
#include "game/lobby/bundle.hpp"

namespace hw::game {

void BundleWebLoader::show_indicator(bool on) {
  if (engine::GameObject* o = loadBundle.get()) o->set_active(on);
}

void BundleWebLoader::on_first_active() {
  show_indicator(false);
  start_routine(run());
}

engine::Routine BundleWebLoader::run() {
  show_indicator(true);
  std::shared_ptr<engine::bundles::WebRequest> request = engine::bundles::WebRequest::get(bundleUrl);
  // The frame owns the request; the predicate only runs while the frame is suspended.
  // (A capture by value in a co_await operand is destroyed twice by GCC 12.)
  engine::bundles::WebRequest* pending = request.get();
  co_await engine::wait_until([pending] { return pending->poll(); });
  if (!request->error().empty()) {
    world().log().warning(logcat::game, "BundleWebLoader: could not fetch " + bundleUrl + ": " + request->error());
    co_return;
  }
  auto bundle = Bundle::parse(request->body());
  request.reset();  // the response is released; only the parsed data lives on
  if (!bundle) {
    world().log().warning(logcat::game,
                          "BundleWebLoader: refused the bundle from " + bundleUrl + ": " + bundle.error());
    co_return;
  }
  engine::GameObject* made = bundle->instantiate(world(), assetName);
  if (!made) {
    world().log().warning(logcat::game,
                          "BundleWebLoader: the bundle from " + bundleUrl + " has no asset named " + assetName);
    co_return;
  }
  loaded = made->ref();
  show_indicator(false);
}

}  // namespace hw::game
