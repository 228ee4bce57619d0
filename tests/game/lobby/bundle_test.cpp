#include "game/lobby/bundle.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/bundles/loopback_web_server.hpp"
#include "engine/render/mesh_filter.hpp"
#include "game/lobby/bundle_web_loader.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::bundles::LoopbackWebServer;

// Holds two assets so that a test can tell instantiating the named one from instantiating
// everything. The nested child shows that a hierarchy survives the trip.
const char* kGoodBundle = R"({
  "format": "hushwood-bundle", "version": 1,
  "assets": {
    "BundledObject": { "name": "Lantern", "tag": "CanLight", "position": [1, 2, 3],
                       "primitive": "cylinder", "color": [1, 0.8, 0.2, 1],
                       "children": [ { "name": "Glass", "primitive": "sphere", "position": [0, 1, 0] } ] },
    "Other": { "name": "Crate", "primitive": "cube" }
  }
})";

struct LoaderScene {
  test::Phone phone;
  // Both pointers refer to objects in the phone's world and do not own them.
  BundleWebLoader* loader = nullptr;
  GameObject* busy = nullptr;

  explicit LoaderScene(const std::string& url) {
    phone->build([&] {
      busy = &phone->create_object("LoadBundle");
      auto& l = phone->create_object("BundleWebLoader").add_component<BundleWebLoader>();
      l.loadBundle = busy->ref();
      l.bundleUrl = url;
      loader = &l;
    });
  }
  // Frames until the request is over (the loader's routine has ended), with a wall-clock bound.
  void run_until_settled() {
    // A loaded object ends the wait on success, a log line on failure. The short sleep gives the
    // real request time to progress between frames.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && !loader->loaded && !settled()) {
      phone.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more frame, so that changes left pending by the last one have taken effect before the
    // test looks.
    phone.frame();
  }
  // Searches everything captured so far, so one earlier loader line would count for good. Each
  // case therefore builds its own scene.
  bool settled() {
    for (const auto& l : phone.log().captured())
      if (l.text.rfind("BundleWebLoader:", 0) == 0) return true;
    return false;
  }
};

TEST(Bundles, ALoaderFetchesOverLoopbackAndInstantiatesTheNamedAsset) {
  LoopbackWebServer server;
  server.serve("/assetbundles/testbundle", kGoodBundle);
  LoaderScene s(server.url("/assetbundles/testbundle"));
  EXPECT_TRUE(s.busy->active_self()) << "shown while the request runs";
  s.run_until_settled();
  ASSERT_TRUE(s.loader->loaded);
  GameObject& made = *s.loader->loaded;
  EXPECT_EQ(made.name(), "Lantern");
  EXPECT_EQ(made.tag(), "CanLight");
  EXPECT_EQ(made.transform().position(), engine::Vec3(1, 2, 3));
  EXPECT_NE(made.get_component<engine::MeshFilter>(), nullptr);
  ASSERT_NE(made.transform().find("Glass"), nullptr);
  EXPECT_FALSE(s.busy->active_self()) << "hidden once the object is made";
  EXPECT_EQ(s.phone->find("Crate"), nullptr) << "only the named asset";
}

TEST(Bundles, FailedFetchesAndBadBundlesLeaveTheIndicatorShownAndMakeNothing) {
  LoopbackWebServer server;
  server.serve("/assetbundles/garbage",
               "\x7f"
               "ELF not a bundle");
  server.serve(
      "/assetbundles/script",
      R"({"format":"hushwood-bundle","version":1,"assets":{"BundledObject":{"name":"x","script":"rm -rf /"}}})");
  server.serve("/assetbundles/other", R"({"format":"hushwood-bundle","version":1,"assets":{"Other":{"name":"x"}}})");
  struct Case {
    std::string url;
    std::string line;  // start of the log line
  };
  const Case cases[] = {
      {server.url("/assetbundles/missing"), "BundleWebLoader: could not fetch"},
      {"http://127.0.0.1:1/assetbundles/testbundle", "BundleWebLoader: could not fetch"},
      {"file:///etc/passwd", "BundleWebLoader: could not fetch"},
      {server.url("/assetbundles/garbage"), "BundleWebLoader: refused the bundle"},
      {server.url("/assetbundles/script"), "BundleWebLoader: refused the bundle"},
      {server.url("/assetbundles/other"), "BundleWebLoader: the bundle from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    LoaderScene s(c.url);
    std::size_t objects = s.phone->object_count();
    s.run_until_settled();
    ASSERT_TRUE(s.settled());
    bool found = false;
    for (const auto& l : s.phone.log().captured()) found = found || l.text.rfind(c.line, 0) == 0;
    EXPECT_TRUE(found);
    EXPECT_FALSE(s.loader->loaded);
    EXPECT_TRUE(s.busy->active_self());
    EXPECT_EQ(s.phone->object_count(), objects);
  }
}

TEST(Bundles, ParsingRefusesTheWholeBundleOnAnyFault) {
  struct Case {
    std::string text;
    const char* error;
  };
  std::string deep = R"({"name":"n")";
  for (int i = 0; i < 40; ++i) deep = R"({"name":"n","children":[)" + deep;
  deep += "}";
  for (int i = 0; i < 40; ++i) deep += "]}";
  const Case cases[] = {
      {"", "not a JSON document"},
      {"[]", "not an object"},
      {R"({"format":"hushwood-bundle","version":2,"assets":{}})", "version is not 1"},
      {R"({"format":"unity","version":1,"assets":{}})", "format is not"},
      {R"({"format":"hushwood-bundle","version":1,"assets":[]})", "assets must be an object"},
      {R"({"format":"hushwood-bundle","version":1,"assets":{},"code":"x"})", "unknown field \"code\""},
      {R"({"format":"hushwood-bundle","version":1,"assets":{"a":{"name":"ok"},"b":{"name":""}}})", "needs a name"},
      {R"({"format":"hushwood-bundle","version":1,"assets":{"a":{"name":"x","scale":[1,"2",3]}}})",
       "scale needs 3 numbers"},
      {R"({"format":"hushwood-bundle","version":1,"assets":{"a":)" + deep + "}}", "nested deeper than"},
  };
  for (const Case& c : cases) {
    auto b = Bundle::parse(c.text);
    ASSERT_FALSE(b) << c.text.substr(0, 80);
    EXPECT_NE(b.error().find(c.error), std::string::npos) << b.error();
  }
  auto big = Bundle::parse(std::string(5 * 1024 * 1024, ' '));
  ASSERT_FALSE(big);
  EXPECT_NE(big.error().find("larger than"), std::string::npos);

  auto good = Bundle::parse(kGoodBundle);
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(good->size(), 2u);
  EXPECT_TRUE(good->has("BundledObject"));
}

}  // namespace
}  // namespace hw::game
