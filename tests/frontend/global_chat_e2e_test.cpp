// Global chat end to end: two real clients in the main menu on the real server program; a
// line typed and sent by taps on one shows in the other's global chat screen (that one runs
// windowed on a virtual display and takes a picture of it).
#include <gtest/gtest.h>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(GlobalChatE2E, ALineSentByTapsInTheMenuShowsOnTheOtherPlayersGlobalChatScreen) {
  TempDir dir;
  const std::string start = "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 3\nwait 1\n";
  write_file(dir.path() / "sender.txt", start +
                                            "click GlobalChatButton\n"
                                            "click GlobalChatInput\n"
                                            "type GlobalChatInput good evening, woods\n"
                                            "click GlobalChatSendButton\n"
                                            "wait 2\n"
                                            "print GlobalChatText\n"
                                            "prefs get username\n"
                                            "quit\n");
  write_file(dir.path() / "reader.txt", start +
                                            "click GlobalChatButton\n"
                                            "until 40 text GlobalChatText \"good evening, woods\"\n"
                                            "frames 10\n"
                                            "print GlobalChatText\n"
                                            "screenshot global_chat.png\n"
                                            "quit\n");
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());

  VirtualDisplay display;
  std::vector<std::string> reader_args{program_path("hushwood").string(),
                                       "--no-embedded-server",
                                       "--data-dir",
                                       (dir.path() / "reader").string(),
                                       "--region-config",
                                       "regions.txt",
                                       "--script",
                                       "reader.txt",
                                       "--bundle-url",
                                       ""};
  std::map<std::string, std::string> env;
  if (display.display().empty()) reader_args.insert(reader_args.begin() + 1, "--headless");
  else env["DISPLAY"] = display.display();
  Child reader(reader_args, dir.path(), "reader", env);
  ASSERT_TRUE(reader.wait_for_output("> click GlobalChatButton: ok", 60)) << reader.out() << reader.err();
  Child sender(headless_client(dir.path(), "sender", "sender.txt"), dir.path(), "sender");
  auto sender_code = sender.wait(90);
  auto reader_code = reader.wait(90);
  std::string s = sender.out(), r = reader.out();
  SCOPED_TRACE("sender:\n" + s + sender.err() + "\nreader:\n" + r + reader.err());
  ASSERT_TRUE(sender_code && reader_code);
  EXPECT_EQ(*sender_code, 0);
  EXPECT_EQ(*reader_code, 0);
  EXPECT_EQ(script_result(s, "click GlobalChatSendButton"), "ok");
  const std::string stored = script_result(s, "prefs get username");
  ASSERT_EQ(stored.rfind("string \"", 0), 0u) << stored;
  const std::string line = "\n" + stored.substr(8, stored.size() - 9) + ": good evening, woods";
  EXPECT_NE(script_result(s, "print GlobalChatText").find(line), std::string::npos) << line;
  EXPECT_NE(script_result(r, "print GlobalChatText").find(line), std::string::npos) << line;
  if (!display.display().empty()) {
    EXPECT_EQ(script_result(r, "screenshot global_chat.png"), "ok");
    Picture pic;
    EXPECT_TRUE(pic.load((dir.path() / "global_chat.png").string()));
    std::filesystem::copy_file(dir.path() / "global_chat.png", "/tmp/global_chat_e2e.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace hw::test
