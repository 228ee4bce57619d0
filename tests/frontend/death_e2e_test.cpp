// End to end: the rewarded video and death in the real client, driven by automation scripts.
// The shop's video button: a video closed early pays nothing, one watched to the end pays the
// amount of docs/economy.md. Then a solo match: the player dies (damage by name), the death
// panel offers the house video, which is watched to its end through clicks, and the player is
// back where they fell with the coins they had.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// The house video as shipped counts 15 s; a shorter one keeps the run short.
constexpr const char* kVideoSeconds = "3";

std::string run(TempDir& dir, const std::string& name, const std::string& script,
                const std::vector<std::string>& extra = {}) {
  write_file(dir.path() / (name + ".txt"), script);
  std::vector<std::string> argv = {
      program_path("hushwood").string(), "--headless",  "--data-dir", (dir.path() / "data").string(),
      "--house-video-seconds",           kVideoSeconds, "--script",   name + ".txt"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  Child c(argv, dir.path(), name);
  auto code = c.wait(120);
  EXPECT_TRUE(code) << name << " did not end";
  if (code) { EXPECT_EQ(*code, 0) << name << "\n" << c.out() << c.err(); }
  return c.out() + c.err();
}

float component(const std::string& text, const std::string& key) {
  auto at = text.find(key);
  return at == std::string::npos ? NAN : std::strtof(text.c_str() + at + key.size(), nullptr);
}

TEST(DeathE2E, TheShopsVideoPaysOnlyWhenWatchedToTheEndAndASoloDeathIsWatchedBackToLife) {
  TempDir dir;
  // The shop first: the coins it brings must come through the death untouched.
  std::string shop = run(dir, "shop",
                         "frames 10\nprefs set Language string Eng\nuntil 5 object WindowBack\nclick LanguageClose\n"
                         "wait 0.4\nclick OpenSkinShop\nframes 20\n"
                         "prefs get coinsFinal\nclick WatchVideoButton\nwait 1.5\nprint HouseVideoCountdown\n"
                         "click HouseVideoClose\nwait 1\nprint WatchVideoStatus\nprefs get coinsFinal\n"
                         "click WatchVideoButton\nwait 4.5\nprint HouseVideoCountdown\nclick HouseVideoClose\n"
                         "wait 1\nprint WatchVideoStatus\nprefs get coinsFinal\nquit\n");
  {
    SCOPED_TRACE(shop);
    EXPECT_NE(shop.find("> prefs get coinsFinal: int 0"), std::string::npos);
    EXPECT_NE(shop.find("text=\"Reward in "), std::string::npos) << "the first video was on screen";
    EXPECT_NE(shop.find("> print WatchVideoStatus: active=true position=(0.00, 0.00, 0.00) text=\"Closed early: no "
                        "coins\"\n> prefs get coinsFinal: int 0"),
              std::string::npos)
        << "closed early: nothing";
    EXPECT_NE(shop.find("text=\"Reward earned\""), std::string::npos);
    EXPECT_NE(shop.find("> print WatchVideoStatus: active=true position=(0.00, 0.00, 0.00) text=\"+100 coins\"\n"
                        "> prefs get coinsFinal: int 100"),
              std::string::npos)
        << "watched to the end: the amount of docs/economy.md";
    EXPECT_EQ(shop.find("error:"), std::string::npos);
  }

  std::string out = run(dir, "death",
                        "frames 5\nprefs set Language string Eng\nprefs get coinsFinal\nclick SoloButton\n"
                        "until 20 scene Match\nuntil 20 object PagesText\nwait 2\n"
                        "call Health TakeDamage 1000\nwait 0.2\n"
                        "prefs get PosX\nprefs get PosZ\n"
                        "teleport mine:Player -10 1 -55\n"  // the dead keep moving
                        "wait 2.5\nprint DieTitle\n"
                        "click ButtonReward\nwait 1\nprint HouseVideoCountdown\n"
                        "wait 3\nprint HouseVideoCountdown\nclick HouseVideoClose\nwait 1\n"
                        "print \"ActorNumber 1\"\nlog\nprefs get coinsFinal\nquit\n");
  SCOPED_TRACE(out);
  EXPECT_NE(out.find("> call Health TakeDamage 1000: ok"), std::string::npos);
  EXPECT_NE(out.find("> print DieTitle: active=true position=(0.00, 0.00, 0.00) text=\"You died\""), std::string::npos);
  EXPECT_NE(out.find("> click ButtonReward: ok"), std::string::npos);
  EXPECT_NE(out.find("text=\"Reward in 2 s\""), std::string::npos);
  EXPECT_NE(out.find("text=\"Reward earned\""), std::string::npos);
  EXPECT_NE(out.find("> click HouseVideoClose: ok"), std::string::npos);
  EXPECT_NE(out.find("THE NAME IS: "), std::string::npos);
  EXPECT_NE(out.find("Video shown"), std::string::npos);
  EXPECT_NE(out.find("Video closed"), std::string::npos);
  EXPECT_EQ(script_result(out, "prefs get coinsFinal"), "int 100");
  EXPECT_EQ(out.rfind("> prefs get coinsFinal: int 100"), out.rfind("> prefs get coinsFinal:"))
      << "a revival costs and pays nothing";
  // Back where the player fell, not where the dead walked to.
  const float x = component(script_result(out, "prefs get PosX"), "float ");
  const float z = component(script_result(out, "prefs get PosZ"), "float ");
  const std::string me = script_result(out, "print \"ActorNumber 1\"");
  const auto open = me.find("position=(");
  ASSERT_NE(open, std::string::npos) << me;
  float px = NAN, py = NAN, pz = NAN;
  std::sscanf(me.c_str() + open, "position=(%f, %f, %f)", &px, &py, &pz);
  EXPECT_LT(std::abs(px - x), 0.3f) << me;
  EXPECT_LT(std::abs(pz - z), 0.3f) << me;
  EXPECT_GT(std::abs(px + 10) + std::abs(pz + 55), 5.0f) << "not where the dead player walked";
  EXPECT_EQ(out.find("error:"), std::string::npos);
}

TEST(DeathE2E, AnApplicationKeyOfTheWrongFormIsRefusedAtStart) {
  TempDir dir;
  std::string out = run(dir, "badkey", "frames 3\nquit\n", {"--ads-app-key", "12345"});
  EXPECT_NE(out.find("Rewarded video: the application key is refused: it must be 48 hexadecimal characters, this one "
                     "has 5 characters; no video will load"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace hw::test
