// The workshop shop on a small window, photographed: each price stands on its part's line
// and inside the row, clear of the row's right edge, where the list clips; and a long tip
// ("You don't have enough money!") stays inside its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "display_fixture.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

class WorkshopShopShot : public OnDisplay<> {};

// The rows (top-down) and columns of [x0, x1) x [y0, y1) that hold a white text pixel.
struct Ink {
  int top = -1, bottom = -1, right = -1;
};
Ink ink_in(const Picture& p, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (p.luma(x, y) < 200) continue;
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
      ink.right = std::max(ink.right, x);
    }
  return ink;
}

TEST_F(WorkshopShopShot, PricesSitOnTheirRowsLineAndATipStaysInItsBox) {
  TempDir dir;
  std::ofstream(dir.file("shop.txt")) << "prefs set ChooseLanguage int 1\n"
                                         "prefs set Language string Eng\n"
                                         "frames 20\n"
                                         "click WorkshopButton\n"
                                         "frames 20\n"
                                         "click SHOP\n"
                                         "frames 3\n"
                                         "texts\n"
                                         "screenshot shop.png\n"
                                         // Two shells leave 500; the third is refused.
                                         "tap 100 569\n"
                                         "frames 3\n"
                                         "tap 100 569\n"
                                         "frames 3\n"
                                         "tap 100 569\n"
                                         "frames 3\n"
                                         "texts\n"
                                         "screenshot tip.png\n"
                                         "quit\n";
  Child run(scripted_client(dir.file("data"), "shop.txt", {"--size", "800x600", "--no-embedded-server"}), dir.path(),
            "shop", display_env());
  auto code = run.wait(90);
  ASSERT_TRUE(code.has_value()) << "still running\n" << run.out();
  EXPECT_EQ(*code, 0) << run.out() << run.err();
  // The body tab's first row: the shell, a four-figure price.
  ASSERT_NE(run.out().find("\"  Body shell\" rect=20,558,200,22"), std::string::npos) << run.out();
  ASSERT_NE(run.out().find("\"4000$\""), std::string::npos) << run.out();

  Picture shot;
  ASSERT_TRUE(shot.load(dir.file("shop.png"))) << run.err();
  ASSERT_EQ(shot.width, 800);
  // The row spans x 20..220 and y 20..42 from the top; the name starts at its left, the
  // price ends near its right.
  Ink name = ink_in(shot, 24, 20, 120, 42);
  Ink price = ink_in(shot, 170, 20, 222, 42);
  ASSERT_GE(name.top, 0) << "no name drawn";
  ASSERT_GE(price.top, 0) << "no price drawn";
  EXPECT_LE(price.right, 216) << "the price runs into the row's edge";
  // Same line: the middles of the two texts' ink lie within two pixels.
  EXPECT_NEAR(price.top + price.bottom, name.top + name.bottom, 4)
      << "name rows " << name.top << ".." << name.bottom << ", price rows " << price.top << ".." << price.bottom;

  // The tip box spans x 226..574 and y 150..250 from the top: its text inside, none beside it
  // (the list ends at x 220).
  ASSERT_NE(run.out().find("\"You don't have enough money!\" rect=226,350,348,100"), std::string::npos) << run.out();
  Picture tip;
  ASSERT_TRUE(tip.load(dir.file("tip.png")));
  EXPECT_GE(ink_in(tip, 230, 152, 570, 248).top, 0) << "no tip text drawn";
  EXPECT_LT(ink_in(tip, 221, 152, 226, 248).top, 0) << "the tip runs out of its box on the left";
  EXPECT_LT(ink_in(tip, 575, 152, 600, 248).top, 0) << "the tip runs out of its box on the right";
}

}  // namespace
}  // namespace hw::test
