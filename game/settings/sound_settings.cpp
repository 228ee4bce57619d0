#include "game/settings/sound_settings.hpp"

#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

namespace {

// Shortest text that reads back as the same float ("0.5", "2", "0.1").
std::string decimal(float v) {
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

void musicvoume::on_first_active() {
  load_volume(*this, volsSlider.get(), "volsSlider", musicMixer, "musicMixer", kMixerParameter, keys::kMVolume);
}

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

}  // namespace hw::game
