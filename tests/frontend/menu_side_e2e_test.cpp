// The menu side of the game in the real client under a virtual display, walked as a player
// would through the automation console, on a fresh data folder: the language window that
// opens by itself (its title, the flag on the language button following the choice,
// Escape closing it), the skin shop's captions for the worn skin, the car choice box left
// without choosing, solo play through the loading screen that shows its percentage, the
// lobby's title, and a region nobody serves, whose panel quits the game. Each screen is
// photographed at a desktop and at a phone-like window and its controls checked for
// overlap.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "layout_check.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

struct Size {
  int width, height;
  bool whole_road;  // the workshop and solo play too (their screens do not scale)
};

std::string road(bool whole) {
  std::string s =
      "frames 5\n"
      "wait 1.5\n"
      // The first start: the window has opened by itself, the Russian flag on the button.
      "print FlagRu\n"
      "click LanguageEng\n"
      "frames 12\n"
      "print FlagEng\n"
      "print FlagRu\n"
      "print LanguageTitle\n"
      "elements\n"
      "screenshot language.png\n"
      "key escape press\n"
      "wait 0.6\n"
      "prefs get ChooseLanguage\n"
      "elements\n"
      "screenshot menu.png\n"
      // The button opens the window again; its flag follows the next choice too.
      "click LanguageButton\n"
      "wait 0.6\n"
      "click LanguagePor\n"
      "frames 2\n"
      "print FlagPor\n"
      "click LanguageEng\n"
      "frames 2\n"
      "click LanguageClose\n"
      "wait 0.6\n"
      "find FPSUnlock\n"
      // The shop: skin 0 is worn; skin 3 is owned, taken, browsed away from and back to.
      "click OpenSkinShop\n"
      "frames 6\n"
      "print Price\n"
      "print ShopCoinsCaption\n"
      "click ArrowRight\n"
      "click ArrowRight\n"
      "click ArrowRight\n"
      "frames 2\n"
      "print Price\n"
      "click BuyButton\n"
      "frames 2\n"
      "print Price\n"
      "click ArrowRight\n"
      "frames 2\n"
      "print Price\n"
      "click ArrowLeft\n"
      "frames 2\n"
      "print Price\n"
      "screenshot shop.png\n"
      "click \"SkinShop Close\"\n"
      "frames 3\n";
  if (whole)
    s += "click WorkshopButton\n"
         "frames 20\n"
         "click \"Choose another car\"\n"
         "frames 3\n"
         "texts\n"
         "screenshot car_choice.png\n"
         "click \"Back to garage\"\n"
         "frames 3\n"
         "texts\n"
         "click \"Main menu\"\n"
         "frames 20\n"
         "click SoloButton\n"
         "until 5 scene MatchLoading\n"
         // Past the screen's first tenth of a second, within its four loading frames.
         "wait 0.1\n"
         "frames 2\n"
         "print LoadPercent\n"
         "screenshot loading.png\n"
         "find loadme\n"
         "until 30 scene Match\n"
         "frames 10\n"
         "find UserName\n"
         "key escape press\n"
         "frames 3\n"
         "click PauseLeaveButton\n"
         "until 10 scene Menu\n"
         "frames 5\n";
  // The global chat's Rooms button goes to the lobby as the menu's Play does.
  s += "click GlobalChatButton\n"
       "frames 3\n"
       "screenshot globalchat.png\n"
       "click GlobalChatRoomsButton\n"
       "until 10 object MultiplayerTitle\n"
       "frames 5\n"
       "print MultiplayerTitle\n"
       "elements\n"
       "screenshot lobby.png\n"
       "click BackToMenuButton\n"
       "until 10 scene Menu\n"
       "frames 10\n"
       // Asia points at a port nobody serves: the lobby cannot connect.
       "click OpenSettings\n"
       "frames 3\n"
       "click Asia\n"
       "frames 2\n"
       "click CloseSettings\n"
       "frames 3\n"
       "click StartButton\n"
       "until 30 object ConnectionLost\n"
       "frames 5\n"
       "elements\n"
       "screenshot lost.png\n"
       "click ConnectionQuitButton\n"
       "frames 5\n"
       "print StillRunning\n";
  return s;
}

std::string text_of(const std::string& print_line) {
  std::smatch m;
  return std::regex_search(print_line, m, std::regex(R"re(text="(.*)"$)re")) ? std::string(m[1]) : "<no text>";
}

bool active(const std::string& print_line) { return print_line.rfind("active=true", 0) == 0; }

class MenuSideRoad : public ::testing::TestWithParam<Size> {};

TEST_P(MenuSideRoad, EachPlacedControlDoesItsJobForAPlayer) {
  const Size size = GetParam();
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  const std::string served = server.address() + "\n";
  write_file(dir.path() / "regions.txt",
             "eu = " + served + "ru = " + served + "us = " + served + "asia = 127.0.0.1:1\n");
  write_file(dir.path() / "road.txt", road(size.whole_road));
  const std::string window = std::to_string(size.width) + "x" + std::to_string(size.height);
  Child run(scripted_client(dir.file("data"), "road.txt",
                            {"--region-config", "regions.txt", "--no-embedded-server", "--size", window}),
            dir.path(), "road", {{"DISPLAY", display.display()}});
  auto code = run.wait(180);
  const std::string out = run.out();
  SCOPED_TRACE(out + run.err());
  ASSERT_TRUE(code.has_value()) << "still running";
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(out.find(": error"), std::string::npos);

  // The language window and the flag that follows the choice; Escape closed the window.
  auto prints = [&](const std::string& name) { return script_results(out, "print " + name); };
  ASSERT_EQ(prints("FlagRu").size(), 2u);
  EXPECT_TRUE(active(prints("FlagRu")[0]));
  EXPECT_FALSE(active(prints("FlagRu")[1]));
  ASSERT_EQ(prints("FlagEng").size(), 1u);
  EXPECT_TRUE(active(prints("FlagEng")[0]));
  EXPECT_EQ(text_of(prints("LanguageTitle").at(0)), "Choose a language");
  ASSERT_EQ(prints("FlagPor").size(), 1u);
  EXPECT_TRUE(active(prints("FlagPor")[0]));
  EXPECT_EQ(script_result(out, "prefs get ChooseLanguage"), "int 1");
  auto listings = element_listings(out);
  ASSERT_EQ(listings.size(), 4u);
  EXPECT_TRUE(
      layout_is_clean(listings[0], {"LanguageRu", "LanguageEng", "LanguagePor", "LanguageUkr", "LanguageClose"}));
  EXPECT_TRUE(layout_is_clean(listings[1], {"LanguageButton", "StartButton", "ExitButton"}));
  for (const auto& e : listings[1]) EXPECT_NE(e.name, "LanguageClose") << "the window is closed";
  EXPECT_EQ(script_result(out, "find FPSUnlock"), "SettingsComponents") << "the menu fixes the frame rate";

  // The worn skin reads as selected wherever the browsing starts.
  std::vector<std::string> captions;
  for (const auto& p : prints("Price")) captions.push_back(text_of(p));
  EXPECT_EQ(captions, (std::vector<std::string>{"SELECTED", "SELECT", "SELECTED", "SELECT", "SELECTED"}));
  EXPECT_EQ(text_of(prints("ShopCoinsCaption").at(0)), "Coins:");

  if (size.whole_road) {
    auto texts = script_results(out, "texts");
    std::string all;
    for (auto& t : texts) all += t + "\n";
    auto back = all.find("\"Back to garage\"");
    ASSERT_NE(back, std::string::npos) << all;
    EXPECT_LT(all.find("\"Choose car\""), back);
    EXPECT_NE(all.find("\"RACE!\"", back), std::string::npos) << "back in the garage";
    EXPECT_TRUE(std::regex_match(text_of(prints("LoadPercent").at(0)), std::regex(R"(\d+%)")))
        << prints("LoadPercent").at(0);
    EXPECT_EQ(script_result(out, "find loadme"), "loadme");
    EXPECT_NE(script_result(out, "find UserName"), "(none)") << "the solo avatar is in the match";
  }

  // The lobby's title, then the panel of a region nobody serves, whose button quits.
  EXPECT_EQ(text_of(prints("MultiplayerTitle").at(0)), "Multiplayer");
  EXPECT_TRUE(layout_is_clean(listings[2], {"CreateRoomButton", "BackToMenuButton"}));
  EXPECT_TRUE(layout_is_clean(listings[3], {"ConnectionBackButton", "ConnectionQuitButton"}));
  EXPECT_NE(out.find("> click ConnectionQuitButton: ok"), std::string::npos);
  EXPECT_TRUE(prints("StillRunning").empty()) << "the game quit";
  EXPECT_NE(read_file(dir.path() / "data" / "hushwood.log").find("game: exit"), std::string::npos);

  EXPECT_NE(out.find("> click GlobalChatRoomsButton: ok"), std::string::npos);
  std::vector<std::string> shots = {"language", "menu", "shop", "globalchat", "lobby", "lost"};
  if (size.whole_road) shots.insert(shots.end(), {"car_choice", "loading"});
  for (const std::string& name : shots) {
    Picture p;
    ASSERT_TRUE(p.load((dir.path() / (name + ".png")).string())) << name;
    EXPECT_EQ(p.width, size.width) << name;
    EXPECT_EQ(p.height, size.height) << name;
    EXPECT_GT(p.distinct_colors(), 12) << name << ": blank frame";
    EXPECT_GT(p.bright_fraction(0, 0, p.width, p.height, 200), 0.001f) << name << ": no text to read";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuSideRoad, ::testing::Values(Size{1280, 720, true}, Size{960, 432, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace hw::test
