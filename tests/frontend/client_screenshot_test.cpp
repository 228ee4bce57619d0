// The real client under a virtual display: the main menu in two languages, the lobby's
// room panel and a match with two players, each taken by an automation script and
// compared loosely (not black, not blank, text where text belongs, the avatars' colour
// present). Skipped when no display can be started.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "display_fixture.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

class ClientShot : public OnDisplay<> {
 protected:
  std::filesystem::path path(const std::string& name) const { return dir_.path() / name; }
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

  // One client run; windowed unless `headless`. Returns its exit code (or -1 on timeout).
  std::unique_ptr<Child> start(const std::string& name, const std::string& data, const std::string& script,
                               bool headless, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = scripted_client(path(data), script, {"--no-embedded-server"});
    if (headless) args.push_back("--headless");
    if (!regions_.empty()) {
      args.push_back("--region-config");
      args.push_back(regions_);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Child>(args, dir_.path(), name, display_env());
  }
  int finish(Child& c, double timeout_s) {
    auto code = c.wait(timeout_s);
    return code ? *code : -1;
  }
  void use_server(const LoopbackServer& server) {
    server.write_regions(dir_.path());
    regions_ = "regions.txt";
  }
  static void expect_a_real_frame(const Picture& p) {
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    EXPECT_GT(p.distinct_colors(), 12) << "blank frame";
    EXPECT_GT(p.bright_fraction(0, 0, p.width, p.height, 40), 0.002f) << "black frame";
  }

  TempDir dir_;
  std::string regions_;
};

// The menu's buttons sit in the middle third; white text on grey panels.
TEST_F(ClientShot, MainMenuInRussianAndInEnglish) {
  Picture shots[2];
  const char* langs[2] = {"Ru", "Eng"};
  for (int i = 0; i < 2; ++i) {
    std::string data = std::string("menu_") + langs[i];
    write(data + "_prefs.txt",
          std::string("prefs set Language string ") + langs[i] + "\nprefs set ChooseLanguage int 1\nquit\n");
    auto prep = start(data + "_prep", data, data + "_prefs.txt", true);
    ASSERT_EQ(finish(*prep, 30), 0) << prep->err();
    write(data + ".txt", "frames 40\nscene\nscreenshot " + data + ".png\nquit\n");
    auto run = start(data, data, data + ".txt", false);
    ASSERT_EQ(finish(*run, 60), 0) << run->out() << run->err();
    EXPECT_NE(run->out().find("> scene: 0 "), std::string::npos);
    ASSERT_TRUE(shots[i].load(path(data + ".png").string())) << run->out() << run->err();
    expect_a_real_frame(shots[i]);
    EXPECT_GT(shots[i].bright_fraction(430, 275, 850, 585, 200), 0.004f) << langs[i] << ": no button captions";
    EXPECT_GT(shots[i].bright_fraction(300, 80, 980, 200, 200), 0.02f) << langs[i] << ": no title";
  }
  // Same layout, other words: the captions differ, the title does not.
  double caption_diff = 0, title_diff = 0;
  for (int y = 275; y < 585; ++y)
    for (int x = 430; x < 850; ++x) caption_diff += std::fabs(shots[0].luma(x, y) - shots[1].luma(x, y));
  for (int y = 80; y < 200; ++y)
    for (int x = 300; x < 980; ++x) title_diff += std::fabs(shots[0].luma(x, y) - shots[1].luma(x, y));
  EXPECT_GT(caption_diff / (420.0 * 310.0), 2.0);
  EXPECT_LT(title_diff / (680.0 * 120.0), 1.0);
}

TEST_F(ClientShot, LobbyRoomPanelWithItsPlayerList) {
  LoopbackServer server(dir_.path(), {.args = {"--log-level", "info"}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  use_server(server);
  write("room.txt",
        "prefs set ChooseLanguage int 1\nframes 5\nclick StartButton\nwait 3\nclick CreateRoomButton\nwait 3\n"
        "find PlayerListItem\nprint Players\nscreenshot room.png\nquit\n");
  auto run = start("room", "room", "room.txt", false);
  ASSERT_EQ(finish(*run, 60), 0) << run->out() << run->err();
  std::string out = run->out();
  EXPECT_NE(out.find("> find PlayerListItem: PlayerListItem(Clone)"), std::string::npos) << out;
  EXPECT_NE(out.find("1/4"), std::string::npos) << out;
  Picture p;
  ASSERT_TRUE(p.load(path("room.png").string()));
  expect_a_real_frame(p);
  EXPECT_GT(p.bright_fraction(440, 20, 840, 160, 200), 0.01f) << "room name and player count";
  EXPECT_GT(p.bright_fraction(200, 560, 1080, 660, 200), 0.005f) << "start and leave buttons";
}

// The host's window in a match with a second (headless) player: both avatars exist and
// the view shows the world, not just the clear colour.
TEST_F(ClientShot, MatchWithTwoPlayers) {
  LoopbackServer server(dir_.path(), {.args = {"--log-level", "info"}});
  ASSERT_TRUE(server.ready()) << server.why_not();
  use_server(server);
  write("host.txt",
        "prefs set ChooseLanguage int 1\nframes 5\nclick StartButton\nwait 3\nclick CreateRoomButton\n"
        "until 40 text Players 2/4\nclick StartGameButton\nuntil 40 scene Match\nuntil 30 count UserName 2\nwait 3\n"
        "scene\nfind UserName\nscreenshot match.png\nquit\n");
  write("guest.txt",
        "prefs set ChooseLanguage int 1\nframes 5\nclick StartButton\nwait 4\nclick RandomButton\nwait 30\nquit\n");
  auto host = start("host", "host", "host.txt", false);
  // The guest's script is timed from its start to find the host's room.
  ASSERT_TRUE(host->wait_for_output("> click StartButton: ok", 60)) << host->out() << host->err();
  auto guest = start("guest", "guest", "guest.txt", true);
  ASSERT_EQ(finish(*host, 90), 0) << host->out() << host->err();
  std::string out = host->out();
  EXPECT_NE(out.find("> scene: 2 Match"), std::string::npos) << out;
  auto found = out.find("> find UserName: ");
  ASSERT_NE(found, std::string::npos) << out;
  std::string line = out.substr(found, out.find('\n', found) - found);
  EXPECT_NE(line.find(", "), std::string::npos) << "two avatars expected: " << line;
  Picture p;
  ASSERT_TRUE(p.load(path("match.png").string()));
  expect_a_real_frame(p);
  // The world must show more than the camera's clear colour (taken from the top-left
  // corner of the 3D area) in the middle of the view, where the players stand.
  const unsigned char* clear = p.at(5, 300);
  long drawn = 0, total = 0;
  for (int y = 150; y < 450; ++y)
    for (int x = 300; x < 980; ++x, ++total) {
      const unsigned char* c = p.at(x, y);
      drawn += std::abs(c[0] - clear[0]) + std::abs(c[1] - clear[1]) + std::abs(c[2] - clear[2]) > 12;
    }
  EXPECT_GT(static_cast<double>(drawn) / static_cast<double>(total), 0.02)
      << "only the clear colour: no level, no avatar";
}

}  // namespace
}  // namespace hw::test
