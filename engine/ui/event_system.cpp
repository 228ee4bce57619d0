#include "engine/ui/event_system.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"

namespace hw::engine::ui {

EventSystem& EventSystem::ensure(World& world) {
  // Reuses the world's existing system, so each new canvas can call this freely.
  if (auto* es = world.system<EventSystem>()) return *es;
  return world.add_system<EventSystem>(world);
}

EventSystem* EventSystem::of(World& world) { return world.system<EventSystem>(); }

namespace {

// Draw order inside a canvas: the path of sibling indices from the canvas down, compared
// lexicographically (a parent's path is a prefix of its children's, so it sorts first).
std::vector<int> hierarchy_path(const GameObject& o) {
  std::vector<int> path;
  for (const Transform* t = &o.transform(); t; t = t->parent()) path.push_back(t->sibling_index());
  std::reverse(path.begin(), path.end());
  return path;
}

bool wants(const Component& c, EventKind kind) {
  // Tested before the filter, so a passive component wants nothing even if it is also an
  // EventFilter.
  if (dynamic_cast<const PassiveElement*>(&c)) return false;
  if (auto* f = dynamic_cast<const EventFilter*>(&c)) return f->wants(kind);
  return true;
}

}  // namespace

// A point outside the viewport of a scroll view that the element sits in does not reach it:
// a row scrolled out of sight cannot be tapped through what lies over it.
static bool clipped_away(const GameObject& o, Vec2 p) {
  for (const GameObject* a = o.parent(); a; a = a->parent())
    if (auto* sr = a->get_component<ScrollRect>(); sr && sr->is_active_and_enabled() && !sr->view_rect().contains(p))
      return true;
  return false;
}

std::vector<RaycastHit> EventSystem::raycast_all(Vec2 p) const {
  struct Candidate {
    RaycastHit hit;
    std::vector<int> path;
  };
  std::vector<Candidate> found;
  for (Graphic* g : world_->find_objects_of_type<Graphic>()) {
    if (!g->raycast_target || !g->is_active_and_enabled()) continue;
    GameObject& o = g->game_object();
    auto* rt = o.get_component<RectTransform>();
    if (!rt || !rt->rect().contains(p) || clipped_away(o, p)) continue;
    Canvas* canvas = canvas_of(o);
    if (!canvas) continue;
    if (!group_state(o).blocks_raycasts) continue;
    bool dup = false;
    for (auto& f : found) dup = dup || f.hit.object == &o;
    if (dup) continue;
    found.push_back({{&o, canvas->sort_order, 0}, hierarchy_path(o)});
  }
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.hit.canvas_order != b.hit.canvas_order) return a.hit.canvas_order > b.hit.canvas_order;
    return a.path > b.path;
  });
  std::vector<RaycastHit> out;
  out.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    found[i].hit.depth = static_cast<int>(found.size() - i);
    out.push_back(found[i].hit);
  }
  return out;
}

GameObject* EventSystem::raycast(Vec2 p) const {
  auto hits = raycast_all(p);
  return hits.empty() ? nullptr : hits.front().object;
}

GameObject* EventSystem::object_under_pointer(int pointer_id) const {
  // Answers from the last processed pointer state without picking again; an unknown pointer gives
  // nullptr.
  auto it = pointers_.find(pointer_id);
  return it == pointers_.end() ? nullptr : it->second.hover.get();
}

GameObject* EventSystem::handler_for(GameObject* element, EventKind kind) {
  // Disabled components do not count, so an event passes through their object to the next taker
  // above. A null element yields nullptr.
  for (GameObject* o = element; o; o = o->parent())
    for (auto& c : o->components())
      if (c->is_active_and_enabled() && wants(*c, kind)) return o;
  return nullptr;
}

// The cast holds because set_focused_field() is where focused_ is assigned, and it accepts nothing
// but input fields.
InputField* EventSystem::focused_field() const { return static_cast<InputField*>(focused_.get()); }

void EventSystem::set_focused_field(InputField* field) {
  InputField* old = focused_field();
  if (old == field) return;
  // The new field is stored before the old one is told. The old field's unfocus() then sees that
  // it is no longer the current one and leaves the new focus in place.
  focused_ = field ? Ref<Component>(field->ref<Component>()) : Ref<Component>();
  if (old && old->focused()) old->unfocus();
}

void EventSystem::submit_text(std::string_view utf8) {
  if (InputField* f = focused_field()) f->type(utf8);
}

void EventSystem::deliver(GameObject* target, EventKind kind, const PointerEvent& e) {
  if (!target) return;
  // Snapshot: a handler may add or destroy components.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target->components())
    if (c->is_active_and_enabled() && wants(*c, kind)) receivers.push_back(c->ref());
  for (auto& r : receivers) {
    Component* c = r.get();
    // An earlier receiver may have destroyed or disabled this one, so its state is checked again
    // just before the call.
    if (!c || !c->is_active_and_enabled()) continue;
    switch (kind) {
      case EventKind::Enter: c->on_pointer_enter(e); break;
      case EventKind::Exit: c->on_pointer_exit(e); break;
      case EventKind::Down: c->on_pointer_down(e); break;
      case EventKind::Up: c->on_pointer_up(e); break;
      case EventKind::Click: c->on_pointer_click(e); break;
      case EventKind::BeginDrag: c->on_begin_drag(e); break;
      case EventKind::Drag: c->on_drag(e); break;
      case EventKind::EndDrag: c->on_end_drag(e); break;
      case EventKind::Scroll:
        // Components have no scroll callback in this switch; a ScrollRect is called directly, with
        // the wheel notches carried in delta.y.
        if (auto* sr = dynamic_cast<ScrollRect*>(c)) sr->on_wheel(e.delta.y);
        break;
    }
  }
}

void EventSystem::update_hover(int id, PointerState& s, Vec2 pos, const PointerEvent& e) {
  GameObject* hit = raycast(pos);
  s.hover = hit ? hit->ref() : Ref<GameObject>();
  GameObject* enter = handler_for(hit, EventKind::Enter);
  // Compares the objects that take the event, not the raw hits, so moving from a button's image to
  // its caption sends no Exit and Enter.
  if (enter == s.enter_target.get()) return;
  deliver(s.enter_target.get(), EventKind::Exit, e);
  s.enter_target = enter ? enter->ref() : Ref<GameObject>();
  deliver(enter, EventKind::Enter, e);
}

void EventSystem::process_pointer(int id, PointerState& s, Vec2 pos, bool down, bool held, bool up, int button) {
  // A pointer that neither moved nor changed keeps what it is over: picking costs a walk
  // over every element, and most frames of a touch game have no pointer activity.
  if (!down && !up && s.seen && pos == s.last_position) return;
  s.seen = true;
  PointerEvent e;
  e.pointer_id = id;
  e.button = button;
  e.position = pos;
  e.delta = pos - s.last_position;
  e.press_position = s.press_position;
  update_hover(id, s, pos, e);
  GameObject* hit = s.hover.get();

  if (down) {
    s.pressed = true;
    s.dragging = false;
    s.press_position = pos;
    e.press_position = pos;
    e.delta = {0, 0};
    e.click_count = 1;
    // A press elsewhere takes the focus away from a text field.
    if (InputField* f = focused_field(); f && (!hit || handler_for(hit, EventKind::Click) != &f->game_object()))
      f->unfocus();
    GameObject* press = handler_for(hit, EventKind::Down);
    GameObject* click = handler_for(hit, EventKind::Click);
    GameObject* drag = handler_for(hit, EventKind::BeginDrag);
    s.press_target = press ? press->ref() : Ref<GameObject>();
    s.click_target = click ? click->ref() : Ref<GameObject>();
    s.drag_target = drag ? drag->ref() : Ref<GameObject>();
    deliver(press, EventKind::Down, e);
  } else if (s.pressed && held && pos != s.last_position) {
    if (!s.dragging && glm::length(pos - s.press_position) >= drag_threshold_px && s.drag_target) {
      s.dragging = true;
      deliver(s.drag_target.get(), EventKind::BeginDrag, e);
      // A drag taken by another object (a scroll view under a button) cancels the press:
      // the pressed object hears its release now, and no click follows.
      if (s.drag_target.get() != s.press_target.get()) {
        deliver(s.press_target.get(), EventKind::Up, e);
        s.press_target.reset();
        s.click_target.reset();
      }
    }
    if (s.dragging) deliver(s.drag_target.get(), EventKind::Drag, e);
  }

  if (up && s.pressed) {
    s.pressed = false;
    deliver(s.press_target.get(), EventKind::Up, e);
    GameObject* click = handler_for(hit, EventKind::Click);
    if (click && click == s.click_target.get()) {
      e.click_count = 1;
      deliver(click, EventKind::Click, e);
    }
    if (s.dragging) deliver(s.drag_target.get(), EventKind::EndDrag, e);
    s.dragging = false;
    s.press_target.reset();
    s.click_target.reset();
    s.drag_target.reset();
  }
  s.last_position = pos;
}

void EventSystem::handle_focused_keys() {
  InputField* f = focused_field();
  if (!f) return;
  Input& in = world_->input();
  if (in.key_down("backspace")) f->backspace();
  if (in.key_down("return") || in.key_down("enter") || in.key_down("escape")) f->unfocus();
}

void EventSystem::frame_begin(World& world) {
  Input& in = world.input();
  // With touch simulation on, the mouse is not processed here as a pointer of its own.
  if (in.mouse_present && !in.simulate_touch_with_mouse) {
    Vec2 pos = in.mouse_position();
    for (int b = 0; b < 3; ++b) {
      // The primary button drives hover and presses; others only press and release.
      bool down = in.mouse_button_down(b), up = in.mouse_button_up(b), held = in.mouse_button(b);
      if (b > 0 && !down && !up && !held) continue;
      // The mouse buttons get ids -1, -2 and -3, which never collide with finger ids from 0 up,
      // and each keeps its own press state.
      int id = b == 0 ? -1 : -1 - b;
      process_pointer(id, pointers_[id], pos, down, held, up, b);
    }
  }
  for (const Touch& t : in.touches()) {
    bool down = t.phase == TouchPhase::Began;
    // A cancelled touch is treated as a release, so the pressed object still hears its Up.
    bool up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    process_pointer(t.finger_id, pointers_[t.finger_id], t.position, down, !up, up, 0);
  }
  // Fingers that have lifted leave nothing under them.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool finger = it->first >= 0;
    // Runs after the touches are processed, so a finger in its Ended phase has had its release
    // before its state is erased. Mouse entries stay.
    if (finger && !in.touch_by_finger(it->first)) {
      if (GameObject* o = it->second.enter_target.get()) {
        PointerEvent e;
        e.pointer_id = it->first;
        deliver(o, EventKind::Exit, e);
      }
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
  if (float wheel = in.mouse_scroll(); wheel != 0) {
    PointerEvent e;
    e.position = in.mouse_position();
    e.delta = {0, wheel};
    // The wheel picks afresh under the mouse and goes to the nearest taker above the hit,
    // independent of any press.
    deliver(handler_for(raycast(e.position), EventKind::Scroll), EventKind::Scroll, e);
  }
  handle_focused_keys();
}

bool element_center(World& world, std::string_view name, Vec2& out) {
  GameObject* o = world.find(name);
  // On failure out is left untouched.
  if (!o || !o->get_component<RectTransform>()) return false;
  out = center_of(*o);
  return true;
}

Vec2 center_of(const GameObject& element) {
  auto* rt = element.get_component<RectTransform>();
  return rt ? rt->rect().center() : Vec2{0, 0};
}

}  // namespace hw::engine::ui
