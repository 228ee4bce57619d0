// Escape over the match's own panels: a panel opened over the match closes first, and only
// with none open does Escape bring up the pause panel.
#include <gtest/gtest.h>

#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/local_avatar.hpp"
#include "game/scenes/register_scenes.hpp"

namespace hw::game {
namespace {

using testing::press;
using testing::scene;
using testing::shown;

struct ChatCase {
  const char* open_button;
  const char* shown_while_open;  // an object shown exactly while that chat is open
};

TEST(MatchEscape, EscapeClosesAnOpenChatBeforeItPauses) {
  test::Phone phone;
  ASSERT_TRUE(testing::start_solo_match(phone));

  auto escape = [&] {
    phone.press_key("escape");
    phone.frames(2);
  };
  for (const ChatCase& c :
       {ChatCase{"GlobalChatOpenButton", "GlobalChatPanel"}, ChatCase{"ChatOpenButton", "ChatCloseButton"}}) {
    SCOPED_TRACE(c.open_button);
    ASSERT_TRUE(press(phone, c.open_button));
    phone.frame();
    ASSERT_TRUE(shown(phone, c.shown_while_open));
    escape();
    EXPECT_FALSE(shown(phone, c.shown_while_open)) << "Escape closes the chat on top";
    EXPECT_FALSE(shown(phone, "PausePanel")) << "one screen a press";
    escape();
    EXPECT_TRUE(shown(phone, "PausePanel")) << "with nothing open, Escape pauses";
    escape();
    ASSERT_FALSE(shown(phone, "PausePanel"));
  }
  EXPECT_TRUE(shown(phone, "ChatOpenButton"));
  EXPECT_TRUE(shown(phone, "PauseButton"));
}

}  // namespace
}  // namespace hw::game
