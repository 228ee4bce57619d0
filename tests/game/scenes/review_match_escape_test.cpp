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

TEST(MatchEscape, EscapeClosesTheGlobalChatPanelBeforeItPauses) {
  test::Phone phone;
  register_scenes(phone.world(), testing::test_scene_settings());
  phone->scenes().load(scene_index::kMenu);
  phone.frames(2);
  ASSERT_TRUE(press(phone, "SoloButton"));
  for (int i = 0; i < 600 && scene(phone) != scene_index::kMatch; ++i) phone.frame();
  ASSERT_EQ(scene(phone), scene_index::kMatch);
  for (int i = 0; i < 300 && !find_local_avatar(phone.world()); ++i) phone.frame();
  phone.frames(5);

  ASSERT_TRUE(press(phone, "GlobalChatOpenButton"));
  phone.frame();
  ASSERT_TRUE(shown(phone, "GlobalChatPanel"));
  phone.press_key("escape");
  phone.frames(2);
  EXPECT_FALSE(shown(phone, "GlobalChatPanel")) << "Escape closes the panel on top";
  EXPECT_FALSE(shown(phone, "PausePanel")) << "one screen a press";
  phone.press_key("escape");
  phone.frames(2);
  EXPECT_TRUE(shown(phone, "PausePanel")) << "with nothing open, Escape pauses";
}

}  // namespace
}  // namespace hw::game
