#pragma once
// The interface event system: turns the world's pointer input (the mouse and every
// touch) into pointer notices on interface elements, once per frame right after input
// is sampled, before any component's frame step.
//
//   down / up       to the nearest wanting object above the element hit at press
//   click           on release, when the element then under the pointer leads to the
//                   same object that took the press
//   begin drag      once the pointer has moved drag_threshold_px from the press point
//   drag, end drag  to the object that took the begin drag
//   enter / exit    as the mouse moves over elements
//
// Only elements under an enabled root canvas, active and enabled, with raycast_target
// set and every canvas group above them blocking rays, can be hit. The topmost is the
// one drawn last: higher canvas sort order first, then later in the hierarchy (children
// above their parent, later siblings above earlier ones).
//
// A world gets one event system the first time a canvas is created; ensure() adds it
// otherwise.
#include <map>
#include <string_view>
#include <vector>

#include "engine/core/pointer_event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/world_system.hpp"
#include "engine/ui/element.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine {
class World;
class GameObject;
class Component;
}  // namespace hw::engine

namespace hw::engine::ui {

class InputField;

struct RaycastHit {
  GameObject* object = nullptr;  // the element hit (an image or a text)
  int canvas_order = 0;
  int depth = 0;  // draw order within the canvas
};

class EventSystem : public WorldSystem {
 public:
  explicit EventSystem(World& world) : world_(&world) {}
  static EventSystem& ensure(World& world);
  static EventSystem* of(World& world);

  float drag_threshold_px = 10.0f;

  // Elements under a screen point, topmost first.
  std::vector<RaycastHit> raycast_all(Vec2 screen_point) const;
  GameObject* raycast(Vec2 screen_point) const;
  // The element the pointer was over at the last event pass (mouse: -1, touches by
  // finger id); nullptr when it is over no element.
  GameObject* object_under_pointer(int pointer_id = -1) const;
  bool is_pointer_over_element(int pointer_id = -1) const { return object_under_pointer(pointer_id) != nullptr; }

  // The object that would receive `kind` for a hit on `element`.
  static GameObject* handler_for(GameObject* element, EventKind kind);

  InputField* focused_field() const;
  void set_focused_field(InputField* field);
  // Text typed on the device, for the focused field.
  void submit_text(std::string_view utf8);

  void frame_begin(World& world) override;

 private:
  struct PointerState {
    bool pressed = false;
    bool dragging = false;
    bool seen = false;  // picked at least once
    Vec2 press_position{0, 0};
    Vec2 last_position{0, 0};
    Ref<GameObject> hover;         // element under the pointer
    Ref<GameObject> enter_target;  // object that heard the enter notice
    Ref<GameObject> press_target;  // heard pointer down
    Ref<GameObject> click_target;  // will hear the click
    Ref<GameObject> drag_target;
  };
  void process_pointer(int id, PointerState& s, Vec2 pos, bool down, bool held, bool up, int button);
  void deliver(GameObject* target, EventKind kind, const PointerEvent& e);
  void update_hover(int id, PointerState& s, Vec2 pos, const PointerEvent& e);
  void handle_focused_keys();

  World* world_;
  std::map<int, PointerState> pointers_;
  Ref<Component> focused_;
};

// Test and driver helpers: the screen centre of a named element's rectangle (the active
// object with that name and a RectTransform), or nothing when there is none.
bool element_center(World& world, std::string_view name, Vec2& out);
Vec2 center_of(const GameObject& element);

}  // namespace hw::engine::ui
