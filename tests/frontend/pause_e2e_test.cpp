// End to end: the match's pause menu in the real client. A solo match where Escape opens
// and closes the pause panel, its HUD button opens it by a tap, a setting changes on its
// settings page, the match resumes, and the pause menu's leave button ends on the main
// menu. Under a virtual display, the match's controls, the pause panel, its settings page
// and the help overlay lay out without overlap, captions clear of their edges, at a small
// window in Ukrainian and a large one in English, and their pictures are looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "display_fixture.hpp"
#include "layout_check.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

// The nth result line of `command` (0 first); empty when there are fewer.
std::string nth_result(const std::string& out, const std::string& command, int n) {
  const std::string head = "> " + command + ": ";
  std::size_t at = 0;
  for (int i = 0;; ++i) {
    at = out.find(head, at);
    if (at == std::string::npos) return "";
    if (i == n) break;
    at += head.size();
  }
  std::size_t from = at + head.size();
  return out.substr(from, out.find('\n', from) - from);
}

const engine::ui::TapTarget* target(const std::vector<engine::ui::TapTarget>& listing, const std::string& name) {
  auto it = std::find_if(listing.begin(), listing.end(), [&](const auto& t) { return t.name == name; });
  return it == listing.end() ? nullptr : &*it;
}

TEST(PauseE2E, EscapeAndThePauseButtonOpenThePanelASettingChangesAndLeavingEndsOnTheMenu) {
  TempDir dir;
  // The pause button sits 130 and 55 reference pixels in from the top-right corner of the
  // 1280x720 window: a tap there, origin bottom-left.
  std::ofstream(dir.path() / "pause.txt") << "prefs set ChooseLanguage int 1\nprefs set Language string Eng\n"
                                             "frames 5\nclick SoloButton\nuntil 30 scene Match\n"
                                             "until 20 object FixedJoystick\nwait 1\n"
                                             "print PausePanel\n"
                                             "key escape press\nframes 3\nprint PausePanel\n"
                                             "key escape press\nframes 3\nprint PausePanel\n"
                                             "elements\n"
                                             "tap 1150 665\nframes 3\nprint PausePanel\nprint FixedJoystick\n"
                                             "click PauseSettingsButton\nframes 2\n"
                                             "click High\nframes 2\nprefs get QualityS\nprint QualityValue\n"
                                             "click CloseSettings\nframes 2\n"
                                             "click ResumeButton\nframes 3\nprint PausePanel\nprint FixedJoystick\n"
                                             "tap 1150 665\nframes 3\n"
                                             "click PauseLeaveButton\nuntil 10 scene Menu\nscene\n"
                                             "prefs get ExitSplashScreen\nwait 1\nlog\nquit\n";
  Child client({program_path("hushwood").string(), "--headless", "--data-dir", (dir.path() / "data").string(),
                "--script", "pause.txt"},
               dir.path(), "pause");
  auto code = client.wait(120);
  std::string out = client.out();
  SCOPED_TRACE(out + client.err());
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(nth_result(out, "print PausePanel", 0).rfind("active=false", 0), 0u);
  EXPECT_EQ(nth_result(out, "print PausePanel", 1).rfind("active=true", 0), 0u) << "Escape opens the panel";
  EXPECT_EQ(nth_result(out, "print PausePanel", 2).rfind("active=false", 0), 0u) << "a second Escape closes it";
  // The tapped point lies on the pause button, and the tap opened the panel over the controls.
  auto listings = element_listings(out);
  ASSERT_EQ(listings.size(), 1u);
  const engine::ui::TapTarget* pause = target(listings[0], "PauseButton");
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->rect.contains({1150, 665})) << pause->rect.x << "," << pause->rect.y;
  EXPECT_EQ(nth_result(out, "print PausePanel", 3).rfind("active=true", 0), 0u) << "the HUD button's tap";
  EXPECT_EQ(nth_result(out, "print FixedJoystick", 0).rfind("active=false", 0), 0u);
  EXPECT_EQ(nth_result(out, "click PauseSettingsButton", 0), "ok");
  EXPECT_EQ(nth_result(out, "click High", 0), "ok");
  EXPECT_EQ(nth_result(out, "prefs get QualityS", 0), "int 2");
  EXPECT_NE(nth_result(out, "print QualityValue", 0).find("text=\"High\""), std::string::npos);
  EXPECT_EQ(nth_result(out, "click ResumeButton", 0), "ok");
  EXPECT_EQ(nth_result(out, "print PausePanel", 4).rfind("active=false", 0), 0u);
  EXPECT_EQ(nth_result(out, "print FixedJoystick", 1).rfind("active=true", 0), 0u) << "resume gives the stick back";
  EXPECT_EQ(nth_result(out, "click PauseLeaveButton", 0), "ok");
  EXPECT_EQ(nth_result(out, "scene", 0), "0 Menu");
  EXPECT_EQ(nth_result(out, "prefs get ExitSplashScreen", 0), "int 1");
  EXPECT_NE(out.find("Leaving the match"), std::string::npos);
  EXPECT_EQ(out.find("error:"), std::string::npos);
}

class PauseLayout : public OnDisplay<::testing::TestWithParam<std::pair<int, int>>> {
 protected:
  TempDir dir_;
};

struct PauseScreen {
  std::string name;
  std::string enter;
  std::vector<std::string> controls;
  std::string leave;
};

TEST_P(PauseLayout, ThePausePanelItsSettingsPageAndTheHelpLayOutWithoutOverlap) {
  auto [w, h] = GetParam();
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  // The small window gets the longest captions (Ukrainian), the large one English.
  const std::string language = w < 1000 ? "Ukr" : "Eng";
  const std::vector<PauseScreen> screens = {
      {"hud",
       "",
       {"PauseButton", "ChatOpenButton", "GlobalChatOpenButton", "VoiceButton", "HelpButton", "OpenSettings",
        "JumpButton", "TurnLeftButton", "TurnRightButton"},
       ""},
      {"pause", "click PauseButton\n", {"ResumeButton", "PauseSettingsButton", "PauseLeaveButton"}, ""},
      {"pause_settings",
       "click PauseSettingsButton\n",
       {"Low", "High", "ShadowsOn", "SensitivitySlider", "VolumeSlider", "Europe", "EffectsOn", "CloseSettings"},
       "click CloseSettings\nframes 2\nclick ResumeButton\n"},
      {"help", "click HelpButton\n", {"HelpCloseButton"}, "click HelpCloseButton\n"},
  };
  std::string script = "prefs set ChooseLanguage int 1\nprefs set Language string " + language +
                       "\nframes 10\nclick SoloButton\n"
                       "until 60 scene Match\nuntil 30 object FixedJoystick\nwait 2\n";
  for (const PauseScreen& s : screens)
    script += s.enter + "frames 6\nelements\nscreenshot " + s.name + "_" + size + ".png\n" + s.leave;
  script += "quit\n";
  std::ofstream(dir_.path() / "pause.txt") << script;
  Child run(scripted_client(dir_.path() / "data", "pause.txt", {"--size", size}), dir_.path(), "pause", display_env());
  auto code = run.wait(180);
  ASSERT_TRUE(code.has_value()) << "the client did not finish";
  std::string out = run.out();
  EXPECT_EQ(*code, 0) << out << run.err();

  auto listings = element_listings(out);
  ASSERT_EQ(listings.size(), screens.size()) << out;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const PauseScreen& s = screens[i];
    EXPECT_TRUE(layout_is_clean(listings[i], s.controls)) << s.name << " at " << size << " in " << language;
    for (const auto& t : listings[i]) {
      EXPECT_GE(t.rect.x, 0.0f) << s.name << ": " << t.name << " leaves the window at " << size;
      EXPECT_GE(t.rect.y, 0.0f) << s.name << ": " << t.name << " leaves the window at " << size;
      EXPECT_LE(t.rect.x_max(), static_cast<float>(w) + 0.5f) << s.name << ": " << t.name << " at " << size;
      EXPECT_LE(t.rect.y_max(), static_cast<float>(h) + 0.5f) << s.name << ": " << t.name << " at " << size;
    }
    // An open panel takes every tap: nothing of the match under it is listed.
    if (s.name != "hud") {
      EXPECT_EQ(target(listings[i], "PauseButton"), nullptr) << s.name;
      EXPECT_EQ(target(listings[i], "ChatOpenButton"), nullptr) << s.name;
    }
    Picture p;
    ASSERT_TRUE(p.load((dir_.path() / (s.name + "_" + size + ".png")).string())) << s.name;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_GT(p.distinct_colors(), 12) << s.name << ": blank frame";
    EXPECT_GT(p.bright_fraction(0, 0, p.width, p.height, 200), 0.001f) << s.name << ": no text to read";
  }
  // Kept for a look by hand: HW_PAUSE_SHOTS names a folder to copy the pictures to.
  if (const char* keep = std::getenv("HW_PAUSE_SHOTS"))
    for (const PauseScreen& s : screens) {
      const std::string file = s.name + "_" + size + ".png";
      std::filesystem::copy_file(dir_.path() / file, std::filesystem::path(keep) / file,
                                 std::filesystem::copy_options::overwrite_existing);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, PauseLayout, ::testing::Values(std::pair{800, 600}, std::pair{1920, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace hw::test
