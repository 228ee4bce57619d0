#include "game/settings/settings_panel.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/localised_label.hpp"
#include "game/settings/misc_settings.hpp"
#include "game/settings/quality_settings.hpp"
#include "game/settings/settings_readout.hpp"
#include "game/settings/sound_settings.hpp"

namespace hw::game {

using engine::GameObject;
using engine::ui::Button;
using engine::ui::Placement;

namespace {

// Pixels. The fullest row using it is the region row: four 200-pixel buttons set 220 apart span 3
// * 220 + 200 = 860.
constexpr float kRowWidth = 900;

// `y` is a fraction of the parent's height, `x` a pixel offset from its horizontal centre.
// Directly under the panel `y` picks the row; inside a row 0.5 centres the control.
Placement row_at(float y, float x = 0, engine::Vec2 size = {200, 60}) { return {{0.5f, y}, size, {x, 0}}; }

// A button whose caption follows the language.
Button& captioned_button(engine::World& w, GameObject& parent, const char* name, const Placement& at,
                         const FourTexts& caption) {
  // The button is made without a caption, and its child 0 is taken to be the caption text that
  // gets the localised label. Callers chain the click binding onto the returned Button.
  GameObject& b = engine::ui::make_button(w, parent, name, at);
  localise<TextLanguage>(b.transform().child(0)->game_object(), caption);
  return *b.get_component<Button>();
}

engine::ui::Slider& labelled_slider(engine::World& w, GameObject& parent, const char* name, float y,
                                    const SliderRange& r, const FourTexts& caption) {
  GameObject& label = engine::ui::make_text(w, parent, std::string(name) + " Label", row_at(y, -300, {400, 60}), "",
                                            engine::ui::TextKind::Rich);
  label.get_component<engine::ui::Text>()->alignment = engine::ui::TextAlign::MiddleRight;
  localise<TextLanguageTMP>(label, caption);
  return *engine::ui::make_slider(w, parent, name, row_at(y, 220, {400, 40}), r.min_value, r.max_value, r.scene_value)
              .get_component<engine::ui::Slider>();
}

// What a row is set to now, right of it (SettingsReadout writes it).
engine::ui::Text& row_value(engine::World& w, GameObject& parent, const char* name, float y, float x = 560,
                            float width = 160) {
  GameObject& label = engine::ui::make_text(w, parent, name, row_at(y, x, {width, 60}), "");
  auto* t = label.get_component<engine::ui::Text>();
  t->font_size = 25;
  t->alignment = engine::ui::TextAlign::MiddleCenter;
  return *t;
}

// A short caption left of a row of buttons.
void row_caption(engine::World& w, GameObject& parent, const char* name, float y, const FourTexts& caption) {
  GameObject& label = engine::ui::make_text(w, parent, name, row_at(y, -545, {150, 60}), "");
  label.get_component<engine::ui::Text>()->alignment = engine::ui::TextAlign::MiddleRight;
  localise<TextLanguagePing>(label, caption);
}

}  // namespace

SettingsPanel build_settings_panel(engine::World& w, GameObject& parent, const SettingsPanelOptions& opt) {
  SettingsPanel p;
  GameObject& root = engine::ui::make_panel(w, parent, "SettingsPanel", true);
  p.root = &root;
  // The components live beside the panel, not in it: they must start with the scene, so
  // the stored settings apply at start while the panel itself is still closed.
  GameObject& host = w.create_object(kSettingsComponents, &parent);
  p.components = &host;

  // Quality: one control per language, the texts written into each variant.
  GameObject& quality = engine::ui::make_rect(w, root, "Quality", row_at(0.9f, 0, {kRowWidth, 60}));
  p.quality = &host.add_component<setquality>();
  const char* variant_names[] = {"QualityRu", "QualityEng", "QualityPor", "QualityUkr"};
  const char* captions[4][3] = {{"Низкое", "Среднее", "Высокое"},
                                {"Low", "Medium", "High"},
                                {"Baixa", "Média", "Alta"},
                                {"Низька", "Середня", "Висока"}};
  const char* methods[] = {"Low", "Medium", "High"};
  GameObject* variants[4];
  for (int v = 0; v < 4; ++v) {
    GameObject& group = engine::ui::make_panel(w, quality, variant_names[v]);
    variants[v] = &group;
    for (int b = 0; b < 3; ++b) {
      GameObject& btn = engine::ui::make_button(w, group, methods[b], {{0.5f, 0.5f}, {250, 60}, {(b - 1) * 300.0f, 0}},
                                                captions[v][b]);
      if (auto* t = btn.transform().child(0)->game_object().get_component<engine::ui::Text>()) t->font_size = 36;
      btn.get_component<Button>()->on_click.add_call(
          *p.quality, methods[b], {engine::CallValue{opt.quality_arguments[static_cast<std::size_t>(b)]}});
    }
    group.set_active(v == 0);
  }
  row_caption(w, root, "QualityCaption", 0.9f, {"Графика", "Graphics", "Gráficos", "Графіка"});
  p.quality->dropRu = variants[0]->ref();
  p.quality->dropEu = variants[1]->ref();
  p.quality->dropPor = variants[2]->ref();
  p.quality->dropUkr = variants[3]->ref();

  // Shadows.
  GameObject& shadows = engine::ui::make_rect(w, root, "Shadows", row_at(0.78f, 0, {kRowWidth, 60}));
  p.shadows = &host.add_component<shadowsSettings>();
  captioned_button(w, shadows, "ShadowsOn", row_at(0.5f, -150, {280, 60}),
                   {"Тени вкл", "Shadows on", "Com sombras", "Тіні увімк"})
      .on_click.add_call(*p.shadows, "SettingsEnable");
  captioned_button(w, shadows, "ShadowsOff", row_at(0.5f, 150, {280, 60}),
                   {"Тени выкл", "Shadows off", "Sem sombras", "Тіні вимк"})
      .on_click.add_call(*p.shadows, "SettingsDisable");

  // Sliders: the change event of each is bound to its component's handler.
  p.sensitivity_slider = &labelled_slider(w, root, "SensitivitySlider", 0.66f, opt.sensitivity,
                                          {"Чувствительность", "Sensitivity", "Sensibilidade", "Чутливість"});
  p.sensitivity = &host.add_component<sensivitysettings>();
  p.sensitivity->mouseSensitivitySlider = p.sensitivity_slider->ref<engine::ui::Slider>();
  p.sensitivity_slider->on_value_changed.add_dynamic_call(*p.sensitivity, "SetMouseSensitivity");

  p.music_slider = &labelled_slider(w, root, "MusicSlider", 0.54f, opt.music, {"Музыка", "Music", "Música", "Музика"});
  p.music = &host.add_component<musicvoume>();
  p.music->musicMixer = opt.music_mixer;
  p.music->volsSlider = p.music_slider->ref<engine::ui::Slider>();
  p.music_slider->on_value_changed.add_dynamic_call(*p.music, "Changevolume");

  p.volume_slider =
      &labelled_slider(w, root, "VolumeSlider", 0.42f, opt.volume, {"Громкость", "Volume", "Volume", "Гучність"});
  p.volume = &host.add_component<Settings>();
  p.volume->mainMixer = opt.main_mixer;
  p.volume->volSlider = p.volume_slider->ref<engine::ui::Slider>();
  p.volume_slider->on_value_changed.add_dynamic_call(*p.volume, "ChangeVol");

  // Region.
  GameObject& region = engine::ui::make_rect(w, root, "Region", row_at(0.30f, 0, {kRowWidth, 60}));
  p.region = &host.add_component<setregion>();
  struct RegionButton {
    const char* name;
    const char* method;
    FourTexts caption;
  };
  const RegionButton regions[] = {{"Europe", "Europe", {"Европа", "Europe", "Europa", "Європа"}},
                                  {"Russia", "Russia", {"Россия", "Russia", "Rússia", "Росія"}},
                                  {"USA", "USA", {"США", "USA", "EUA", "США"}},
                                  {"Asia", "ASIA", {"Азия", "Asia", "Ásia", "Азія"}}};
  row_caption(w, root, "RegionCaption", 0.30f, {"Регион", "Region", "Região", "Регіон"});
  for (int i = 0; i < 4; ++i)
    captioned_button(w, region, regions[i].name, row_at(0.5f, (i - 1.5f) * 220, {200, 60}), regions[i].caption)
        .on_click.add_call(*p.region, regions[i].method);

  // Post-effects.
  GameObject& effects = engine::ui::make_rect(w, root, "Effects", row_at(0.18f, 0, {kRowWidth, 60}));
  p.effects = &host.add_component<enbsettings>();
  // One frame-rate lock per panel.
  if (opt.frame_rate_at_creation) host.add_component<FPSUnlock>();
  else host.add_component<fpslock>();
  captioned_button(w, effects, "EffectsOn", row_at(0.5f, -150, {280, 60}),
                   {"Эффекты вкл", "Effects on", "Com efeitos", "Ефекти увімк"})
      .on_click.add_call(*p.effects, "OnEnb");
  captioned_button(w, effects, "EffectsOff", row_at(0.5f, 150, {280, 60}),
                   {"Эффекты выкл", "Effects off", "Sem efeitos", "Ефекти вимк"})
      .on_click.add_call(*p.effects, "OffEnb");

  auto& readout = root.add_component<SettingsReadout>();
  readout.quality = row_value(w, root, "QualityValue", 0.9f).ref<engine::ui::Text>();
  readout.shadows = row_value(w, root, "ShadowsValue", 0.78f).ref<engine::ui::Text>();
  readout.region = row_value(w, root, "RegionValue", 0.30f).ref<engine::ui::Text>();
  readout.sensitivity_slider = p.sensitivity_slider->ref<engine::ui::Slider>();
  readout.sensitivity = row_value(w, root, "SensitivityValue", 0.66f, 500, 120).ref<engine::ui::Text>();
  readout.music_slider = p.music_slider->ref<engine::ui::Slider>();
  readout.music = row_value(w, root, "MusicValue", 0.54f, 500, 120).ref<engine::ui::Text>();
  readout.volume_slider = p.volume_slider->ref<engine::ui::Slider>();
  readout.volume = row_value(w, root, "VolumeValue", 0.42f, 500, 120).ref<engine::ui::Text>();
  return p;
}

EnableSettings& build_settings_switch(engine::World& w, GameObject& canvas, GameObject& panel, GameObject& buttMenu,
                                      GameObject& IconMenu) {
  // The switch sits on its own object under the canvas, so hiding the panel does not deactivate
  // it.
  GameObject& host = w.create_object("SettingsSwitch", &canvas);
  auto& sw = host.add_component<EnableSettings>();
  sw.SettingsPanel = panel.ref();
  sw.buttMenu = buttMenu.ref();
  sw.IconMenu = IconMenu.ref();
  captioned_button(w, canvas, "OpenSettings", {{1, 1}, {220, 70}, {-130, -50}},
                   {"Настройки", "Settings", "Definições", "Налаштування"})
      .on_click.add_call(sw, "EnabledSettings");
  captioned_button(w, panel, "CloseSettings", row_at(0.06f, 0, {260, 60}), {"Назад", "Back", "Voltar", "Назад"})
      .on_click.add_call(sw, "DisabledSettings");
  // Only the panel is hidden here; buttMenu and IconMenu keep the state the caller gave them until
  // the first click.
  panel.set_active(false);
  return sw;
}

engine::audio::MixerRef make_settings_mixer(engine::World& world) {
  using Curve = engine::audio::AudioMixer::Curve;
  auto& audio = engine::audio::AudioSystem::of(world);
  // The sliders run 0..1 and hand their value over unchanged: level parameters, at full
  // volume until the stored settings load. Music scales the music group; the overall
  // volume the master, which every sound goes through (routed here or not at all).
  auto mixer = audio.create_mixer("MainMixer", {"Master", "Music", "Effects"},
                                  {{musicvoume::kMixerParameter, 1.0f}, {Settings::kMixerParameter, 1.0f}});
  mixer->bind(musicvoume::kMixerParameter, "Music", Curve::Level);
  mixer->bind(Settings::kMixerParameter, "Master", Curve::Level);
  audio.set_default_mixer(mixer);
  return mixer;
}

}  // namespace hw::game
