#include "game/scenes/night_look.hpp"

#include <algorithm>
#include <cmath>

#include "engine/content/noise.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_settings.hpp"
#include "game/match/monster.hpp"

namespace hw::game::scenes {

namespace {
// Smooth noise in time: a value per `period_s`, eased in between.
float wave(const engine::content::Noise& n, double t, float period_s, std::uint32_t salt) {
  double x = t / period_s;
  double f = std::floor(x);
  auto i = static_cast<std::uint32_t>(static_cast<std::int64_t>(f) & 0x7fffffff);
  float a = n.hash01(i, salt), b = n.hash01(i + 1, salt);
  float s = static_cast<float>(x - f);
  s = s * s * (3 - 2 * s);
  return a + (b - a) * s;
}
}  // namespace

void add_night(engine::World& w) {
  // Dark, but every shape still reads against the sky.
  auto& look = w.shared<engine::RenderSettings>();
  look.ambient_light = {0.13f, 0.145f, 0.21f};
  look.background_color = {0.05f, 0.06f, 0.09f};
  look.fog = true;
  look.fog_mode = engine::FogMode::ExponentialSquared;
  look.fog_color = {0.05f, 0.06f, 0.09f};
  look.fog_density = 0.022f;
  look.grade_filter = {0.86f, 0.95f, 1.12f};
  look.grade_saturation = 0.62f;
  look.vignette = 0.25f;
  engine::GameObject& moon_light = w.create_object("MoonLight");
  moon_light.transform().set_euler_angles({38, 150, 0});
  auto& moon = moon_light.add_component<engine::Light>();
  moon.type = engine::LightType::Directional;
  moon.color = {0.55f, 0.62f, 0.9f};
  moon.intensity = 0.6f;
  moon.shadows = engine::LightShadows::Soft;
}

float LampFlicker::level_at(double t) const {
  engine::content::Noise n(seed);
  float level = 1.0f - waver + waver * 2.0f * wave(n, t, 0.35f, 1) * wave(n, t, 1.7f, 2);
  // Stutters: in a window of a second, picked by chance, the lamp blinks fast and may
  // die out for a few tenths.
  double window = std::floor(t);
  auto w = static_cast<std::uint32_t>(static_cast<std::int64_t>(window) & 0x7fffffff);
  if (n.hash01(w, 3) < stutters_per_minute / 60.0f) {
    float in = static_cast<float>(t - window);
    float blink = std::sin(in * 60.0f + n.hash01(w, 4) * 6.0f) > 0.2f ? 1.0f : 0.15f;
    level *= (in > 0.55f && in < 0.8f && n.hash01(w, 5) < 0.5f) ? 0.0f : blink;
  }
  return std::max(level, 0.0f);
}

void LampFlicker::on_first_active() {
  if (auto* l = game_object().get_component<engine::Light>()) base_intensity = l->intensity;
}

void LampFlicker::update() {
  auto* l = game_object().get_component<engine::Light>();
  if (!l) return;
  l->intensity = base_intensity * level_at(world().time().time());
}

bool ChaseDread::anyone_chasing() const {
  for (const auto& m : monsters)
    if (const monster* mo = m.get(); mo && mo->alive && (mo->state == "chase" || mo->state == "kill")) return true;
  return false;
}

void ChaseDread::on_first_active() {
  current = calm_vignette;
  world().shared<engine::RenderSettings>().vignette = current;
}

void ChaseDread::update() {
  float dt = world().time().delta_time();
  float target = anyone_chasing() ? chase_vignette : calm_vignette;
  float rate = target > current ? close_per_s : open_per_s;
  float step = rate * dt;
  current = target > current ? std::min(target, current + step) : std::max(target, current - step);
  world().shared<engine::RenderSettings>().vignette = current;
}

}  // namespace hw::game::scenes
