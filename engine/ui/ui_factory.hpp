#pragma once
// Builders for common element shapes, for scene builders and tests. Each makes one object
// under `parent` with a RectTransform placed at a fixed anchor point, plus its parts.
// Call them inside World::build so the parts' hooks run after every field is set.
#include <string>

#include "engine/core/math.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"

namespace hw::engine {
class World;
class GameObject;
}  // namespace hw::engine

namespace hw::engine::ui {

// Where an element sits in its parent: the anchor point (fractions of the parent), its
// size and the pivot's offset from the anchor, in pixels.
struct Placement {
  Vec2 anchor{0.5f, 0.5f};
  Vec2 size{160, 60};
  Vec2 offset{0, 0};
};

// A root canvas that scales its layout with the screen (a CanvasScaler for 1280x720).
GameObject& make_canvas(World& world, std::string name, int sort_order = 0);
// An object with a RectTransform that fills its parent (panels, variant groups).
GameObject& make_panel(World& world, GameObject& parent, std::string name, bool with_image = false);
GameObject& make_rect(World& world, GameObject& parent, std::string name, const Placement& at);
GameObject& make_image(World& world, GameObject& parent, std::string name, const Placement& at);
GameObject& make_text(World& world, GameObject& parent, std::string name, const Placement& at, std::string text,
                      TextKind kind = TextKind::Plain);
// A button: an image that takes the hits, the Button, and a caption child named
// "<name> Text" that fills it less a small margin at each edge.
GameObject& make_button(World& world, GameObject& parent, std::string name, const Placement& at,
                        std::string caption = {}, TextKind caption_kind = TextKind::Plain);
// A horizontal slider with its range and scene value (set without an event).
GameObject& make_slider(World& world, GameObject& parent, std::string name, const Placement& at, float min_value,
                        float max_value, float value);
GameObject& make_input_field(World& world, GameObject& parent, std::string name, const Placement& at);

}  // namespace hw::engine::ui
