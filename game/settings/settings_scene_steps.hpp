#pragma once
// How the settings panels join the scenes. The main menu and the match each get the panel
// (see settings_panel.hpp) with its switch: an "OpenSettings" button opens it, and its
// "CloseSettings" button or Escape closes it. Opening hides what it names as the
// menu's buttons and icons, so nothing under the panel takes a tap.
//
// Both scenes drive one sound mixer per world (game_mixer), whose "music" and "volume"
// parameters the sliders set; the scenes' sounds route through it.
#include "engine/audio/audio_mixer.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::game {

class EnableSettings;
namespace scenes {
struct SceneContext;
}

// The world's game mixer: groups "Master", "Music", "Effects"; parameters "music" and
// "volume". Made on first use and kept for the world's life.
engine::audio::MixerRef game_mixer(engine::World& world);

struct SettingsPlacement {
  // Where the open button sits in `button_parent` (anchor, size, offset from the anchor).
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 size{420, 76};
  engine::Vec2 offset{0, 0};
};

// Builds the panel under `canvas` (last, so it draws over everything built before it),
// its components, and the open button under `button_parent`. `menu` and `icons` are
// hidden while the panel is open (either may be the same object, or null).
EnableSettings& add_settings(engine::World& world, engine::GameObject& canvas, engine::GameObject& button_parent,
                             const SettingsPlacement& at, engine::GameObject* menu, engine::GameObject* icons);

}  // namespace hw::game
