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
  register_scenes(phone.world(), testing::test_scene_settings());
  phone->scenes().load(scene_index::kMenu);
  phone.frames(2);
  ASSERT_TRUE(press(phone, "SoloButton"));
  for (int i = 0; i < 600 && scene(phone) != scene_index::kMatch; ++i) phone.frame();
  ASSERT_EQ(scene(phone), scene_index::kMatch);
  for (int i = 0; i < 300 && !find_local_avatar(phone.world()); ++i) phone.frame();
  phone.frames(5);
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
