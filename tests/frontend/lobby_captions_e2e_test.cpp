// The lobby's buttons in a small (800x600) window in the languages with the longest
// captions: every caption keeps to one line inside its button, clear of its edges (a
// two-line caption fills the button from rim to rim and reads as cramped).
#include <gtest/gtest.h>

#include "layout_check.hpp"
#include "processes.hpp"
#include "support/phone.hpp"

namespace hw::test {
namespace {

TEST(LobbyCaptions, EachButtonsCaptionIsOneLineInASmallWindow) {
  VirtualDisplay display;
  if (display.display().empty()) GTEST_SKIP() << display.why_not();
  TempDir dir;
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.why_not();
  server.write_regions(dir.path());
  for (const char* language : {"Ukr", "Ru"}) {
    SCOPED_TRACE(language);
    write_file(dir.path() / "lobby.txt", std::string("prefs set ChooseLanguage int 1\nprefs set Language string ") +
                                             language +
                                             "\nframes 5\nclick StartButton\nuntil 30 object GameWithFrButton\n"
                                             "wait 1\nelements\nclick GameWithFrButton\nframes 5\nelements\nquit\n");
    Child client(scripted_client(dir.path() / language, "lobby.txt",
                                 {"--no-embedded-server", "--region-config", "regions.txt", "--size", "800x600"}),
                 dir.path(), language, {{"DISPLAY", display.display()}});
    auto code = client.wait(90);
    ASSERT_TRUE(code) << client.out() << client.err();
    ASSERT_EQ(*code, 0) << client.out() << client.err();
    auto listings = element_listings(client.out());
    ASSERT_EQ(listings.size(), 2u) << client.out();
    const std::vector<std::string> expected[] = {{"CreateRoomButton", "GameWithFrButton", "RandomButton"},
                                                 {"JoinButton", "CreateRoomCloseButton", "BackButton"}};
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(layout_is_clean(listings[i], expected[i]));
      for (const auto& t : listings[i]) {
        if (!t.has_caption) continue;
        EXPECT_LT(t.caption_rect.height, 0.6f * t.rect.height)
            << t.name << " \"" << t.caption << "\" takes more than one line: " << t.caption_rect.height << " of "
            << t.rect.height;
      }
    }
  }
}

}  // namespace
}  // namespace hw::test
