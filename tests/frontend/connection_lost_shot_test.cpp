// The connection-lost panel over the lobby, under a virtual display: once the server is
// gone the panel covers the screen behind it, so no ghost of the lobby's captions shows
// around its message.
#include <gtest/gtest.h>

#include <algorithm>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(ConnectionLostShot, ThePanelHidesTheLobbyBehindIt) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  write_file(dir.path() / "lost.txt",
             "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 5\nclick StartButton\n"
             "until 30 object GameWithFrButton\nprint GameWithFrButton\nuntil 30 object ConnectionLost\nwait 1\n"
             "screenshot lost.png\nquit\n");
  Child client(
      scripted_client(dir.path() / "data", "lost.txt", {"--no-embedded-server", "--region-config", "regions.txt"}),
      dir.path(), "client", {{"DISPLAY", display.display()}});
  ASSERT_TRUE(client.wait_for_output("> print GameWithFrButton: active=true", 60)) << client.out() << client.err();
  server.stop();
  auto code = client.wait(60);
  ASSERT_TRUE(code) << client.out() << client.err();
  ASSERT_EQ(*code, 0) << client.out() << client.err();
  Picture p;
  ASSERT_TRUE(p.load((dir.path() / "lost.png").string()));
  // The lobby's left column of buttons ("Create room" ... "Back"), clear of the panel's own
  // message and buttons: one flat colour.
  float lo = 255, hi = 0;
  for (int y = 140; y < 680; ++y)
    for (int x = 40; x < 400; ++x) {
      lo = std::min(lo, p.luma(x, y));
      hi = std::max(hi, p.luma(x, y));
    }
  EXPECT_LT(hi - lo, 3.0f) << "the lobby shows through the panel: luma " << lo << " to " << hi;
}

}  // namespace
}  // namespace hw::test
