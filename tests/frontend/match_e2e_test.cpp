// End to end: a solo match in the real client, driven by an automation script that takes
// the avatar to each page (teleport) and ends in the win screen.
#include <gtest/gtest.h>

#include <fstream>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(MatchE2E, SoloMatchThroughTheFourPagesEndsInTheWinScreen) {
  TempDir dir;
  std::ofstream(dir.path() / "solo.txt") << "frames 5\nprefs set Language string Eng\nclick SoloButton\nwait 5\n"
                                            "scene\nprint PagesText\n"
                                            "teleport mine:Player \"Page (0)\"\nwait 1\nprint PagesText\n"
                                            "teleport mine:Player \"Page (1)\"\nwait 1\n"
                                            "teleport mine:Player \"Page (2)\"\nwait 1\n"
                                            "teleport mine:Player \"Page (3)\"\nwait 1\n"
                                            "print PagesText\nprint WinTitle\nprint WinPages\nprint WinCoins\n"
                                            "prefs get coinsFinal\nclick WinMenuButton\nwait 4\nscene\nquit\n";
  Child client({program_path("hushwood").string(), "--headless", "--data-dir", (dir.path() / "data").string(),
                "--script", "solo.txt"},
               dir.path(), "solo");
  auto code = client.wait(120);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  EXPECT_NE(out.find("> scene: 2 Match"), std::string::npos);
  EXPECT_NE(out.find("> print PagesText: active=true position=(0.00, 0.00, 0.00) text=\"Pages 0/4\""),
            std::string::npos);
  EXPECT_NE(out.find("text=\"Pages 1/4\""), std::string::npos);
  EXPECT_NE(out.find("text=\"Pages 4/4\""), std::string::npos);
  EXPECT_NE(out.find("> print WinTitle: active=true position=(0.00, 0.00, 0.00) text=\"You escaped\""),
            std::string::npos);
  EXPECT_NE(out.find("> print WinPages: active=true position=(0.00, 0.00, 0.00) text=\"4/4\""), std::string::npos);
  EXPECT_NE(out.find("text=\"+350\""), std::string::npos);
  EXPECT_NE(out.find("> prefs get coinsFinal: int 350"), std::string::npos);
  EXPECT_NE(out.find("> click WinMenuButton: ok"), std::string::npos);
  EXPECT_NE(out.find("> scene: 0 Menu"), std::string::npos) << "the end screen's button goes back to the menu";
  EXPECT_EQ(out.find("error:"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
