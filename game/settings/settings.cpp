#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/pref_keys.hpp"
#include "game/settings/misc_settings.hpp"
#include "game/settings/quality_settings.hpp"
#include "game/settings/sound_settings.hpp"

namespace hw::game {

namespace {

void log_unset(engine::Component& c, const char* field) {
  c.world().log().error(logcat::game, c.type_name() + " on " + c.game_object().name() + ": " + field + " is not set");
}

// Shortest text that reads back as the same float ("0.5", "2", "0.1").
std::string decimal(float v) {
  // 32 characters hold the shortest form of any float, so the error code needs no check. to_chars
  // writes no terminating zero, hence the string is cut at r.ptr.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void set_mixer(engine::Component& c, const engine::audio::MixerRef& mixer, const char* field, const char* param,
               float value) {
  if (!mixer) {
    log_unset(c, field);
    return;
  }
  if (!mixer->set_float(param, value))
    c.world().log().error(logcat::game, c.type_name() + " on " + c.game_object().name() + ": mixer " + mixer->name() +
                                            " has no parameter '" + param + "'");
}

// Loads a volume slider and then its mixer parameter, in that order (see sound_settings.hpp).
void load_volume(engine::Component& c, engine::ui::Slider* slider, const char* slider_field,
                 const engine::audio::MixerRef& mixer, const char* mixer_field, const char* param, keys::FloatKey key) {
  auto& prefs = c.world().prefs();
  if (slider) slider->set_value(keys::get(prefs, key, keys::kVolumeSliderDefault));
  else log_unset(c, slider_field);
  set_mixer(c, mixer, mixer_field, param, keys::get(prefs, key));
}

}  // namespace

// ---- quality ----

void setquality::on_first_active() {
  // Sets the level without writing the key, so the store still shows that no choice was made.
  if (!keys::has(world().prefs(), keys::kQualityS)) world().app().graphics.set_quality_level(0);
}

void setquality::update() {
  auto& prefs = world().prefs();
  language = keys::get(prefs, keys::kLanguage);
  int stored = keys::get(prefs, keys::kQualityS);
  if (stored >= 0 && stored <= 2) world().app().graphics.set_quality_level(stored);
  // A language without an index leaves the variants as they are.
  if (std::optional<int> idx = keys::language_index(language))
    show_language_variant(*idx, dropRu.get(), dropEu.get(), dropPor.get(), dropUkr.get());
}

// The level set here lasts until the next update, which goes by the stored argument. If the Low
// button passes 2, level 0 applies now and level 2 from the next update on.
void setquality::Low(int Quality) {
  world().app().graphics.set_quality_level(0);
  keys::set(world().prefs(), keys::kQualityS, Quality);
}
void setquality::Medium(int Quality) {
  world().app().graphics.set_quality_level(1);
  keys::set(world().prefs(), keys::kQualityS, Quality);
}
void setquality::High(int Quality) {
  world().app().graphics.set_quality_level(2);
  keys::set(world().prefs(), keys::kQualityS, Quality);
}

// ---- shadows ----

void shadowsSettings::on_first_active() {
  int stored = keys::get(world().prefs(), keys::kSettingShadow);
  if (stored == 0) world().app().graphics.shadows = engine::ShadowMode::Disable;
  if (stored == 1) world().app().graphics.shadows = engine::ShadowMode::All;
}

void shadowsSettings::SettingsDisable() {
  keys::set(world().prefs(), keys::kSettingShadow, 0);
  world().app().graphics.shadows = engine::ShadowMode::Disable;
}

void shadowsSettings::SettingsEnable() {
  keys::set(world().prefs(), keys::kSettingShadow, 1);
  world().app().graphics.shadows = engine::ShadowMode::All;
}

// ---- sensitivity ----

void sensivitysettings::on_first_active() {
  auto& prefs = world().prefs();
  for (keys::FlagKey k : {keys::kPLAYER1, keys::kPLAYER2, keys::kPLAYER3}) keys::clear(prefs, k);
  for (keys::DeletedKey k : {keys::kDiePlayer1, keys::kDiePlayer2, keys::kDiePlayer3}) keys::clear(prefs, k);
  if (keys::has(prefs, keys::kSens)) {
    if (auto* s = mouseSensitivitySlider.get()) s->set_value(keys::get(prefs, keys::kSens));
    else log_unset(*this, "mouseSensitivitySlider");
  }
  initialized = true;
}

void sensivitysettings::SetMouseSensitivity(float val) {
  if (!initialized || !world().app().is_playing) return;
  keys::set(world().prefs(), keys::kSens, val);
  world().log().info(logcat::game, "Set sens to " + decimal(val));
}

// ---- volumes ----

void musicvoume::on_first_active() {
  load_volume(*this, volsSlider.get(), "volsSlider", musicMixer, "musicMixer", kMixerParameter, keys::kMVolume);
}

// Runs on slider moves and also from within load_volume. The value is stored before the mixer is
// touched, so it is kept even when the mixer is not set.
void musicvoume::Changevolume(float volume) {
  keys::set(world().prefs(), keys::kMVolume, volume);
  set_mixer(*this, musicMixer, "musicMixer", kMixerParameter, keys::get(world().prefs(), keys::kMVolume));
}

void Settings::on_first_active() {
  load_volume(*this, volSlider.get(), "volSlider", mainMixer, "mainMixer", kMixerParameter, keys::kVolumee);
}

void Settings::ChangeVol(float volume) {
  keys::set(world().prefs(), keys::kVolumee, volume);
  set_mixer(*this, mainMixer, "mainMixer", kMixerParameter, keys::get(world().prefs(), keys::kVolumee));
}

// ---- region ----

void setregion::Europe() { keys::set(world().prefs(), keys::kRegion, "eu"); }
void setregion::Russia() { keys::set(world().prefs(), keys::kRegion, "ru"); }
void setregion::USA() { keys::set(world().prefs(), keys::kRegion, "us"); }
void setregion::ASIA() { keys::set(world().prefs(), keys::kRegion, "asia"); }

// ---- post-effects ----

void enbsettings::OnEnb() { keys::set_flag(world().prefs(), keys::kEnbOn); }
void enbsettings::OffEnb() { keys::clear(world().prefs(), keys::kEnbOn); }

void enbturn::on_first_active() {
  if (engine::GameObject* o = enb.get()) o->set_active(keys::has(world().prefs(), keys::kEnbOn));
  else log_unset(*this, "enb");
}

void enbturnplayer::on_first_active() {
  if (engine::Component* c = volume.get()) c->set_enabled(keys::has(world().prefs(), keys::kEnbOn));
  else log_unset(*this, "volume");
}

// ---- settings panel switch ----

namespace {
void show(engine::Component& owner, const engine::Ref<engine::GameObject>& r, const char* field, bool on) {
  if (engine::GameObject* o = r.get()) o->set_active(on);
  else log_unset(owner, field);
}
}  // namespace

void EnableSettings::EnabledSettings() {
  show(*this, SettingsPanel, "SettingsPanel", true);
  show(*this, buttMenu, "buttMenu", false);
  show(*this, IconMenu, "IconMenu", false);
}

void EnableSettings::DisabledSettings() {
  show(*this, SettingsPanel, "SettingsPanel", false);
  show(*this, buttMenu, "buttMenu", true);
  show(*this, IconMenu, "IconMenu", true);
}

// ---- frame rate ----

namespace {
// Both values belong to the application, so one component in a scene sets them for all of it.
void lock_frame_rate(engine::World& w) {
  w.app().graphics.vsync_count = 0;
  w.app().graphics.target_frame_rate = kLockedFrameRate;
}
}  // namespace

void fpslock::on_first_active() { lock_frame_rate(world()); }
void FPSUnlock::on_created() { lock_frame_rate(world()); }

}  // namespace hw::game
