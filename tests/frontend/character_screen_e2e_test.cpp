// End to end in the real client: the character screen's carousel and chooser move
// together on the player's taps (on a card or an arrow), and the chosen character survives a restart, with the
// carousel opening on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "layout_check.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

float centre_x(const std::vector<engine::ui::TapTarget>& listing, const std::string& name) {
  auto it = std::find_if(listing.begin(), listing.end(), [&](const auto& t) { return t.name == name; });
  EXPECT_NE(it, listing.end()) << name << " does not take taps";
  return it == listing.end() ? -1.0f : it->rect.x + it->rect.width / 2;
}

// The screen's middle, from the right arrow (at 0.8 of the width; the left one is hidden
// on the first character).
float middle(const std::vector<engine::ui::TapTarget>& listing) {
  return centre_x(listing, "ArrowToRight") * 0.5f / 0.8f;
}

std::string run_client(TempDir& dir, const std::string& name, const std::string& script) {
  std::ofstream(dir.path() / (name + ".txt")) << script;
  Child c(scripted_client(dir.path() / "d", name + ".txt", {"--headless", "--no-embedded-server"}), dir.path(), name);
  auto code = c.wait(60);
  EXPECT_TRUE(code.has_value()) << name << ": the client did not finish";
  EXPECT_EQ(code.value_or(-1), 0) << c.out() << c.err();
  return c.out();
}

TEST(CharacterScreenE2E, CardAndArrowMoveTheCarouselSelectStoresItAndARestartOpensOnIt) {
  TempDir dir;
  std::string out = run_client(dir, "first",
                               "prefs set ChooseLanguage int 1\nframes 10\nclick OpenCharacters\nframes 20\nelements\n"
                               "click \"CharacterCarousel Button3\"\nframes 40\nelements\n"
                               "click ArrowToLeft\nframes 40\nelements\nclick ButtonSelectCharacter\nframes 2\n"
                               "prefs get CurrentCharacter\nquit\n");
  auto listings = element_listings(out);
  ASSERT_EQ(listings.size(), 3u) << out;
  EXPECT_NEAR(centre_x(listings[0], "CharacterCarousel Button0"), middle(listings[0]), 1.0f)
      << "a first start opens on character 1\n"
      << out;
  // The right arrow is hidden on the last character; the left one stands as far from the middle.
  EXPECT_NEAR(centre_x(listings[1], "CharacterCarousel Button3"), centre_x(listings[1], "ArrowToLeft") * 0.5f / 0.2f,
              1.0f)
      << "a tap on card 4 brought it to the centre\n"
      << out;
  EXPECT_NEAR(centre_x(listings[2], "CharacterCarousel Button2"), middle(listings[2]), 1.0f)
      << "the arrow brought the card before it to the centre\n"
      << out;
  EXPECT_NE(out.find("> prefs get CurrentCharacter: int 2"), std::string::npos) << out;

  out = run_client(dir, "again", "frames 10\nclick OpenCharacters\nframes 20\nelements\nquit\n");
  listings = element_listings(out);
  ASSERT_EQ(listings.size(), 1u) << out;
  EXPECT_NEAR(centre_x(listings[0], "CharacterCarousel Button2"), middle(listings[0]), 1.0f)
      << "the carousel opens on the stored character\n"
      << out;
  EXPECT_EQ(std::count_if(listings[0].begin(), listings[0].end(),
                          [](const auto& t) { return t.name == "ButtonSelectCharacter"; }),
            0)
      << "the stored character shows its marker, not the select button";
}

}  // namespace
}  // namespace hw::test
