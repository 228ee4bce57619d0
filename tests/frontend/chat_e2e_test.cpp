// Room chat end to end: two real clients in a room over the real server; a line typed and
// sent by taps on one shows in the other's chat box.
#include <gtest/gtest.h>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(ChatE2E, ALineSentByTapsInTheMatchShowsOnTheOtherPlayersScreen) {
  TempDir dir;
  const std::string start = "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 3\n";
  write_file(dir.path() / "host.txt", start +
                                          "click StartButton\n"
                                          "wait 3\n"
                                          "click CreateRoomButton\n"
                                          "wait 9\n"
                                          "click StartGameButton\n"
                                          "until 60 scene Match\n"
                                          "wait 6\n"
                                          "click ChatOpenButton\n"
                                          "click ChatInput\n"
                                          "type ChatInput see you at the shed\n"
                                          "click SendChatButton\n"
                                          "wait 2\n"
                                          "print ChatContent\n"
                                          "prefs get username\n"
                                          "quit\n");
  write_file(dir.path() / "guest.txt", start +
                                           "click StartButton\n"
                                           "wait 5\n"
                                           "click RandomButton\n"
                                           "until 60 scene Match\n"
                                           "wait 10\n"
                                           "print ChatContent\n"
                                           "click ChatOpenButton\n"
                                           "quit\n");
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  Child host(headless_client(dir.path(), "host", "host.txt"), dir.path(), "host");
  ASSERT_TRUE(host.wait_for_output("> click StartButton: ok", 60)) << host.out() << host.err();
  Child guest(headless_client(dir.path(), "guest", "guest.txt"), dir.path(), "guest");
  auto host_code = host.wait(120);
  auto guest_code = guest.wait(90);
  std::string h = host.out(), g = guest.out();
  SCOPED_TRACE("host:\n" + h + host.err() + "\nguest:\n" + g + guest.err());
  ASSERT_TRUE(host_code && guest_code);
  EXPECT_EQ(*host_code, 0);
  EXPECT_EQ(*guest_code, 0);
  EXPECT_EQ(script_result(h, "click SendChatButton"), "ok");
  // The line carries the sender's nickname: the generated one, read back from the store.
  const std::string stored = script_result(h, "prefs get username");
  ASSERT_EQ(stored.rfind("string \"Player ", 0), 0u) << stored;
  const std::string line = stored.substr(8, stored.size() - 9) + ": see you at the shed\n";
  EXPECT_NE(script_result(h, "print ChatContent").find(line), std::string::npos) << line;
  // The guest never opened its box: hidden by transparency only, it still took the line.
  EXPECT_NE(script_result(g, "print ChatContent").find(line), std::string::npos) << line;
  EXPECT_EQ(script_result(g, "click ChatOpenButton"), "ok");
}

}  // namespace
}  // namespace hw::test
