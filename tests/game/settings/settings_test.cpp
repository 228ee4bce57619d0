#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/pref_keys.hpp"
#include "game/settings/misc_settings.hpp"
#include "game/settings/quality_settings.hpp"
#include "game/settings/settings_panel.hpp"
#include "game/settings/sound_settings.hpp"
#include "support/phone.hpp"

using namespace hw;
using namespace hw::game;
using engine::GameObject;
using engine::ShadowMode;

namespace {

// Has no behaviour of its own. The test only reads its enabled flag, which enbturnplayer is
// expected to clear through its volume reference.
class PostProcessLayer : public engine::Component {};

// phone is declared first because the mixer and the panel are made in its world. Members are
// destroyed in reverse order, so the phone goes last.
struct Fixture {
  test::Phone phone;
  engine::audio::MixerRef mixer;
  SettingsPanel panel;
  GameObject* canvas = nullptr;

  // Pass build_now = false to write preferences or graphics values before the controls start. One
  // mixer serves both options, replacing whatever the caller set, and the tests tell the two
  // sliders apart by the parameter names "music" and "volume". The options must be saved before
  // build(), which reads them from the member.
  explicit Fixture(SettingsPanelOptions opts = {}, bool build_now = true) {
    mixer = make_settings_mixer(phone.world());
    opts.music_mixer = opts.main_mixer = mixer;
    options = opts;
    if (build_now) build();
  }
  void build() {
    phone->build([&] {
      canvas = &engine::ui::make_canvas(phone.world(), "Canvas");
      panel = build_settings_panel(phone.world(), *canvas, options);
    });
  }
  // ASSERT_TRUE in a helper ends only the helper: if the element is not found, the failure is
  // recorded, no tap is sent and the calling test goes on.
  void press(const std::string& name) {
    engine::Vec2 p;
    ASSERT_TRUE(engine::ui::element_center(phone.world(), name, p)) << name;
    phone.tap(p);
  }
  engine::GraphicsSettings& graphics() { return phone->app().graphics; }
  engine::audio::RecordingBackend& rec() { return *engine::audio::AudioSystem::of(phone.world()).recorder(); }
  SettingsPanelOptions options;
};

TEST(SettingsPanel, FirstStartWithAnEmptyStore) {
  SettingsPanelOptions opts;
  opts.music = {0, 1, 1.0f};   // scene value already 1: no change event
  opts.volume = {0, 1, 0.3f};  // another scene value: the event stores 1
  Fixture f(opts, false);
  // The engine begins at level 2 with all shadows, so the level 0 and Disable expected further
  // down must be the work of controls that read an empty store.
  ASSERT_EQ(f.graphics().quality_level(), 2);
  ASSERT_EQ(f.graphics().shadows, ShadowMode::All);
  GameObject* effects_object = nullptr;
  PostProcessLayer* layer = nullptr;
  // enbturn sits on a different object from the one it switches, so it can start even when its
  // target is inactive. The ENB2 case in a later test relies on this.
  f.phone->build([&] {
    effects_object = &f.phone->create_object("ENB");
    f.phone->create_object("EnbTurn").add_component<enbturn>().enb = effects_object->ref();
    GameObject& cam = f.phone->create_object("Camera");
    layer = &cam.add_component<PostProcessLayer>();
    cam.add_component<enbturnplayer>().volume = layer->ref();
  });
  f.build();
  f.phone.frame();

  EXPECT_EQ(f.graphics().quality_level(), 0);
  // Level 0 is applied without being stored: the missing key acts as 0 and stays missing.
  EXPECT_FALSE(keys::has(f.phone.prefs(), keys::kQualityS));
  EXPECT_EQ(f.graphics().shadows, ShadowMode::Disable);
  EXPECT_FALSE(effects_object->active_self());
  EXPECT_FALSE(layer->enabled());

  // The slider shows 1, but without a change event neither the store nor the mixer receives that
  // value, so the mixer reads 0. For the volume slider the step from 0.3 to 1 is a change, and
  // both receive 1.
  EXPECT_FLOAT_EQ(f.panel.music_slider->value(), 1.0f);
  EXPECT_FALSE(keys::has(f.phone.prefs(), keys::kMVolume));
  EXPECT_FLOAT_EQ(f.rec().mixer_value("MainMixer", "music"), 0.0f);

  EXPECT_FLOAT_EQ(f.panel.volume_slider->value(), 1.0f);
  EXPECT_FLOAT_EQ(keys::get(f.phone.prefs(), keys::kVolumee), 1.0f);
  EXPECT_FLOAT_EQ(f.rec().mixer_value("MainMixer", "volume"), 1.0f);

  // Russian quality buttons shown, the other variants hidden.
  EXPECT_TRUE(f.phone->find("QualityRu"));
  EXPECT_FALSE(f.phone->find("QualityEng"));
}

TEST(SettingsPanel, QualityIsTheStoredArgumentReappliedEveryFrame) {
  Fixture f;
  f.phone.frame();
  f.press("High");
  EXPECT_EQ(f.graphics().quality_level(), 2);
  EXPECT_EQ(keys::get(f.phone.prefs(), keys::kQualityS), 2);
  // Something else changes the level: the next frame puts the stored one back.
  f.graphics().set_quality_level(1);
  f.phone.frame();
  EXPECT_EQ(f.graphics().quality_level(), 2);

  // A button whose argument is not its level: the level at once, the argument from the
  // next frame on (or nothing, outside 0 to 2).
  struct Case {
    const char* button;
    int argument;
    int at_once;
    int after;
  };
  // Low(2) sets level 0 at once and stores 2, so the next frame moves to level 2. High(7) sets
  // level 2 and stores 7, which is no level, so later frames leave 2 in place. Low(-1) stays at 0
  // in the same way.
  for (Case c : {Case{"Low", 2, 0, 2}, Case{"Medium", 0, 1, 0}, Case{"High", 7, 2, 2}, Case{"Low", -1, 0, 0}}) {
    // Gives 1, 2 or 0 for an expected level of 0, 1 or 2. No frame runs between this and the
    // handler, so the stored level cannot be put back in the meantime.
    f.graphics().set_quality_level((c.at_once + 1) % 3);  // so "at once" is a change
    if (std::string(c.button) == "Low") f.panel.quality->Low(c.argument);
    if (std::string(c.button) == "Medium") f.panel.quality->Medium(c.argument);
    if (std::string(c.button) == "High") f.panel.quality->High(c.argument);
    EXPECT_EQ(f.graphics().quality_level(), c.at_once) << c.button << " " << c.argument;
    EXPECT_EQ(keys::get(f.phone.prefs(), keys::kQualityS), c.argument);
    f.phone.frames(2);
    EXPECT_EQ(f.graphics().quality_level(), c.after) << c.button << " " << c.argument;
  }
}

TEST(SettingsPanel, StoredQualityOutsideTheLevelsLeavesTheEnginesLevel) {
  Fixture f({}, false);
  keys::set(f.phone.prefs(), keys::kQualityS, 7);
  // Level 1 is neither the 0 of an empty store nor the engine's starting level 2, so finding it
  // after three frames means the stored 7 was left unapplied each time.
  f.graphics().set_quality_level(1);
  f.build();
  f.phone.frames(3);
  EXPECT_EQ(f.graphics().quality_level(), 1);
}

TEST(SettingsPanel, QualityControlShowsTheVariantOfTheLanguage) {
  Fixture f;
  for (auto [code, shown] : {std::pair{"Eng", "QualityEng"}, std::pair{"Ukr", "QualityUkr"},
                             std::pair{"Por", "QualityPor"}, std::pair{"", "QualityRu"}}) {
    keys::set(f.phone.prefs(), keys::kLanguage, code);
    f.phone.frame();
    int active = 0;
    for (const char* n : {"QualityRu", "QualityEng", "QualityPor", "QualityUkr"}) active += f.phone->find(n) != nullptr;
    EXPECT_EQ(active, 1);
    EXPECT_NE(f.phone->find(shown), nullptr) << code;
  }
  keys::set(f.phone.prefs(), keys::kLanguage, "Fr");
  f.phone.frame();
  EXPECT_NE(f.phone->find("QualityRu"), nullptr);
  // Captions of the other controls follow the language too.
  keys::set(f.phone.prefs(), keys::kLanguage, "Por");
  f.phone.frame();
  EXPECT_EQ(f.phone->find("ShadowsOff Text")->get_component<engine::ui::Text>()->text(), "Sem sombras");
}

TEST(SettingsPanel, SensitivityLoadsWithoutWritingBackAndWritesWhenMoved) {
  struct Case {
    float stored;
    float slider_shows;
  };
  // With 50 stored, the slider can show no more than 10. Setting the slider during the start must
  // not write back, or merely opening the panel would lower the stored value from 50 to 10.
  for (Case c : {Case{3.5f, 3.5f}, Case{50.0f, 10.0f}}) {  // the second is beyond the slider's range
    Fixture f({}, false);
    keys::set(f.phone.prefs(), keys::kSens, c.stored);
    // These keys are planted so that their absence after the first frame proves that the start
    // deletes them.
    for (auto k : {keys::kPLAYER1, keys::kPLAYER2, keys::kPLAYER3}) keys::set_flag(f.phone.prefs(), k);
    f.phone.prefs().set_int("DiePlayer2", 1);
    f.build();
    f.phone.frame();
    EXPECT_FLOAT_EQ(f.panel.sensitivity_slider->value(), c.slider_shows);
    EXPECT_FLOAT_EQ(keys::get(f.phone.prefs(), keys::kSens), c.stored);
    // rfind with position 0 can match only at the beginning, so a result of 0 would mean that the
    // line starts with this text.
    for (const auto& line : f.phone.log().captured()) EXPECT_NE(line.text.rfind("Set sens to", 0), 0u) << line.text;
    EXPECT_TRUE(f.panel.sensitivity->initialized);
    for (const char* k : {"PLAYER1", "PLAYER2", "PLAYER3", "DiePlayer2"}) EXPECT_FALSE(f.phone.prefs().has_key(k)) << k;

    // Now that initialized is true, a slider change is both stored and logged.
    f.panel.sensitivity_slider->set_value(4.25f);
    EXPECT_FLOAT_EQ(keys::get(f.phone.prefs(), keys::kSens), 4.25f);
    EXPECT_TRUE(f.phone.log().contains("Set sens to 4.25"));
  }
  // While the application is not playing the handler writes nothing.
  Fixture f;
  f.phone.frame();
  // This store never held a sensitivity, so the missing key shows both that the start wrote
  // nothing and that the handler held back.
  f.phone->app().is_playing = false;
  f.panel.sensitivity_slider->set_value(6.0f);
  EXPECT_FALSE(keys::has(f.phone.prefs(), keys::kSens));
}

TEST(SettingsPanel, VolumeSlidersStoreAndDriveTheMixer) {
  Fixture f({}, false);
  keys::set(f.phone.prefs(), keys::kMVolume, 0.4f);
  f.build();
  f.phone.frame();
  EXPECT_FLOAT_EQ(f.panel.music_slider->value(), 0.4f);
  EXPECT_FLOAT_EQ(f.rec().mixer_value("MainMixer", "music"), 0.4f);
  // Dragging the slider to its left quarter.
  engine::Vec2 c;
  ASSERT_TRUE(engine::ui::element_center(f.phone.world(), "MusicSlider", c));
  f.phone.tap(c - engine::Vec2{400 * 0.25f, 0});
  EXPECT_FLOAT_EQ(keys::get(f.phone.prefs(), keys::kMVolume), 0.25f);
  EXPECT_FLOAT_EQ(f.rec().mixer_value("MainMixer", "music"), 0.25f);
  f.panel.volume->ChangeVol(0.8f);
  EXPECT_FLOAT_EQ(keys::get(f.phone.prefs(), keys::kVolumee), 0.8f);
  EXPECT_FLOAT_EQ(f.rec().mixer_value("MainMixer", "volume"), 0.8f);
}

TEST(SettingsPanel, MissingMixerIsLoggedAndTheSliderStillStores) {
  test::Phone phone;
  SettingsPanel p;
  phone->build([&] { p = build_settings_panel(phone.world(), engine::ui::make_canvas(phone.world(), "C"), {}); });
  phone.frame();
  EXPECT_TRUE(phone.log().contains("musicvoume on SettingsComponents: musicMixer is not set"));
  p.music->Changevolume(0.5f);
  EXPECT_FLOAT_EQ(keys::get(phone.prefs(), keys::kMVolume), 0.5f);
}

TEST(SettingsPanel, ShadowsRegionAndPostEffects) {
  Fixture f({}, false);
  keys::set(f.phone.prefs(), keys::kSettingShadow, 1);
  f.graphics().shadows = ShadowMode::HardOnly;
  f.build();
  f.phone.frame();
  EXPECT_EQ(f.graphics().shadows, ShadowMode::All);
  f.press("ShadowsOff");
  EXPECT_EQ(f.graphics().shadows, ShadowMode::Disable);
  EXPECT_EQ(keys::get(f.phone.prefs(), keys::kSettingShadow), 0);
  f.press("ShadowsOn");
  EXPECT_EQ(keys::get(f.phone.prefs(), keys::kSettingShadow), 1);

  for (auto [button, code] :
       {std::pair{"Russia", "ru"}, std::pair{"USA", "us"}, std::pair{"Asia", "asia"}, std::pair{"Europe", "eu"}}) {
    f.press(button);
    EXPECT_EQ(keys::get(f.phone.prefs(), keys::kRegion), code);
  }

  // Post-effects reach objects that start after the change, not the running ones.
  GameObject* first = nullptr;
  f.phone->build([&] {
    first = &f.phone->create_object("ENB1");
    f.phone->create_object("T1").add_component<enbturn>().enb = first->ref();
  });
  f.phone.frame();
  EXPECT_FALSE(first->active_self());
  f.press("EffectsOn");
  EXPECT_TRUE(keys::has(f.phone.prefs(), keys::kEnbOn));
  EXPECT_FALSE(first->active_self());
  GameObject* second = nullptr;
  f.phone->build([&] {
    second = &f.phone->create_object("ENB2");
    second->set_active(false);
    f.phone->create_object("T2").add_component<enbturn>().enb = second->ref();
  });
  f.phone.frame();
  EXPECT_TRUE(second->active_self());
  f.press("EffectsOff");
  EXPECT_FALSE(keys::has(f.phone.prefs(), keys::kEnbOn));
}

TEST(SettingsPanel, SwitchOpensAndClosesThePanel) {
  Fixture f({}, false);
  GameObject* menu = nullptr;
  GameObject* icon = nullptr;
  f.phone->build([&] {
    f.canvas = &engine::ui::make_canvas(f.phone.world(), "Canvas");
    f.panel = build_settings_panel(f.phone.world(), *f.canvas, f.options);
    menu = &engine::ui::make_button(f.phone.world(), *f.canvas, "Play", {{0.5f, 0.3f}, {200, 60}, {0, 0}});
    icon = &engine::ui::make_image(f.phone.world(), *f.canvas, "Icon", {{0.1f, 0.9f}, {60, 60}, {0, 0}});
    build_settings_switch(f.phone.world(), *f.canvas, *f.panel.root, *menu, *icon);
  });
  f.phone.frame();
  EXPECT_FALSE(f.panel.root->active_self());
  EXPECT_TRUE(f.panel.sensitivity->started()) << "the components start with the scene, the panel closed";
  f.press("OpenSettings");
  EXPECT_TRUE(f.panel.root->active_self());
  EXPECT_FALSE(menu->active_self());
  EXPECT_FALSE(icon->active_self());
  f.press("CloseSettings");
  EXPECT_FALSE(f.panel.root->active_self());
  EXPECT_TRUE(menu->active_self() && icon->active_self());
}

TEST(FrameRate, LockAndUnlockSetSixtyWithoutVsync) {
  test::Phone phone;
  auto& g = phone->app().graphics;
  phone->build([&] { phone->create_object("Unlock").add_component<FPSUnlock>(); });
  EXPECT_EQ(g.vsync_count, 0);  // as soon as it is created
  EXPECT_EQ(g.target_frame_rate, 60);
  // Moves both values away from the target so that the second component has something to change.
  // The vsync count staying at 1 after creation shows that fpslock acts later than FPSUnlock does.
  g.vsync_count = 1;
  g.target_frame_rate = -1;
  phone->build([&] { phone->create_object("Lock").add_component<fpslock>(); });
  EXPECT_EQ(g.vsync_count, 1);  // waits for its start
  phone.frame();
  EXPECT_EQ(g.vsync_count, 0);
  EXPECT_EQ(g.target_frame_rate, 60);
}

}  // namespace
