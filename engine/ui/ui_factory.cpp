#include "engine/ui/ui_factory.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas_scaler.hpp"

namespace hw::engine::ui {

GameObject& make_canvas(World& world, std::string name, int sort_order) {
  GameObject& o = world.create_object(std::move(name));
  o.add_component<RectTransform>();
  o.add_component<Canvas>().sort_order = sort_order;
  o.add_component<CanvasScaler>();
  return o;
}

GameObject& make_panel(World& world, GameObject& parent, std::string name, bool with_image) {
  GameObject& o = world.create_object(std::move(name), &parent);
  o.add_component<RectTransform>().set_stretch();
  if (with_image) o.add_component<Image>();
  return o;
}

GameObject& make_rect(World& world, GameObject& parent, std::string name, const Placement& at) {
  GameObject& o = world.create_object(std::move(name), &parent);
  o.add_component<RectTransform>().set_fixed(at.anchor, at.size, at.offset);
  return o;
}

GameObject& make_image(World& world, GameObject& parent, std::string name, const Placement& at) {
  GameObject& o = make_rect(world, parent, std::move(name), at);
  o.add_component<Image>();
  return o;
}

GameObject& make_text(World& world, GameObject& parent, std::string name, const Placement& at, std::string text,
                      TextKind kind) {
  GameObject& o = make_rect(world, parent, std::move(name), at);
  Text& t = o.add_component<Text>(kind);
  t.set_text(text);
  return o;
}

GameObject& make_button(World& world, GameObject& parent, std::string name, const Placement& at, std::string caption,
                        TextKind caption_kind) {
  GameObject& o = make_image(world, parent, name, at);
  o.add_component<Button>();
  GameObject& label = world.create_object(name + " Text", &o);
  // The caption keeps clear of the button's edges: a caption that fills the box exactly
  // shrinks to touch its rim, which reads as cut off. Narrow buttons keep a smaller margin.
  auto& box = label.add_component<RectTransform>();
  box.set_stretch();
  box.size_delta = -2.0f * Vec2(std::min(12.0f, 0.08f * at.size.x), std::min(4.0f, 0.08f * at.size.y));
  Text& t = label.add_component<Text>(caption_kind);
  t.set_text(caption);
  t.alignment = TextAlign::MiddleCenter;
  return o;
}

GameObject& make_slider(World& world, GameObject& parent, std::string name, const Placement& at, float min_value,
                        float max_value, float value) {
  GameObject& o = make_image(world, parent, std::move(name), at);
  Slider& s = o.add_component<Slider>();
  s.min_value = min_value;
  s.max_value = max_value;
  // The limits go in first, so that clamping uses the caller's range and not the default 0 to 1.
  s.set_value_without_notify(value);
  return o;
}

GameObject& make_input_field(World& world, GameObject& parent, std::string name, const Placement& at) {
  GameObject& o = make_image(world, parent, std::move(name), at);
  o.add_component<InputField>();
  return o;
}

}  // namespace hw::engine::ui
