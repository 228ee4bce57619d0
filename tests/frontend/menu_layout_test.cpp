// The menu screens under a virtual display at a small and a large window: every control
// that takes taps is inside the window, no two overlap, every caption lies within its
// control (read through the `elements` automation command), and each screen's picture is
// a real frame. Skipped when no display can be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "display_fixture.hpp"
#include "layout_check.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// A screen of the menu: how to reach it from the main menu, the controls it must offer, and
// how to go back.
struct MenuScreen {
  std::string name;
  std::string enter;  // script lines
  std::vector<std::string> controls;
  std::string leave;
};

const std::vector<MenuScreen>& screens() {
  static const std::vector<MenuScreen> all = {
      {"main_menu",
       "",
       {"StartButton", "SoloButton", "OpenSettings", "ExitButton", "LanguageButton", "NicknameInput", "OpenSkinShop",
        "OpenCharacters", "OpenCarColours", "LanGamesButton"},
       ""},
      {"language",
       "click LanguageButton\nwait 1\n",
       {"LanguageRu", "LanguageEng", "LanguageClose"},
       "click LanguageClose\nwait 1\n"},
      {"settings",
       "click OpenSettings\n",
       {"Low", "Medium", "High", "ShadowsOn", "ShadowsOff", "SensitivitySlider", "MusicSlider", "VolumeSlider",
        "Europe", "Asia", "EffectsOn", "CloseSettings"},
       "click CloseSettings\n"},
      {"skins",
       "click OpenSkinShop\n",
       {"ArrowRight", "AcceptSkin", "WatchVideoButton", "SkinShop Close"},
       "click \"SkinShop Close\"\n"},
      {"character",
       "click OpenCharacters\n",
       {"ArrowToRight", "CharacterChooser Close", "CharacterCarousel Button0", "CharacterCarousel Button3"},
       "key escape press\n"},
      {"car_colours",
       "click OpenCarColours\n",
       {"ColourRed", "ColourYellow", "CarColours Close"},
       "key escape press\n"},
      {"lan_games",
       "click LanGamesButton\n",
       {"LanGamesRefreshButton", "LanGamesCloseButton"},
       "click LanGamesCloseButton\n"},
  };
  return all;
}

class MenuLayout : public OnDisplay<::testing::TestWithParam<std::pair<int, int>>> {
 protected:
  TempDir dir_;
};

TEST_P(MenuLayout, EveryScreenLaysOutWithoutOverlapAndCaptionsInside) {
  auto [w, h] = GetParam();
  std::string size = std::to_string(w) + "x" + std::to_string(h);
  std::string script =
      "prefs set ChooseLanguage int 1\nprefs set Language string Eng\nframes 30\n"
      "find BundleWebLoader\n";
  for (const MenuScreen& s : screens())
    // A screen has laid itself out and finished its fade-in within a few frames.
    script += s.enter + "frames 6\nelements\nscreenshot " + s.name + "_" + size + ".png\n" + s.leave;
  script += "quit\n";
  std::ofstream(dir_.path() / "menu.txt") << script;
  std::vector<std::string> args{program_path("hushwood").string(),
                                "--data-dir",
                                (dir_.path() / "data").string(),
                                "--script",
                                "menu.txt",
                                "--no-embedded-server",
                                "--quit-after-script",
                                "--size",
                                size};
  // No bundle by default, and none when the address is given empty.
  if (w < 1000) args.insert(args.end(), {"--bundle-url", ""});
  Child run(args, dir_.path(), "menu", display_env());
  auto code = run.wait(120);
  ASSERT_TRUE(code.has_value()) << "the client did not finish";
  EXPECT_EQ(*code, 0) << run.out() << run.err();
  std::string out = run.out();
  // No bundle address was given, so no loader and no busy indicator.
  EXPECT_NE(out.find("> find BundleWebLoader: (none)"), std::string::npos) << out;

  auto listings = element_listings(out);
  ASSERT_EQ(listings.size(), screens().size()) << out;
  for (std::size_t i = 0; i < screens().size(); ++i) {
    const MenuScreen& s = screens()[i];
    EXPECT_TRUE(layout_is_clean(listings[i], s.controls)) << s.name << " at " << size;
    for (const auto& t : listings[i]) {
      EXPECT_GE(t.rect.x, 0.0f) << s.name << ": " << t.name << " leaves the window at " << size;
      EXPECT_GE(t.rect.y, 0.0f) << s.name << ": " << t.name << " leaves the window at " << size;
      EXPECT_LE(t.rect.x_max(), static_cast<float>(w) + 0.5f) << s.name << ": " << t.name << " at " << size;
      EXPECT_LE(t.rect.y_max(), static_cast<float>(h) + 0.5f) << s.name << ": " << t.name << " at " << size;
    }
    Picture p;
    ASSERT_TRUE(p.load((dir_.path() / (s.name + "_" + size + ".png")).string())) << s.name;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_GT(p.distinct_colors(), 12) << s.name << ": blank frame";
    EXPECT_GT(p.bright_fraction(0, 0, p.width, p.height, 200), 0.001f) << s.name << ": no text to read";
  }
  // The layout scales with the window: the main menu's play button keeps its share of it
  // (the menu builds it 76 of the 720 reference pixels tall).
  auto start = std::find_if(listings[0].begin(), listings[0].end(), [](auto& t) { return t.name == "StartButton"; });
  ASSERT_NE(start, listings[0].end());
  float scale = std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f);
  EXPECT_NEAR(start->rect.height, 76.0f * scale, 1.0f) << size;
}

// The skin shop's captions are the longest of the menu's and change with the language: each
// of the four is chosen through the language window as a player does, then the main menu
// and the shop are laid out (its captions clear of their buttons' sides), and the buy
// button's lone captions ("SELECTED" on the skin worn, the not-enough caption after a buy
// without coins) are pictured: they sit in the middle of the button and read bright, though
// the button takes no tap while the skin is worn; so does the coin balance over the shop.
class SkinShopLayout : public MenuLayout {};

TEST_P(SkinShopLayout, CaptionsFitAndTheBuyButtonsLoneCaptionIsCentredAndBrightInEveryLanguage) {
  auto [w, h] = GetParam();
  std::string size = std::to_string(w) + "x" + std::to_string(h);
  const std::vector<std::string> languages{"Ru", "Eng", "Por", "Ukr"};
  std::string script = "prefs set ChooseLanguage int 1\nframes 20\n";
  for (const std::string& l : languages)
    script += "click LanguageButton\nwait 1\nclick Language" + l + "\nwait 1\nclick LanguageClose\nwait 1\n" +
              "elements\nclick OpenSkinShop\nframes 6\nelements\nscreenshot selected_" + l +
              ".png\nclick ArrowRight\nframes 6\nelements\nclick BuyButton\nframes 1\nscreenshot poor_" + l +
              ".png\nprint Price\nclick \"SkinShop Close\"\nframes 3\n";
  script += "quit\n";
  std::ofstream(dir_.path() / "shop.txt") << script;
  Child run(scripted_client(dir_.path() / "data", "shop.txt", {"--no-embedded-server", "--size", size}), dir_.path(),
            "shop", display_env());
  auto code = run.wait(120);
  ASSERT_TRUE(code.has_value()) << "the client did not finish";
  EXPECT_EQ(*code, 0) << run.out() << run.err();
  const std::string out = run.out();
  auto listings = element_listings(out);
  ASSERT_EQ(listings.size(), 3 * languages.size()) << out;
  auto prices = script_results(out, "print Price");
  ASSERT_EQ(prices.size(), languages.size()) << out;
  int poor_judged = 0;
  for (std::size_t k = 0; k < languages.size(); ++k) {
    const std::string& l = languages[k];
    EXPECT_TRUE(layout_is_clean(listings[3 * k], {"OpenSkinShop", "OpenCharacters", "OpenCarColours"}))
        << "main menu in " << l << " at " << size;
    EXPECT_TRUE(layout_is_clean(listings[3 * k + 1], {"SkinShop Close", "AcceptSkin", "WatchVideoButton"}))
        << "skin shop in " << l << " at " << size;
    EXPECT_TRUE(layout_is_clean(listings[3 * k + 2], {"BuyButton"})) << "a skin for sale in " << l << " at " << size;
    auto buy = std::find_if(listings[3 * k + 2].begin(), listings[3 * k + 2].end(),
                            [](auto& t) { return t.name == "BuyButton"; });
    ASSERT_NE(buy, listings[3 * k + 2].end()) << l;
    // The button's inside, clear of its rim, in the picture's top-left origin.
    const int x0 = static_cast<int>(buy->rect.x) + 6, x1 = static_cast<int>(buy->rect.x_max()) - 6;
    const int y0 = h - static_cast<int>(buy->rect.y_max()) + 6, y1 = h - static_cast<int>(buy->rect.y) - 6;
    auto judge = [&](const std::string& picture, const char* what) {
      Picture p;
      ASSERT_TRUE(p.load((dir_.path() / picture).string())) << picture;
      // Caption pixels: a faded caption stays under this, the button's face far under it.
      constexpr float kBright = 185.0f;
      double n = 0, sum_x = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (p.luma(x, y) > kBright) {
            ++n;
            sum_x += x;
          }
      ASSERT_GT(n, 50) << what << " in " << l << " at " << size << " is faint or missing";
      const double centre = (buy->rect.x + buy->rect.x_max()) / 2;
      EXPECT_NEAR(sum_x / n, centre, 0.06 * buy->rect.width) << what << " in " << l << " at " << size;
    };
    judge("selected_" + l + ".png", "the selected caption");
    {
      // The coin balance in the top right corner (the "0" left of the coin) reads as bright
      // over the shop as over the menu.
      Picture p;
      ASSERT_TRUE(p.load((dir_.path() / ("selected_" + l + ".png")).string()));
      const float s = std::min(static_cast<float>(w) / 1280.0f, static_cast<float>(h) / 720.0f);
      const int cx = static_cast<int>(0.88f * static_cast<float>(w)),
                cy = static_cast<int>(0.07f * static_cast<float>(h));
      const int bx0 = cx + static_cast<int>(40 * s), bx1 = cx + static_cast<int>(72 * s);
      const int by0 = cy - static_cast<int>(20 * s), by1 = cy + static_cast<int>(20 * s);
      EXPECT_GT(p.bright_fraction(bx0, by0, bx1, by1, 185.0f), 0.03f)
          << "the balance is dim in " << l << " at " << size;
    }
    // The not-enough caption shows for half a second, the price hidden meanwhile: a frame
    // slow enough to outlast it leaves nothing to judge in that language.
    if (prices[k].rfind("active=false", 0) == 0) {
      judge("poor_" + l + ".png", "the not-enough caption");
      ++poor_judged;
    }
  }
  EXPECT_GT(poor_judged, 0) << "the not-enough caption was never on the screen when pictured";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SkinShopLayout, ::testing::Values(std::pair{800, 600}, std::pair{1280, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

INSTANTIATE_TEST_SUITE_P(WindowSizes, MenuLayout, ::testing::Values(std::pair{800, 600}, std::pair{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace hw::test
