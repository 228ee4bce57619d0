// The push-to-talk button goes away with the other controls while the pause menu or the
// help is open, and comes back when they close.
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

TEST(MatchMenus, ThePauseMenuAndTheHelpPutTheVoiceButtonAwayWhileOpen) {
  test::Phone phone;
  ASSERT_TRUE(testing::start_solo_match(phone));
  ASSERT_TRUE(shown(phone, "VoiceButton"));

  struct Menu {
    const char* open;
    const char* close;
  };
  for (const Menu& m : {Menu{"PauseButton", "ResumeButton"}, Menu{"HelpButton", "HelpCloseButton"}}) {
    SCOPED_TRACE(m.open);
    ASSERT_TRUE(press(phone, m.open));
    phone.frames(2);
    EXPECT_FALSE(shown(phone, "VoiceButton")) << "put away with the controls";
    ASSERT_TRUE(press(phone, m.close));
    phone.frames(2);
    EXPECT_TRUE(shown(phone, "VoiceButton")) << "back with them";
  }
}

}  // namespace
}  // namespace hw::game
