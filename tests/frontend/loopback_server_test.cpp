// The loopback server that the multi-player tests stand on: when it cannot come up, the
// test hears why at once (the server's own words), not a bare timeout half a minute on.
#include <gtest/gtest.h>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(LoopbackServer, ServesItsPortAndSaysWhyWhenAServerCannotStart) {
  TempDir dir;
  LoopbackServer first(dir.path());
  ASSERT_TRUE(first.ready()) << first.why_not();
  EXPECT_EQ(read_file(first.write_regions(dir.path())), loopback_regions(first.port()));

  struct Case {
    const char* what;
    ServerOptions options;
    const char* said;  // in why_not(), from the server's errors
  };
  const Case cases[] = {
      {"an option it does not know",
       {.args = {"--no-such-option", "1"}, .name = "unknown"},
       "unknown option --no-such-option"},
      {"a port another server holds", {.name = "second", .port = first.port()}, "cannot bind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server(dir.path(), c.options);
    EXPECT_FALSE(server.ready());
    EXPECT_NE(server.why_not().find("exited with code"), std::string::npos) << server.why_not();
    EXPECT_NE(server.why_not().find(c.said), std::string::npos) << server.why_not();
  }
  // The first one is untouched by the second's failed start.
  EXPECT_TRUE(first.wait_for_output("listening on " + first.address(), 1, true));
  EXPECT_FALSE(first.wait(0));
}

}  // namespace
}  // namespace hw::test
