#include "engine/ui/canvas_scaler.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"

namespace hw::engine::ui {

float CanvasScaler::scale_for(Vec2 screen) const {
  float s = 1.0f;
  if (ui_scale_mode == ScaleMode::ConstantPixelSize) {
    s = scale_factor;
  } else if (reference_resolution.x > 0 && reference_resolution.y > 0 && screen.x > 0 && screen.y > 0) {
    float rw = screen.x / reference_resolution.x, rh = screen.y / reference_resolution.y;
    switch (screen_match_mode) {
      case ScreenMatchMode::Expand: s = std::min(rw, rh); break;
      case ScreenMatchMode::Shrink: s = std::max(rw, rh); break;
      case ScreenMatchMode::MatchWidthOrHeight: {
        float m = clamp01(match_width_or_height);
        s = std::exp2(std::log2(rw) * (1.0f - m) + std::log2(rh) * m);
        break;
      }
    }
  }
  return std::isfinite(s) && s > 1e-3f ? s : 1.0f;
}

float canvas_scale(const GameObject& object) {
  const GameObject* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->get_component<Canvas>()) root = o;
  if (!root) return 1.0f;
  auto* scaler = root->get_component<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1.0f;
  World& w = root->world();
  return scaler->scale_for({static_cast<float>(w.app().screen_width), static_cast<float>(w.app().screen_height)});
}

Vec2 layout_scale(const GameObject& object) {
  Vec2 s{canvas_scale(object)};
  if (object.get_component<Canvas>()) return s;
  for (const GameObject* o = object.parent(); o; o = o->parent()) {
    if (o->get_component<Canvas>()) break;  // a canvas lays out against the screen
    s *= Vec2(o->transform().local_scale());
  }
  return s;
}

Vec2 ui_scale(const GameObject& object) { return layout_scale(object) * Vec2(object.transform().local_scale()); }

}  // namespace hw::engine::ui
