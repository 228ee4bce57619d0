// End to end in the real client under a virtual display: the generated bodies where a
// player meets them. The character screen shows a person, and the arrow shows another of
// a different build; in a match the avatar wears a skinned humanoid and the level's
// monster and the networked Weeper wear the Weeper's body, which the player sees ahead in
// the forest. Skipped when no display can be started.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "display_fixture.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

class BodiesE2E : public OnDisplay<> {
 protected:
  std::string file(const std::string& name) const { return (dir_.path() / name).string(); }
  std::unique_ptr<Child> client(const std::string& name, const std::string& script,
                                std::vector<std::string> extra = {}) {
    std::ofstream(dir_.path() / (name + ".txt")) << script;
    extra.insert(extra.begin(), "--no-embedded-server");
    std::vector<std::string> args = scripted_client(file(name + "_data"), name + ".txt", extra);
    return std::make_unique<Child>(args, dir_.path(), name, display_env());
  }
  // Pixels of a rectangle (top-left origin) that two pictures disagree on.
  static double differing(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    long n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += std::fabs(a.luma(x, y) - b.luma(x, y)) > 20;
    return static_cast<double>(n) / ((x1 - x0) * (y1 - y0));
  }

  TempDir dir_;
};

TEST_F(BodiesE2E, TheCharacterScreenShowsPeopleOfDifferentBuilds) {
  auto c = client("chars",
                  "prefs set ChooseLanguage int 1\nframes 3\nclick OpenCharacters\nframes 6\nfind HumanoidBody\n"
                  "screenshot first.png\nclick ArrowToRight\nframes 8\nscreenshot second.png\nquit\n");
  auto code = c->wait(90);
  ASSERT_EQ(code.value_or(-1), 0) << c->out() << c->err();
  std::string found = script_result(c->out(), "find HumanoidBody");
  EXPECT_NE(found.find("Figure"), std::string::npos) << found;
  Picture first, second;
  ASSERT_TRUE(first.load(file("first.png")));
  ASSERT_TRUE(second.load(file("second.png")));
  // The person stands in the middle, above the carousel: lit, and not the night behind it.
  EXPECT_GT(first.bright_fraction(600, 290, 680, 430, 90), 0.05f) << "no figure in the middle";
  // The next character is taller and darker-skinned, in other trousers.
  EXPECT_GT(differing(first, second, 560, 250, 720, 430), 0.03);
}

TEST_F(BodiesE2E, InAMatchTheAvatarAndTheWeeperWearGeneratedBodies) {
  LoopbackServer server(dir_.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir_.path());
  // Alone in a room: start, look for the bodies, then stand in the forest some metres short
  // of where the level's Weeper begins its rounds, facing it.
  auto host = client("host",
                     "prefs set ChooseLanguage int 1\nframes 5\nclick StartButton\nwait 3\nclick CreateRoomButton\n"
                     "wait 3\nclick StartGameButton\nuntil 30 scene Match\nwait 2\nfind HumanoidBody\nfind WeeperBody\n"
                     "find SkinnedMeshRenderer\nteleport mine:Player 40 0 21\nframes 6\nscreenshot weeper.png\nquit\n",
                     {"--region-config", "regions.txt"});
  auto code = host->wait(120);
  ASSERT_EQ(code.value_or(-1), 0) << host->out() << host->err();
  std::string out = host->out();
  EXPECT_NE(script_result(out, "find HumanoidBody").find("ActorNumber"), std::string::npos) << out;
  std::string weepers = script_result(out, "find WeeperBody");
  EXPECT_NE(weepers.find("Slender"), std::string::npos) << "the level's monster: " << weepers;
  EXPECT_NE(weepers.find("Weeper(Clone)"), std::string::npos) << "the networked Weeper: " << weepers;
  Picture p;
  ASSERT_TRUE(p.load(file("weeper.png")));
  ASSERT_EQ(p.width, 1280);
  EXPECT_GT(p.distinct_colors(), 12);
}

}  // namespace
}  // namespace hw::test
