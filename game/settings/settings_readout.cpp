#include "game/settings/settings_readout.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/world.hpp"
#include "game/core/pref_keys.hpp"

namespace hw::game {

namespace {

constexpr const char* kQuality[3][4] = {{"Низкое", "Low", "Baixa", "Низька"},
                                        {"Среднее", "Medium", "Média", "Середня"},
                                        {"Высокое", "High", "Alta", "Висока"}};
constexpr const char* kShadowsOn[4] = {"Вкл", "On", "Sim", "Увімк"};
constexpr const char* kShadowsOff[4] = {"Выкл", "Off", "Não", "Вимк"};

void show(engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.get()) t->set_text(text);
}

std::string percent(const engine::ui::Slider& s) {
  return std::to_string(static_cast<int>(std::lround(s.normalized_value() * 100.0f))) + "%";
}

std::string decimal(float v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
  return buf;
}

}  // namespace

const char* SettingsReadout::quality_name(int level, int language_index) {
  const int l = level < 0 ? 0 : level > 2 ? 2 : level;
  const int i = language_index < 0 || language_index > 3 ? 1 : language_index;
  return kQuality[l][i];
}

void SettingsReadout::update() {
  const engine::GraphicsSettings& g = world().app().graphics;
  const int lang = keys::language_index(world().prefs()).value_or(1);
  show(quality, quality_name(g.quality_level(), lang));
  show(shadows, g.shadows == engine::ShadowMode::Disable ? kShadowsOff[lang] : kShadowsOn[lang]);
  std::string code = keys::get(world().prefs(), keys::kRegion);
  if (code.empty()) code = "eu";
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  show(region, code);
  if (auto* s = sensitivity_slider.get()) show(sensitivity, decimal(s->value()));
  if (auto* s = music_slider.get()) show(music, percent(*s));
  if (auto* s = volume_slider.get()) show(volume, percent(*s));
}

}  // namespace hw::game
