// The player's road end to end: the real client, driven through its automation console
// with clicks, taps and keys that go through hit testing, on fresh data folders. First
// start, language, settings across a restart, nicknames, solo entered and left, and a
// room whose master leaves the match while the other player stays.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// The result line of the n-th (0-based) command that starts with `command`.
std::string result(const std::string& out, const std::string& command, int n = 0) {
  std::size_t at = 0;
  for (int i = 0; i <= n; ++i) {
    at = out.find("> " + command + ":", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return "<no result for " + command + ">";
  }
  std::size_t from = at + command.size() + 4;
  return out.substr(from, out.find('\n', from) - from);
}

// Every result line of the n-th run of a multi-line command (`elements`).
std::vector<std::string> results(const std::string& out, const std::string& command, int n = 0) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  int run = -1;
  bool prev = false;
  while (std::getline(in, line)) {
    bool mine = line.rfind("> " + command + ":", 0) == 0;
    if (mine && !prev) ++run;
    if (mine && run == n) lines.push_back(line.substr(command.size() + 4));
    prev = mine;
  }
  return lines;
}

// The language buttons name each language in itself, whatever the chosen one.
bool names_a_language(const std::string& element) {
  for (const char* b : {"\"LanguageRu\"", "\"LanguageUkr\"", "\"LanguageEng\"", "\"LanguagePor\""})
    if (element.rfind(b, 0) == 0) return true;
  return false;
}

bool has_cyrillic(const std::string& s) {
  if (names_a_language(s)) return false;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xD0 || c == 0xD1) return true;  // lead bytes of U+0400..U+047F
  }
  return false;
}

// Erases the generated name ("Player NNNN", eleven characters) and types another.
std::string rename_to(const std::string& name) {
  std::string s = "click NicknameInput\n";
  for (int i = 0; i < 11; ++i) s += "key backspace press\n";
  return s + "type NicknameInput " + name + "\nframes 2\n";
}

TEST(RoadE2E, FirstStartLanguageSettingsAcrossARestartNicknameAndSoloInAndOut) {
  TempDir dir;
  write_file(dir.path() / "regions.txt", loopback_regions(1));
  write_file(dir.path() / "first.txt",
             "frames 5\n"
             "prefs get ChooseLanguage\n"
             "wait 1.5\n"
             // The language window opened by itself: its buttons take taps over the menu.
             "click LanguageEng\n"
             "frames 2\n"
             "click LanguageClose\n"
             "wait 1\n"
             // The menu, which the open window kept from taps, in the chosen language.
             "elements\n"
             "print StartButton\n"
             "prefs get ChooseLanguage\n"
             "prefs get Language\n"
             "prefs get username\n"
             // Settings: a first start runs at low quality without shadows.
             "click OpenSettings\n"
             "frames 2\n"
             "elements\n"
             "print QualityValue\n"
             "print ShadowsValue\n"
             "click High\n"
             "frames 2\n"
             "print QualityValue\n"
             // The overall volume slider spans 660..1060 at y 302: a tap at a quarter of it.
             "tap 760 302\n"
             "frames 2\n"
             "prefs get Volumee\n"
             "print VolumeValue\n"
             "click CloseSettings\n"
             "frames 2\n" +
                 rename_to("Ann") +
                 "prefs get username\n"
                 // Solo: in by tap, out by the pause button's menu; in again, out through Escape.
                 "click SoloButton\n"
                 "wait 5\n"
                 "scene\n"
                 "find UserName\n"
                 "click PauseButton\n"
                 "frames 2\n"
                 "click PauseLeaveButton\n"
                 "wait 4\n"
                 "scene\n"
                 "click SoloButton\n"
                 "wait 5\n"
                 "scene\n"
                 "key escape press\n"
                 "frames 3\n"
                 "print PausePanel\n"
                 "click PauseLeaveButton\n"
                 "wait 4\n"
                 "scene\n"
                 "quit\n");
  // The restart: nothing opens by itself, and what was chosen is what runs.
  write_file(dir.path() / "second.txt",
             "wait 1.5\n"
             "click OpenSettings\n"
             "frames 2\n"
             "print QualityValue\n"
             "print VolumeValue\n"
             "prefs get Volumee\n"
             "click CloseSettings\n"
             "frames 2\n"
             "print NicknameInput\n"
             "elements\n"
             "quit\n");

  Child first(headless_client(dir.path(), "data", "first.txt"), dir.path(), "first");
  auto code = first.wait(90);
  std::string a = first.out();
  SCOPED_TRACE("first run:\n" + a + first.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(result(a, "prefs get ChooseLanguage", 0), "absent");
  EXPECT_EQ(result(a, "click LanguageEng"), "ok");
  // Every caption of the menu reads in English once English is chosen.
  auto menu = results(a, "elements", 0);
  EXPECT_GE(menu.size(), 8u);
  for (const std::string& e : menu) EXPECT_FALSE(has_cyrillic(e)) << e;
  EXPECT_NE(result(a, "print StartButton").find("text=\"Play\""), std::string::npos);
  EXPECT_EQ(result(a, "prefs get ChooseLanguage", 1), "int 1");
  EXPECT_EQ(result(a, "prefs get Language"), "string \"Eng\"");
  EXPECT_TRUE(std::regex_match(result(a, "prefs get username", 0), std::regex("string \"Player [0-9]{4}\"")))
      << result(a, "prefs get username", 0);
  for (const std::string& e : results(a, "elements", 1)) EXPECT_FALSE(has_cyrillic(e)) << e;
  EXPECT_NE(result(a, "print QualityValue", 0).find("text=\"Low\""), std::string::npos);
  EXPECT_NE(result(a, "print ShadowsValue", 0).find("text=\"Off\""), std::string::npos);
  EXPECT_NE(result(a, "print QualityValue", 1).find("text=\"High\""), std::string::npos);
  const std::string volume = result(a, "prefs get Volumee");
  ASSERT_EQ(volume.rfind("float ", 0), 0u) << volume;
  const float v = std::stof(volume.substr(6));
  EXPECT_GT(v, 0.15f);
  EXPECT_LT(v, 0.35f);
  EXPECT_EQ(result(a, "prefs get username", 1), "string \"Ann\"");
  EXPECT_EQ(result(a, "scene", 0), "2 Match");
  EXPECT_NE(result(a, "find UserName"), "(none)");
  EXPECT_EQ(result(a, "click PauseButton"), "ok");
  EXPECT_EQ(result(a, "click PauseLeaveButton", 0), "ok");
  EXPECT_EQ(result(a, "scene", 1), "0 Menu");
  EXPECT_EQ(result(a, "scene", 2), "2 Match");
  EXPECT_NE(result(a, "print PausePanel").find("active=true"), std::string::npos);
  EXPECT_EQ(result(a, "scene", 3), "0 Menu");

  Child second(headless_client(dir.path(), "data", "second.txt"), dir.path(), "second");
  code = second.wait(60);
  std::string b = second.out();
  SCOPED_TRACE("second run:\n" + b + second.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  // The settings button lies under where the language window would be: not covered.
  EXPECT_EQ(result(b, "click OpenSettings"), "ok");
  EXPECT_NE(result(b, "print QualityValue").find("text=\"High\""), std::string::npos);
  EXPECT_EQ(result(b, "prefs get Volumee"), volume);
  EXPECT_NE(result(b, "print VolumeValue").find("%"), std::string::npos);
  EXPECT_NE(result(b, "print NicknameInput").find("text=\"Ann\""), std::string::npos);
  for (const std::string& e : results(b, "elements")) EXPECT_FALSE(has_cyrillic(e)) << e;
}

TEST(RoadE2E, TheMastersNameShowsInTheOthersListAndItsLeavingKeepsTheOtherInTheMatchAsMaster) {
  TempDir dir;
  write_file(dir.path() / "host.txt", "prefs set ChooseLanguage int 1\nframes 3\n" + rename_to("Ann") +
                                          "click StartButton\n"
                                          "wait 3\n"
                                          "click CreateRoomButton\n"
                                          "wait 9\n"
                                          "print Players\n"
                                          "click StartGameButton\n"
                                          "until 60 scene Match\n"
                                          "wait 4\n"
                                          "scene\n"
                                          "click PauseButton\n"
                                          "frames 2\n"
                                          "click PauseLeaveButton\n"
                                          "wait 4\n"
                                          "scene\n"
                                          "wait 4\n"
                                          "quit\n");
  write_file(dir.path() / "guest.txt",
             "prefs set ChooseLanguage int 1\n"
             "frames 5\n"
             "click StartButton\n"
             "wait 5\n"
             "click RandomButton\n"
             "wait 3\n"
             "print PlayerList\n"
             "until 60 scene Match\n"
             "scene\n"
             "wait 7\n"
             "scene\n"
             "find UserName\n"
             "log\n"
             "quit\n");
  LoopbackServer server(dir.path(), {.args = {"--log-level", "info"}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  Child host(headless_client(dir.path(), "host", "host.txt"), dir.path(), "host");
  ASSERT_TRUE(host.wait_for_output("> click StartButton: ok", 60)) << host.out() << host.err();
  Child guest(headless_client(dir.path(), "guest", "guest.txt"), dir.path(), "guest");
  auto host_code = host.wait(90);
  auto guest_code = guest.wait(60);
  std::string h = host.out(), g = guest.out();
  SCOPED_TRACE("host:\n" + h + host.err() + "\nguest:\n" + g + guest.err());
  ASSERT_TRUE(host_code && guest_code);
  EXPECT_EQ(*host_code, 0);
  EXPECT_EQ(*guest_code, 0);
  EXPECT_NE(result(h, "print Players").find("2/4"), std::string::npos);
  // The room's first row is its first player, named as she typed it.
  EXPECT_NE(result(g, "print PlayerList").find("text=\"Ann\""), std::string::npos);
  EXPECT_EQ(result(h, "scene", 0), "2 Match");
  EXPECT_EQ(result(h, "scene", 1), "0 Menu");
  EXPECT_EQ(result(g, "scene", 0), "2 Match");
  EXPECT_EQ(result(g, "scene", 1), "2 Match") << "the master's leaving does not move the others";
  EXPECT_EQ(result(g, "find UserName").find(","), std::string::npos)
      << "one avatar left: " << result(g, "find UserName");
  EXPECT_NE(g.find("Ann (actor 1) left the room"), std::string::npos);
  EXPECT_NE(g.find("Master client is now"), std::string::npos);
  EXPECT_NE(g.find("this player"), std::string::npos);
}

// Closing the window is leaving: the room hears it at once, not after a seat's timeout.
TEST(RoadE2E, AClientThatQuitsLeavesTheRoomAtOnce) {
  TempDir dir;
  write_file(dir.path() / "host.txt",
             "prefs set ChooseLanguage int 1\nframes 3\nclick StartButton\nwait 3\nclick CreateRoomButton\n"
             "wait 6\nprint Players\nwait 4\nprint Players\nlog\nquit\n");
  write_file(dir.path() / "guest.txt",
             "prefs set ChooseLanguage int 1\nframes 3\nclick StartButton\nwait 5\nclick RandomButton\nwait 5\nquit\n");
  LoopbackServer server(dir.path(), {.args = {"--log-level", "info"}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  Child host(headless_client(dir.path(), "host", "host.txt"), dir.path(), "host");
  ASSERT_TRUE(host.wait_for_output("> click StartButton: ok", 60)) << host.out() << host.err();
  Child guest(headless_client(dir.path(), "guest", "guest.txt"), dir.path(), "guest");
  auto host_code = host.wait(60);
  auto guest_code = guest.wait(30);
  std::string h = host.out();
  SCOPED_TRACE("host:\n" + h + host.err() + "\nguest:\n" + guest.out() + guest.err());
  ASSERT_TRUE(host_code && guest_code);
  EXPECT_EQ(*guest_code, 0);
  EXPECT_NE(result(h, "print Players", 0).find("2/4"), std::string::npos);
  EXPECT_NE(result(h, "print Players", 1).find("1/4"), std::string::npos) << "the guest's seat is not kept";
  EXPECT_NE(h.find(") left the room"), std::string::npos);
}

TEST(RoadE2E, AnUnreachableRegionSaysSoAndLeadsBackToTheMenu) {
  TempDir dir;
  int port = free_udp_port();
  ASSERT_NE(port, 0);
  write_file(dir.path() / "regions.txt", loopback_regions(port));  // nobody serves this port
  write_file(dir.path() / "lost.txt",
             "prefs set ChooseLanguage int 1\n"
             "prefs set Language string Eng\n"
             "frames 3\n"
             "click StartButton\n"
             "wait 9\n"
             "print ConnectionMessage\n"
             "click ConnectionBackButton\n"
             "wait 3\n"
             "scene\n"
             "quit\n");
  Child c(headless_client(dir.path(), "lost", "lost.txt"), dir.path(), "lost");
  auto code = c.wait(60);
  std::string out = c.out();
  SCOPED_TRACE(out + c.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  EXPECT_NE(result(out, "print ConnectionMessage").find("active=true"), std::string::npos);
  EXPECT_NE(result(out, "print ConnectionMessage").find("Cannot reach the server"), std::string::npos);
  EXPECT_EQ(result(out, "scene"), "0 Menu");
}

}  // namespace
}  // namespace hw::test
