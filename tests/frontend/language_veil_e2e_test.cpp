// End to end: on a first start the language window opens over the main menu by itself, and
// while it is open a finger on a menu button behind it does nothing (the veil under the
// window takes the tap and neither closes the window nor passes the tap on). Once the
// window's close button has closed it, the same tap opens the skin shop.
#include <gtest/gtest.h>

#include <regex>

#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

std::string run_script(TempDir& dir, const std::string& name, const std::string& script) {
  write_file(dir.path() / (name + ".txt"), script);
  Child c({program_path("hushwood").string(), "--headless", "--data-dir", dir.file(name + "-data"),
           "--no-embedded-server", "--script", name + ".txt"},
          dir.path(), name);
  auto code = c.wait(60);
  const std::string out = c.out();
  EXPECT_TRUE(code.has_value()) << "still running";
  if (code) { EXPECT_EQ(*code, 0) << out << c.err(); }
  return out;
}

bool active(const std::string& print_line) { return print_line.rfind("active=true", 0) == 0; }

TEST(LanguageVeilE2E, MenuBehindTheOpenWindowTakesNoTapUntilItsCloseButtonClosesIt) {
  TempDir dir;
  // Where the Skins button lies, read before the window opens (it opens after a second).
  const std::string probe = run_script(dir, "probe", "frames 3\nelements\nquit\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(probe, m, std::regex(R"re("OpenSkinShop" rect=(\d+),(\d+),(\d+),(\d+))re"))) << probe;
  const int x = std::stoi(m[1]) + std::stoi(m[3]) / 2, y = std::stoi(m[2]) + std::stoi(m[4]) / 2;
  const std::string tap = "tap " + std::to_string(x) + " " + std::to_string(y) + "\nframes 6\n";

  // A fresh data folder of its own: the window opens by itself.
  const std::string out = run_script(dir, "road",
                                     "frames 3\nwait 1.5\nelements\n" + tap +
                                         "print Price\nprefs get ChooseLanguage\nelements\n"
                                         "click LanguageClose\nwait 0.6\n" +
                                         tap + "print Price\nquit\n");
  SCOPED_TRACE(out);
  EXPECT_EQ(out.find(": error"), std::string::npos);
  const auto prices = script_results(out, "print Price");
  ASSERT_EQ(prices.size(), 2u);
  EXPECT_FALSE(active(prices[0])) << "the tap went through the open window to the Skins button";
  EXPECT_TRUE(active(prices[1])) << "with the window closed the Skins button opens the shop";
  EXPECT_EQ(script_result(out, "prefs get ChooseLanguage"), "absent") << "a tap on the veil closed the window";

  // While the window is open only its own buttons take taps, before and after the tap.
  const auto elements = script_results(out, "elements");
  ASSERT_FALSE(elements.empty());
  int open_close_buttons = 0;
  for (const std::string& e : elements) {
    EXPECT_EQ(e.find("\"OpenSkinShop\""), std::string::npos) << e;
    EXPECT_EQ(e.find("\"StartButton\""), std::string::npos) << e;
    if (e.find("\"LanguageClose\"") != std::string::npos) ++open_close_buttons;
  }
  EXPECT_EQ(open_close_buttons, 2);
}

}  // namespace
}  // namespace hw::test
