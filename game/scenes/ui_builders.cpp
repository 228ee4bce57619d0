#include "game/scenes/ui_builders.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "game/scenes/ui_parts.hpp"

namespace hw::game::scenes {

using engine::GameObject;
namespace ui = engine::ui;

namespace {
// An existing RectTransform is reused, so placing an object again moves it instead of adding a
// second one.
ui::RectTransform& place(GameObject& o, const Place& p) {
  auto* rt = o.get_component<ui::RectTransform>();
  if (!rt) rt = &o.add_component<ui::RectTransform>();
  rt->set_fixed(p.anchor, p.size, p.pos);
  return *rt;
}
}  // namespace

GameObject& make_canvas(engine::World& world, std::string name, int sort_order) {
  GameObject& o = world.create_object(std::move(name));
  o.add_component<ui::Canvas>().sort_order = sort_order;
  o.add_component<ui::RectTransform>().set_stretch();
  // Layouts are written for 1280x720 and scale to the window, keeping their proportions.
  o.add_component<ui::CanvasScaler>();
  return o;
}

// The panel stretches over its whole parent, so its background covers whatever lies beneath.
GameObject& make_panel(GameObject& parent, std::string name, engine::Color background) {
  GameObject& o = parent.world().create_object(std::move(name), &parent);
  o.add_component<ui::RectTransform>().set_stretch();
  auto& img = o.add_component<ui::Image>();
  img.color = background;
  return o;
}

GameObject& make_rect(GameObject& parent, std::string name, const Place& p) {
  GameObject& o = parent.world().create_object(std::move(name), &parent);
  place(o, p);
  return o;
}

ui::Text& make_label(GameObject& parent, std::string name, std::string_view text, const Place& p, int font_size,
                     ui::TextKind kind) {
  GameObject& o = make_rect(parent, std::move(name), p);
  auto& t = o.add_component<ui::Text>(kind);
  t.set_text(text);
  t.font_size = font_size;
  t.alignment = ui::TextAlign::MiddleCenter;
  return t;
}

ui::Button& make_button(GameObject& parent, std::string name, const Texts& caption, const Place& p) {
  GameObject& o = make_rect(parent, std::move(name), p);
  o.add_component<ui::Image>().color = engine::Color(0.22f, 0.22f, 0.26f, 1);
  auto& b = o.add_component<ui::Button>();
  // The caption keeps clear of the button's rim, as the engine's own buttons do: filling
  // the box exactly, a long word shrinks until it touches the edges, and a wrapped caption
  // runs from the top edge to the bottom one.
  const engine::Vec2 margin{std::min(12.0f, 0.08f * p.size.x), std::min(4.0f, 0.08f * p.size.y)};
  make_localised_label<TextLanguage>(o, "Text", caption, Place{{0.5f, 0.5f}, p.size - 2.0f * margin, {0, 0}});
  return b;
}

// The method is given as a string, so the compiler won't notice when a target's method is renamed;
// search for the name when changing one.
void bind_click(ui::Button& button, engine::Component& target, std::string method, engine::CallArgs args) {
  button.on_click.add_call(target, std::move(method), std::move(args));
}

ui::InputField& make_input_field(GameObject& parent, std::string name, const Place& p) {
  GameObject& o = make_rect(parent, std::move(name), p);
  o.add_component<ui::Image>().color = engine::Color(0.9f, 0.9f, 0.9f, 1);
  // The field draws its own text and caret.
  return o.add_component<ui::InputField>();
}

ui::Image& make_bar(GameObject& parent, std::string name, const Place& p) {
  // The name is copied here for the background and moved only afterwards; the other way round
  // would leave an empty prefix or worse.
  GameObject& back = make_rect(parent, name + " Back", p);
  back.add_component<ui::Image>().color = engine::Color(0.15f, 0.15f, 0.15f, 1);
  GameObject& o = make_rect(back, std::move(name), Place{{0.5f, 0.5f}, p.size, {0, 0}});
  auto& img = o.add_component<ui::Image>();
  // Progress shows through the fill amount, not the width, so the bar starts empty at 0 and keeps
  // its full rectangle.
  img.fill = ui::ImageFill::Filled;
  img.fill_amount = 0;
  img.color = engine::Color(0.75f, 0.1f, 0.1f, 1);
  return img;
}

GameObject& make_list(GameObject& parent, std::string name, const Place& p, float row_height) {
  GameObject& view = make_rect(parent, std::move(name), p);
  view.add_component<ui::Image>().color = engine::Color(0, 0, 0, 0.35f);
  auto& scroll = view.add_component<ui::ScrollRect>();
  scroll.horizontal = false;
  GameObject& content = view.world().create_object("Content", &view);
  auto& rt = content.add_component<ui::RectTransform>();
  // The content hangs from the top edge of the view at full width. With the pivot at the top too,
  // it grows downwards; its height stays 0 until VerticalList sets it.
  rt.anchor_min = {0, 1};
  rt.anchor_max = {1, 1};
  rt.pivot = {0.5f, 1};
  rt.size_delta = {0, 0};
  scroll.content = rt.ref<ui::RectTransform>();
  scroll.viewport = view.get_component<ui::RectTransform>()->ref<ui::RectTransform>();
  content.add_component<VerticalList>().row_height = row_height;
  // Callers parent rows to the content, since only its children are laid out and scrolled.
  return content;
}

}  // namespace hw::game::scenes
