// End to end in the real client under a virtual display: a solo player walks up to the
// shed, where the level's zombie comes out, and turns to face it. The frame in which the
// pines behind the shed came into view once never ended on the software rasteriser (its
// anisotropic filter), so the script must run to its end and show the zombie.
#include <gtest/gtest.h>

#include <fstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(ZombieView, TheShedsZombieComesIntoViewWithoutFreezingTheWindow) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  std::ofstream(dir.path() / "zombie.txt") << "prefs set ChooseLanguage int 1\nframes 5\nclick SoloButton\n"
                                              "until 90 scene 2\nwait 2\nteleport mine:Player -18 0 28\nwait 2\n"
                                              "frames 3\nteleport mine:Player -14 0 40\nwait 2\nframes 5\n"
                                              "find SkinnedMeshRenderer\ndrag 700 300 200 300 8\nframes 4\n"
                                              "drag 700 300 400 300 6\nframes 4\nscreenshot zombie.png\nquit\n";
  Child c(scripted_client(dir.path() / "data", "zombie.txt"), dir.path(), "client",
          {{"DISPLAY", display.display()}, {"LP_NUM_THREADS", "2"}});
  auto code = c.wait(120);
  ASSERT_EQ(code.value_or(-1), 0) << "the window froze or failed: " << c.out() << c.err();
  EXPECT_NE(script_result(c.out(), "find SkinnedMeshRenderer").find("ZombieSkin"), std::string::npos) << c.out();
  Picture p;
  ASSERT_TRUE(p.load((dir.path() / "zombie.png").string()));
  ASSERT_EQ(p.width, 1280);
  // The zombie walks at the player, so where it shows varies; the scene must be drawn.
  EXPECT_GT(p.distinct_colors(), 12);
}

}  // namespace
}  // namespace hw::test
