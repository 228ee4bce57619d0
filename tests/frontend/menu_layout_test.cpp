// The menu screens under a virtual display at a small and a large window: every control
// that takes taps is inside the window, no two overlap, every caption lies within its
// control (read through the `elements` automation command), and each screen's picture is
// a real frame. Skipped when no display can be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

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

class MenuLayout : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay(); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (display_->display().empty()) GTEST_SKIP() << display_->why_not();
  }
  static VirtualDisplay* display_;
  TempDir dir_;
};

VirtualDisplay* MenuLayout::display_ = nullptr;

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
  Child run(args, dir_.path(), "menu", std::map<std::string, std::string>{{"DISPLAY", display_->display()}});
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

INSTANTIATE_TEST_SUITE_P(WindowSizes, MenuLayout, ::testing::Values(std::pair{800, 600}, std::pair{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace hw::test
