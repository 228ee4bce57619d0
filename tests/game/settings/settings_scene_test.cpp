// The settings in the real scenes: what a first start runs at, stored values applied when
// the menu starts (with the panel never opened), and the music slider reaching the menu's
// music through the mixer.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/ui/event_system.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "support/phone.hpp"

namespace hw::game {
namespace {

struct Menu {
  test::Phone phone;
  explicit Menu(const std::function<void(engine::PrefsStore&)>& stored = {}) {
    if (stored) stored(phone.prefs());
    testing::open_menu(phone);
  }
  engine::GraphicsSettings& graphics() { return phone->app().graphics; }
  // The gain the mixer gives the menu's music, as the back end was last told.
  float music_gain() {
    auto* rec = engine::audio::AudioSystem::of(phone.world()).recorder();
    engine::GameObject* music = phone->find("Music");
    const engine::audio::Voice* v = rec && music ? rec->last_update(music->id()) : nullptr;
    return v ? v->mix_gain : -1.0f;
  }
};

TEST(SettingsInScenes, AFirstStartRunsLowWithoutShadowsAndWithTheMusicOn) {
  Menu m;
  EXPECT_EQ(m.graphics().quality_level(), 0);
  EXPECT_EQ(m.graphics().shadows, engine::ShadowMode::Disable);
  EXPECT_FLOAT_EQ(keys::get(m.phone.prefs(), keys::kMVolume), 1.0f) << "the slider's first load stores full volume";
  EXPECT_FLOAT_EQ(m.music_gain(), 1.0f) << "a first start is not silent";
  EXPECT_FALSE(testing::shown(m.phone, "SettingsPanel")) << "nothing had to be opened";
}

TEST(SettingsInScenes, StoredValuesApplyWhenTheMenuStartsAndTheSliderReachesTheMusic) {
  Menu m([](engine::PrefsStore& p) {
    keys::set(p, keys::kQualityS, 2);
    keys::set(p, keys::kSettingShadow, 1);
    keys::set(p, keys::kMVolume, 0.5f);
    keys::set(p, keys::kVolumee, 0.5f);
  });
  EXPECT_EQ(m.graphics().quality_level(), 2);
  EXPECT_EQ(m.graphics().shadows, engine::ShadowMode::All);
  EXPECT_NEAR(m.music_gain(), 0.25f, 1e-4f) << "music level times the overall level";

  ASSERT_TRUE(testing::press(m.phone, "OpenSettings"));
  m.phone.frame();
  engine::Vec2 c;
  ASSERT_TRUE(engine::ui::element_center(m.phone.world(), "MusicSlider", c));
  m.phone.tap(c + engine::Vec2{100, 0});  // three quarters along the 400-pixel slider
  m.phone.frames(2);
  EXPECT_NEAR(keys::get(m.phone.prefs(), keys::kMVolume), 0.75f, 0.01f);
  EXPECT_NEAR(m.music_gain(), 0.375f, 0.01f);
  EXPECT_EQ(testing::label(m.phone, "MusicValue"), "75%");
}

}  // namespace
}  // namespace hw::game
