#include "engine/ui/tap_targets.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace hw::engine::ui {

namespace {

bool is_or_under(const GameObject* hit, const GameObject& target) {
  for (const GameObject* o = hit; o; o = o->parent())
    if (o == &target) return true;
  return false;
}

bool reachable(const EventSystem& es, const GameObject& o, const Rect& r) {
  for (float fy : {0.5f, 0.15f, 0.85f})
    for (float fx : {0.5f, 0.15f, 0.85f})
      if (is_or_under(es.raycast({r.x + r.width * fx, r.y + r.height * fy}), o)) return true;
  return false;
}

// Where the text's lines sit in its box, by its alignment (origin bottom-left).
Rect place_text(const Text& t, const Rect& box, Vec2 size) {
  int a = static_cast<int>(t.alignment);
  int h = a % 3, v = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  float x = h == 0 ? box.x : h == 1 ? box.x + (box.width - size.x) * 0.5f : box.x_max() - size.x;
  float y = v == 0 ? box.y_max() - size.y : v == 1 ? box.y + (box.height - size.y) * 0.5f : box.y;
  return {x, y, size.x, size.y};
}

std::string rect_text(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f, %.0f x %.0f)", static_cast<double>(r.x), static_cast<double>(r.y),
                static_cast<double>(r.width), static_cast<double>(r.height));
  return buf;
}

}  // namespace

std::vector<TapTarget> tap_targets(World& world, const TextMeasure& measure) {
  std::vector<TapTarget> out;
  EventSystem* es = EventSystem::of(world);
  if (!es) return out;
  std::vector<const GameObject*> seen;
  for (Selectable* s : world.find_objects_of_type<Selectable>()) {
    if (!s->is_interactable()) continue;
    GameObject& o = s->game_object();
    if (std::find(seen.begin(), seen.end(), &o) != seen.end()) continue;
    seen.push_back(&o);
    auto* rt = o.get_component<RectTransform>();
    if (!rt || !canvas_of(o)) continue;
    Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0 || !reachable(*es, o, r)) continue;
    TapTarget t;
    t.name = o.name();
    t.rect = r;
    if (Text* text = o.get_component_in_children<Text>(); text && text->is_active_and_enabled()) {
      std::string shown = text->visible_text();
      auto* trt = text->game_object().get_component<RectTransform>();
      if (!shown.empty() && trt) {
        Rect box = trt->rect();
        float font_px = static_cast<float>(text->font_size) * ui_scale(text->game_object()).y;
        Vec2 size =
            measure ? measure(*text, box, font_px) : Vec2(0.55f * font_px * static_cast<float>(shown.size()), font_px);
        t.has_caption = true;
        t.caption = shown;
        t.caption_rect = place_text(*text, box, size);
      }
    }
    out.push_back(std::move(t));
  }
  std::sort(out.begin(), out.end(), [](const TapTarget& a, const TapTarget& b) { return a.name < b.name; });
  return out;
}

std::vector<std::string> layout_faults(const std::vector<TapTarget>& targets, float tol) {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const TapTarget& a = targets[i];
    for (std::size_t j = i + 1; j < targets.size(); ++j) {
      const TapTarget& b = targets[j];
      Rect common = a.rect.intersect(b.rect);
      if (common.width > tol && common.height > tol)
        faults.push_back("\"" + a.name + "\" " + rect_text(a.rect) + " overlaps \"" + b.name + "\" " +
                         rect_text(b.rect));
    }
    if (!a.has_caption) continue;
    const Rect& c = a.caption_rect;
    if (c.x < a.rect.x - tol || c.y < a.rect.y - tol || c.x_max() > a.rect.x_max() + tol ||
        c.y_max() > a.rect.y_max() + tol)
      faults.push_back("the caption \"" + a.caption + "\" " + rect_text(c) + " of \"" + a.name +
                       "\" leaves its rectangle " + rect_text(a.rect));
  }
  return faults;
}

}  // namespace hw::engine::ui

namespace hw::engine::ui {

bool takes_tap_at(World& world, Vec2 screen_point) {
  EventSystem* es = EventSystem::of(world);
  if (!es) return false;
  for (GameObject* o = es->raycast(screen_point); o; o = o->parent())
    for (Selectable* s : o->get_components<Selectable>())
      if (s->is_active_and_enabled() && s->is_interactable()) return true;
  return false;
}

}  // namespace hw::engine::ui
