#include "frontend/ui_painter.hpp"

#include <imgui.h>

#include <algorithm>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"
#include "frontend/imgui_layer.hpp"
#include "frontend/text_draw.hpp"

namespace hw::frontend {

using namespace hw::engine;
using namespace hw::engine::ui;

namespace {

struct Painter {
  ImDrawList* list;
  const Fonts& fonts;
  const SpriteLookup& sprites;
  // Needed to turn the y axis over: with 1080, a rectangle at y 100 and height 50 flips to y 930.
  float screen_h;
  UiPaintStats stats;

  // Engine rectangles have their origin at the bottom-left; ImGui's at the top-left.
  Rect flip(const Rect& r) const { return {r.x, screen_h - (r.y + r.height), r.width, r.height}; }
  ImVec2 tl(const Rect& r) const { return ImVec2(r.x, r.y); }
  ImVec2 br(const Rect& r) const { return ImVec2(r.x + r.width, r.y + r.height); }

  // Relies on TextAlign running row by row, three to a row: value 5 gives h 2 and v 1, which is
  // right and middle.
  static void align_of(TextAlign a, int& h, int& v) {
    int i = static_cast<int>(a);
    h = i % 3;
    v = i / 3;
  }

  float screen_w = 0;

  void note_shown(const Rect& r) {
    if (r.width * r.height < screen_w * screen_h * 0.125f) stats.shown.push_back(r);
  }

  // An image with no picture is a panel: rounded, with a rim and a lighter top, so a
  // button reads as a button. Plain white (the colour of an image that was never
  // styled) would hide a white caption: it draws in the interface's panel colour.
  // A text field stays light, as its dark text needs.
  void panel(Rect shown, Color c, bool control, bool field) {
    bool full_screen = shown.width >= screen_w * 0.9f && shown.height >= screen_h * 0.9f;
    if (c.r >= 0.99f && c.g >= 0.99f && c.b >= 0.99f)
      c = field ? Color(0.9f, 0.9f, 0.92f, c.a) : Color(0.16f, 0.17f, 0.21f, c.a);
    float round = full_screen ? 0.0f : std::min(10.0f, std::min(shown.width, shown.height) * 0.25f);
    ImVec2 a = tl(shown), b = br(shown);
    if (control && !field) {
      list->AddRectFilled(a, b, to_imgui_color(c), round);
      // A lighter upper half: the lit face of the button.
      list->AddRectFilled(a, ImVec2(b.x, a.y + (b.y - a.y) * 0.5f), to_imgui_color(Color(1, 1, 1, c.a * 0.07f)), round,
                          ImDrawFlags_RoundCornersTop);
      list->AddRect(a, b, to_imgui_color(Color(0.75f, 0.78f, 0.85f, c.a * 0.55f)), round, 0, 1.5f);
    } else {
      list->AddRectFilled(a, b, to_imgui_color(c), round);
      if (!full_screen && c.a > 0.3f) list->AddRect(a, b, to_imgui_color(Color(1, 1, 1, c.a * 0.12f)), round);
    }
  }

  // The on-screen stick: a ring where the stick lies, a knob where it points.
  void joystick_ring(const Rect& r, float alpha) {
    ImVec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    float radius = std::min(r.width, r.height) * 0.5f;
    list->AddCircleFilled(c, radius, to_imgui_color({0.05f, 0.05f, 0.08f, 0.35f * alpha}), 48);
    list->AddCircle(c, radius - 2, to_imgui_color({0.85f, 0.88f, 0.95f, 0.7f * alpha}), 48, 3.0f);
  }
  void joystick_knob(const Rect& r, float alpha) {
    ImVec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    float radius = std::min(r.width, r.height) * 0.5f;
    list->AddCircleFilled(c, radius, to_imgui_color({0.85f, 0.88f, 0.95f, 0.75f * alpha}), 32);
    list->AddCircle(c, radius, to_imgui_color({1, 1, 1, 0.9f * alpha}), 32, 2.0f);
  }

  // Pictures the interface draws itself (sprite names starting "icon:").
  bool icon(const std::string& name, const Rect& r, float alpha) {
    if (name != "icon:coin") return false;
    ImVec2 c(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    float radius = std::min(r.width, r.height) * 0.5f;
    list->AddCircleFilled(c, radius, to_imgui_color({0.72f, 0.5f, 0.08f, alpha}), 32);
    list->AddCircleFilled(c, radius * 0.84f, to_imgui_color({0.98f, 0.78f, 0.2f, alpha}), 32);
    list->AddCircle(c, radius * 0.6f, to_imgui_color({0.8f, 0.56f, 0.1f, alpha}), 32, std::max(1.5f, radius * 0.1f));
    list->AddCircleFilled(ImVec2(c.x - radius * 0.3f, c.y - radius * 0.3f), radius * 0.14f,
                          to_imgui_color({1, 0.95f, 0.7f, alpha * 0.9f}), 12);
    return true;
  }

  void image(const Image& img, const Rect& r, float alpha, bool control, bool field) {
    Color c = img.color;
    c.a *= alpha;
    if (c.a <= 0.0f) return;
    Rect shown = r;
    if (img.fill == ImageFill::Filled) shown.width = r.width * std::clamp(img.fill_amount, 0.0f, 1.0f);
    if (shown.width <= 0 || shown.height <= 0) return;
    note_shown(shown);
    if (img.sprite.rfind("icon:", 0) == 0 && icon(img.sprite, shown, alpha)) {
      ++stats.images;
      return;
    }
    unsigned tex = img.sprite.empty() ? 0u : sprites(img.sprite);
    if (tex) {
      float u = shown.width / std::max(r.width, 1e-3f);
      list->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), tl(shown), br(shown),
                     ImVec2(0, 0), ImVec2(u, 1), to_imgui_color(c));
    } else if (img.sprite.empty()) {
      panel(shown, c, control, field);
    } else {
      // A sprite whose picture is missing shows as a faint panel rather than a solid
      // block over the scene (the loader has logged the missing file).
      c.a *= 0.25f;
      list->AddRectFilled(tl(shown), br(shown), to_imgui_color(c), std::min(shown.width, shown.height) * 0.2f);
    }
    ++stats.images;
  }

  void text(const Text& t, const Rect& r, float alpha, float scale) {
    Color c = t.color;
    c.a *= alpha;
    TextBox box;
    box.rect = r;
    align_of(t.alignment, box.h_align, box.v_align);
    box.max_lines = t.max_visible_lines;
    ImFont* font = t.bold ? fonts.bold : fonts.regular;
    const std::string shown = t.kind == TextKind::Rich ? t.visible_text() : t.text();
    if (c.a > 0.0f && !shown.empty()) note_shown(r);
    draw_text(list, font, fit_font_size(font, static_cast<float>(t.font_size) * scale, box, shown), box, c, shown);
    ++stats.texts;
  }

  void input_field(const InputField& f, const Rect& r, float alpha) {
    TextBox box;
    box.rect = {r.x + 8, r.y, r.width - 16, r.height};
    box.v_align = 1;
    box.wrap = false;
    // The text takes half the field's height within limits: 30 gives 15, while 100 stops at 40.
    float size = std::clamp(r.height * 0.5f, 10.0f, 40.0f);
    std::string shown = f.text();
    if (f.focused()) shown += "|";
    draw_text(list, fonts.regular, size, box, Color(0.1f, 0.1f, 0.1f, alpha), shown);
  }

  static bool child_has_image(GameObject& o) {
    for (auto* child : o.transform().children())
      if (child->game_object().get_component_in_children<Image>()) return true;
    return false;
  }

  // A slider without graphics of its own still shows where it stands.
  void slider(const Slider& s, const Rect& r, float alpha) {
    float t = std::clamp(s.normalized_value(), 0.0f, 1.0f);
    float cy = r.y + r.height * 0.5f;
    float th = std::max(4.0f, r.height * 0.2f);
    // The handle stays inside the slider's box at both ends.
    float knob = std::min(std::max(6.0f, r.height * 0.4f), r.width / 4);
    float x0 = r.x + knob, x1 = r.x + r.width - knob, x = x0 + (x1 - x0) * t;
    list->AddRectFilled(ImVec2(x0, cy - th / 2), ImVec2(x1, cy + th / 2), to_imgui_color({0.3f, 0.3f, 0.3f, alpha}),
                        th / 2);
    list->AddRectFilled(ImVec2(x0, cy - th / 2), ImVec2(x, cy + th / 2), to_imgui_color({0.85f, 0.85f, 0.85f, alpha}),
                        th / 2);
    list->AddCircleFilled(ImVec2(x, cy), knob, to_imgui_color({1, 1, 1, alpha}));
  }

  // `dim` carries the fading of a control that cannot be used down to its parts;
  // `text_dim` is its captions' share, lighter: a caption such as "SELECTED" on a spent
  // button is what the player reads, and the faded box already says it takes no tap.
  void walk(GameObject& o, float dim, float text_dim) {
    if (!o.active_self()) return;
    auto* rt = o.get_component<RectTransform>();
    for (auto* sel : o.get_components<Selectable>())
      if (sel->enabled() && !sel->is_interactable()) {
        dim = 0.5f;
        text_dim = 0.8f;
      }
    const float group = group_state(o).alpha;
    float alpha = group * dim, text_alpha = group * text_dim;
    bool clipped = false;
    if (rt) {
      Rect r = flip(rt->rect());
      auto* stick = o.get_component<touch::FixedJoystick>();
      GameObject* parent = o.parent();
      auto* parent_stick = parent ? parent->get_component<touch::FixedJoystick>() : nullptr;
      bool control = !o.get_components<Selectable>().empty();
      if (stick && stick->enabled()) joystick_ring(r, alpha);
      else if (parent_stick && parent_stick->handle.get() == &o) joystick_knob(r, alpha);
      else
        for (auto* img : o.get_components<Image>())
          if (img->enabled()) image(*img, r, alpha, control, o.get_component<InputField>() != nullptr);
      float scale = ui_scale(o).y;
      for (auto* t : o.get_components<Text>())
        if (t->enabled()) text(*t, r, text_alpha, scale);
      if (auto* f = o.get_component<InputField>(); f && f->enabled()) input_field(*f, r, alpha);
      // Its own image is the track's background; without fill and handle objects below it
      // the painter shows where it stands.
      if (auto* s = o.get_component<Slider>(); s && s->enabled() && !child_has_image(o)) slider(*s, r, alpha);
      if (auto* sr = o.get_component<ScrollRect>(); sr && sr->enabled()) {
        Rect view = sr->viewport ? flip(sr->viewport->rect()) : r;
        list->PushClipRect(tl(view), br(view), true);
        clipped = true;
      }
    }
    // Children may be re-parented by what they run; walk a copy.
    std::vector<Transform*> children = o.transform().children();
    for (Transform* c : children) walk(c->game_object(), dim, text_dim);
    if (clipped) list->PopClipRect();
  }
};

}  // namespace

UiPaintStats paint_ui(World& world, ImDrawList* list, const Fonts& fonts, const SpriteLookup& sprites,
                      float screen_height) {
  std::vector<Canvas*> roots;
  for (Canvas* c : world.find_objects_of_type<Canvas>())
    if (c->is_active_and_enabled() && canvas_of(c->game_object()) == c) roots.push_back(c);
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sort_order < b->sort_order; });
  Painter p{list, fonts, sprites, screen_height, {}};
  p.screen_w = static_cast<float>(world.app().screen_width);
  for (Canvas* c : roots) {
    p.walk(c->game_object(), 1.0f, 1.0f);
    ++p.stats.canvases;
  }
  return p.stats;
}

}  // namespace hw::frontend
