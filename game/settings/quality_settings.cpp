#include "game/settings/quality_settings.hpp"

#include <charconv>
#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/core/filtringbutton.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/unset_field.hpp"

namespace hw::game {

void setquality::on_first_active() {
  if (!keys::has(world().prefs(), keys::kQualityS)) world().app().graphics.set_quality_level(0);
}

void setquality::update() {
  auto& prefs = world().prefs();
  language = keys::get(prefs, keys::kLanguage);
  int stored = keys::get(prefs, keys::kQualityS);
  if (stored >= 0 && stored <= 2) world().app().graphics.set_quality_level(stored);
  if (std::optional<int> idx = keys::language_index(language))
    show_language_variant(*idx, dropRu.get(), dropEu.get(), dropPor.get(), dropUkr.get());
}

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

}  // namespace hw::game
