#include "engine/bundles/web_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/bundles/loopback_web_server.hpp"

namespace hw::engine::bundles {
namespace {

// Polls as a routine would, with a wall-clock bound.
void settle(WebRequest& r) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!r.poll() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(WebRequest, FetchesFromTheLoopbackServerRightAfterItIsMade) {
  LoopbackWebServer server;
  ASSERT_GT(server.port(), 0);
  server.serve("/a", "hello");
  auto r = WebRequest::get(server.url("/a"));
  settle(*r);
  ASSERT_TRUE(r->is_done());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(r->body(), "hello");
  EXPECT_EQ(r->progress(), 1.0f);
}

TEST(WebRequest, FailuresAreErrorsWithNoBody) {
  LoopbackWebServer server;
  server.serve("/big", std::string(2000, 'x'));
  struct Case {
    std::string url;
    WebRequestSettings settings;
    const char* error;
  };
  WebRequestSettings small;
  small.max_bytes = 1000;
  const Case cases[] = {
      {server.url("/missing"), {}, "the server answered 404"},
      {server.url("/big"), small, "the answer is larger than 1000 bytes"},
      {"file:///etc/passwd", {}, "only http and https addresses are fetched"},
      {"ftp://127.0.0.1/x", {}, "only http and https addresses are fetched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = WebRequest::get(c.url, c.settings);
    settle(*r);
    ASSERT_TRUE(r->is_done());
    EXPECT_EQ(r->error(), c.error);
    EXPECT_EQ(r->body(), "");
  }
}

TEST(WebRequest, APortNobodyListensOnFailsToConnect) {
  int port = 0;
  {
    LoopbackWebServer gone;
    port = gone.port();
  }
  auto r = WebRequest::get("http://127.0.0.1:" + std::to_string(port) + "/x");
  settle(*r);
  ASSERT_TRUE(r->is_done());
  EXPECT_FALSE(r->error().empty());
}

}  // namespace
}  // namespace hw::engine::bundles
