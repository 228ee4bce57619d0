#pragma once
// Builds the settings panel objects for a menu or pause scene: quality (four language
// variants of three buttons), shadows, sensitivity, music and overall volume, region and
// post-effects, each bound by method name to its settings component as the scenes bind
// them, with localised captions. Call inside World::build.
//
// Object names (tests and scene builders find controls by them): "SettingsPanel";
// "Quality" with "QualityRu", "QualityEng", "QualityPor", "QualityUkr", each holding "Low",
// "Medium", "High"; "ShadowsOn", "ShadowsOff"; "SensitivitySlider", "MusicSlider",
// "VolumeSlider"; "Europe", "Russia", "USA", "Asia"; "EffectsOn", "EffectsOff".
//
// The settings components (and the frame-rate lock) sit on "SettingsComponents", a
// sibling of the panel that stays active: they start with the scene, so what is stored
// applies at start (quality, shadows, volumes) whether or not the panel is ever opened.
#include <array>

#include "engine/audio/audio_mixer.hpp"
#include "engine/ui/slider.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

class setquality;
class shadowsSettings;
class sensivitysettings;
class musicvoume;
class Settings;
class setregion;
class enbsettings;
class EnableSettings;

struct SliderRange {
  float min_value = 0.0f;
  float max_value = 1.0f;
  float scene_value = 1.0f;  // the slider's value before its component loads it
};

struct SettingsPanelOptions {
  engine::audio::MixerRef music_mixer;  // needs the parameter "music"
  engine::audio::MixerRef main_mixer;   // needs the parameter "volume"
  SliderRange sensitivity{0.1f, 10.0f, 2.0f};
  SliderRange music{0.0f, 1.0f, 1.0f};
  SliderRange volume{0.0f, 1.0f, 1.0f};
  // The int each quality button passes (Low, Medium, High).
  std::array<int, 3> quality_arguments{0, 1, 2};
  // Which component fixes the frame rate: fpslock as the scene starts, or FPSUnlock as the
  // panel is built (the game's first scene, so the rate holds from its very first frame).
  bool frame_rate_at_creation = false;
};

inline constexpr const char* kSettingsComponents = "SettingsComponents";

struct SettingsPanel {
  engine::GameObject* root = nullptr;
  engine::GameObject* components = nullptr;
  setquality* quality = nullptr;
  shadowsSettings* shadows = nullptr;
  sensivitysettings* sensitivity = nullptr;
  musicvoume* music = nullptr;
  Settings* volume = nullptr;
  setregion* region = nullptr;
  enbsettings* effects = nullptr;
  engine::ui::Slider* sensitivity_slider = nullptr;
  engine::ui::Slider* music_slider = nullptr;
  engine::ui::Slider* volume_slider = nullptr;
};

SettingsPanel build_settings_panel(engine::World& world, engine::GameObject& parent,
                                   const SettingsPanelOptions& options);

// The switch between the menu and the panel: EnableSettings on "SettingsSwitch", an open
// button "OpenSettings" and a close button "CloseSettings" (inside the panel). The panel
// starts hidden.
EnableSettings& build_settings_switch(engine::World& world, engine::GameObject& canvas, engine::GameObject& panel,
                                      engine::GameObject& buttMenu, engine::GameObject& IconMenu);

// A mixer with the two parameters the volume settings drive, for scenes and tests.
engine::audio::MixerRef make_settings_mixer(engine::World& world);

}  // namespace hw::game
