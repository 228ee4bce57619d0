// The generated night through the real client under a virtual display, as a player walks
// it: the menu stands in front of the forest, and a tap takes up the lantern by the path;
// in a solo match the player takes the flashlight from its crate with a tap and looks down
// the path, where the cone lights the ground and the trees beside it. Loose checks: many
// colours (textures, not flat boxes), not too dark to see, the cone brighter than the dark
// beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(NightLookE2E, MenuForestAndTheFlashlightConeInAMatch) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  std::ofstream(dir.path() / "night.txt")
      << "prefs set Language string Eng\nprefs set ChooseLanguage int 1\nprefs set SettingShadow int 1\n"
         "frames 5\nscreenshot menu.png\ntapon MenuLantern\nframes 5\nprint MenuLantern\nscreenshot held.png\n"
         "click SoloButton\nuntil 90 scene 2\nwait 3\n"
         // The flashlight lies on a crate by the road; standing just south of it, it shows
         // low in the middle of the view, where the tap lands.
         "teleport mine:Player -24 0 -48\nwait 1\nscreenshot dark.png\n"
         "teleport mine:Player -27 0 -59.6\nwait 1\ntap 640 75\nwait 1\n"
         "teleport mine:Player -24 0 -48\nwait 1\nscreenshot lit.png\nquit\n";
  Child client(scripted_client(dir.path() / "data", "night.txt", {"--no-embedded-server"}), dir.path(), "night",
               std::map<std::string, std::string>{{"DISPLAY", display.display()}});
  auto code = client.wait(300);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_NE(out.find("> until 90 scene 2: ok"), std::string::npos);
  EXPECT_NE(out.find("> tap 640 75: ok"), std::string::npos);

  Picture menu;
  ASSERT_TRUE(menu.load((dir.path() / "menu.png").string()));
  ASSERT_EQ(menu.width, 1280);
  EXPECT_GT(menu.distinct_colors(), 2000) << "the menu's forest should be textured, not flat";
  // Behind the buttons: dark, but not black.
  float behind = menu.mean_luma(0, 100, 400, 600);
  EXPECT_GT(behind, 10) << "too dark to see the forest";
  EXPECT_LT(behind, 120) << "not a night any more";

  // A tap on the lantern by the path takes it up, in front of the view, right of the buttons.
  const std::string held = "> print MenuLantern: active=true position=(";
  auto at = out.find(held);
  ASSERT_NE(at, std::string::npos);
  float hx = 0, hy = 0, hz = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at + held.size(), "%f, %f, %f", &hx, &hy, &hz), 3);
  EXPECT_NEAR(hx, 0.68f, 0.05f);
  EXPECT_NEAR(hz, -4.4f, 0.1f);
  Picture in_hand;
  ASSERT_TRUE(in_hand.load((dir.path() / "held.png").string()));
  EXPECT_GT(in_hand.mean_luma(870, 300, 950, 400), menu.mean_luma(870, 300, 950, 400) + 10)
      << "the lantern should glow in front of the view";

  Picture lit;
  ASSERT_TRUE(lit.load((dir.path() / "lit.png").string()));
  ASSERT_EQ(lit.width, 1280);
  EXPECT_GT(lit.distinct_colors(), 2000);
  // The view's exposure adapts to the lamp in sight, so the whole picture shifts; what the
  // beam does is lift the path ahead against its surroundings, compared with the same view
  // before the flashlight was taken. The surroundings are the floor at the right edge, out
  // of the beam and beyond the flashlight in hand (which ends at about x 1115).
  Picture dark;
  ASSERT_TRUE(dark.load((dir.path() / "dark.png").string()));
  auto lift = [](const Picture& p) { return p.mean_luma(540, 420, 740, 520) - p.mean_luma(1140, 420, 1270, 480); };
  EXPECT_GT(lift(lit), lift(dark) + 5) << "the flashlight's cone should light the path ahead";
  EXPECT_LT(lit.mean_luma(300, 80, 500, 200), 60) << "the sky stays night";
}

}  // namespace
}  // namespace hw::test
