#include "game/settings/settings_scene_steps.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/back_key.hpp"
#include "game/core/localised_label.hpp"
#include "game/settings/misc_settings.hpp"
#include "game/settings/settings_panel.hpp"
#include "game/settings/sound_settings.hpp"

namespace hw::game {

using engine::GameObject;

namespace {
struct GameMixer {
  engine::audio::MixerRef mixer;
};
}  // namespace

engine::audio::MixerRef game_mixer(engine::World& world) {
  auto& held = world.shared<GameMixer>();
  if (!held.mixer) held.mixer = make_settings_mixer(world);
  return held.mixer;
}

EnableSettings& add_settings(engine::World& w, GameObject& canvas, GameObject& button_parent,
                             const SettingsPlacement& at, GameObject* menu, GameObject* icons) {
  EnableSettings* sw = nullptr;
  w.build([&] {
    SettingsPanelOptions options;
    options.music_mixer = game_mixer(w);
    options.main_mixer = options.music_mixer;
    // Away from the stored default (1), so that a first start's slider load fires its
    // change event, stores 1 and gives the mixer 1: a slider already at 1 would leave the
    // mixer at the absent key's 0, and the game would start silent.
    options.music.scene_value = 0.5f;
    options.volume.scene_value = 0.5f;
    // This is the main menu's panel (the match's pause page builds its own), and the menu
    // is where the game starts.
    options.frame_rate_at_creation = true;
    SettingsPanel panel = build_settings_panel(w, canvas, options);

    GameObject& host = w.create_object("SettingsSwitch", &canvas);
    sw = &host.add_component<EnableSettings>();
    sw->SettingsPanel = panel.root->ref();
    if (menu) sw->buttMenu = menu->ref();
    if (icons) sw->IconMenu = icons->ref();

    GameObject& open = engine::ui::make_button(w, button_parent, "OpenSettings", {at.anchor, at.size, at.offset});
    localise<TextLanguage>(open.transform().child(0)->game_object(),
                           {"Настройки", "Settings", "Definições", "Налаштування"});
    open.get_component<engine::ui::Button>()->on_click.add_call(*sw, "EnabledSettings");

    GameObject& close = engine::ui::make_button(w, *panel.root, "CloseSettings", {{0.5f, 0.06f}, {260, 60}, {0, 0}});
    localise<TextLanguage>(close.transform().child(0)->game_object(), {"Назад", "Back", "Voltar", "Назад"});
    close.get_component<engine::ui::Button>()->on_click.add_call(*sw, "DisabledSettings");
    panel.root->add_component<BackKey>().on_back.add_call(*sw, "DisabledSettings");
    panel.root->set_active(false);
  });
  return *sw;
}

}  // namespace hw::game
