#include "engine/input/input.hpp"

#include <algorithm>

namespace hw::engine {

// The pointer refers to an element of touches_, which sample erases from and appends to, so it
// must not be kept past the next sample.
const Touch* Input::touch_by_finger(int finger_id) const {
  for (auto& t : touches_)
    if (t.finger_id == finger_id) return &t;
  return nullptr;
}

namespace {
float keys_to_axis(const std::set<std::string>& held, const char* neg, const char* neg2, const char* pos,
                   const char* pos2) {
  float v = 0;
  if (held.count(neg) || held.count(neg2)) v -= 1;
  if (held.count(pos) || held.count(pos2)) v += 1;
  return v;
}
}  // namespace

float Input::key_axis(std::string_view name) const {
  if (name == "Horizontal") return keys_to_axis(held_keys_, "a", "left", "d", "right");
  if (name == "Vertical") return keys_to_axis(held_keys_, "s", "down", "w", "up");
  return 0.0f;
}

float Input::axis(std::string_view name) const {
  if (auto it = virtual_axes_.find(name); it != virtual_axes_.end()) return it->second;
  float v = 0;
  if (auto it = axes_.find(name); it != axes_.end()) v += it->second;
  if (auto it = frame_axes_.find(name); it != frame_axes_.end()) v += it->second;
  if (v == 0) v = key_axis(name);
  return std::clamp(v, -1e6f, 1e6f);
}

bool Input::button(std::string_view name) const {
  if (auto it = virtual_buttons_.find(name); it != virtual_buttons_.end() && it->second) return true;
  return held_named_.count(std::string(name)) > 0;
}
bool Input::button_down(std::string_view name) const {
  return vdown_.count(std::string(name)) > 0 || down_named_.count(std::string(name)) > 0;
}
bool Input::button_up(std::string_view name) const {
  return vup_.count(std::string(name)) > 0 || up_named_.count(std::string(name)) > 0;
}

void Input::set_virtual_axis(std::string_view name, float value) { virtual_axes_[std::string(name)] = value; }
void Input::clear_virtual_axis(std::string_view name) {
  if (auto it = virtual_axes_.find(name); it != virtual_axes_.end()) virtual_axes_.erase(it);
}
void Input::set_virtual_button(std::string_view name, bool down) {
  // A new entry starts as false, so releasing a button that was not pressed before makes no edge.
  auto& cur = virtual_buttons_[std::string(name)];
  if (cur != down) (down ? vdown_ : vup_).insert(std::string(name));
  cur = down;
}

Input::Event& Input::queue(Event::Kind kind) {
  queue_.push_back(Event{kind});
  return queue_.back();
}

void Input::feed_touch(int finger_id, TouchPhase phase, Vec2 position) {
  Event& e = queue(Event::TouchEv);
  e.id = finger_id;
  e.phase = phase;
  e.pos = position;
}
void Input::feed_mouse_position(Vec2 position) { queue(Event::MousePos).pos = position; }
void Input::feed_mouse_button(int button, bool down) {
  Event& e = queue(Event::MouseButton);
  e.id = button;
  e.down = down;
}
void Input::feed_mouse_motion(Vec2 delta_px) { queue(Event::MouseMotion).pos = delta_px; }
void Input::feed_scroll(float amount) { queue(Event::Scroll).value = amount; }
void Input::feed_key(std::string_view name, bool down) {
  Event& e = queue(Event::Key);
  e.name = std::string(name);
  e.down = down;
}
void Input::feed_axis(std::string_view name, float value) {
  Event& e = queue(Event::Axis);
  e.name = std::string(name);
  e.value = value;
}
void Input::feed_axis_delta(std::string_view name, float delta) {
  Event& e = queue(Event::AxisDelta);
  e.name = std::string(name);
  e.value = delta;
}
void Input::feed_button(std::string_view name, bool down) {
  Event& e = queue(Event::Button);
  e.name = std::string(name);
  e.down = down;
}

// Only changes make edges, so a repeated press of a held key is ignored. A press and release
// within one sample leave the name in both edge sets but not in held.
void Input::edge(std::set<std::string>& held, std::set<std::string>& down, std::set<std::string>& up,
                 const std::string& name, bool is_down) {
  bool was = held.count(name) > 0;
  if (is_down && !was) {
    held.insert(name);
    down.insert(name);
  } else if (!is_down && was) {
    held.erase(name);
    up.insert(name);
  }
}

void Input::apply_touch(const Event& e) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.finger_id == e.id; });
  switch (e.phase) {
    case TouchPhase::Began: {
      Touch t;
      t.finger_id = e.id;
      t.phase = TouchPhase::Began;
      t.position = t.raw_position = e.pos;
      if (it != touches_.end()) *it = t;
      else touches_.push_back(t);
      break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (it == touches_.end()) break;  // a move without a landing is ignored
      // Several moves in one sample add up: going from x 10 to 14 to 19 gives a delta of 9.
      it->delta_position += e.pos - it->position;
      it->position = e.pos;
      // A touch that lands and moves in the same sample still reads as Began, or the landing would
      // go unseen.
      if (it->phase != TouchPhase::Began)
        it->phase = it->delta_position != Vec2(0, 0) ? TouchPhase::Moved : TouchPhase::Stationary;
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (it == touches_.end()) break;
      it->delta_position += e.pos - it->position;
      it->position = e.pos;
      it->phase = e.phase;
      break;
  }
}

void Input::touch_event(const Event& e, std::set<int>& landed, std::set<int>& held_back, std::vector<Event>& later) {
  // A press and release inside one frame (a quick click, a fast tap) would otherwise leave
  // only the release, and nothing would ever see the finger land.
  bool lifts = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
  if (held_back.count(e.id) || (lifts && landed.count(e.id))) {
    held_back.insert(e.id);
    later.push_back(e);
    later.back().kind = Event::TouchEv;
    return;
  }
  if (e.phase == TouchPhase::Began) landed.insert(e.id);
  apply_touch(e);
}

void Input::sample() {
  // Last frame's edges and lifted touches end here.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.delta_position = Vec2(0, 0);
  }
  down_buttons_.clear();
  up_buttons_.clear();
  down_keys_.clear();
  up_keys_.clear();
  down_named_.clear();
  up_named_.clear();
  vdown_.clear();
  vup_.clear();
  frame_axes_.clear();
  scroll_ = 0;
  mouse_motion_ = {0, 0};
  Vec2 before = mouse_position_;
  std::set<int> landed, held_back;
  std::vector<Event> later;

  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::TouchEv: touch_event(e, landed, held_back, later); break;
      case Event::MousePos:
        mouse_position_ = e.pos;
        if (simulate_touch_with_mouse && held_buttons_.count(0)) {
          Event m = e;
          m.id = 0;
          m.phase = TouchPhase::Moved;
          touch_event(m, landed, held_back, later);
        }
        break;
      case Event::MouseButton: {
        bool was = held_buttons_.count(e.id) > 0;
        if (e.down && !was) {
          held_buttons_.insert(e.id);
          down_buttons_.insert(e.id);
        } else if (!e.down && was) {
          held_buttons_.erase(e.id);
          up_buttons_.insert(e.id);
        }
        if (simulate_touch_with_mouse && e.id == 0 && e.down != was) {
          Event m = e;
          m.id = 0;
          m.pos = mouse_position_;
          m.phase = e.down ? TouchPhase::Began : TouchPhase::Ended;
          touch_event(m, landed, held_back, later);
        }
        break;
      }
      case Event::MouseMotion: mouse_motion_ += e.pos; break;
      case Event::Scroll: scroll_ += e.value; break;
      case Event::Key: edge(held_keys_, down_keys_, up_keys_, e.name, e.down); break;
      case Event::Axis: axes_[e.name] = e.value; break;
      case Event::AxisDelta: frame_axes_[e.name] += e.value; break;
      case Event::Button: edge(held_named_, down_named_, up_named_, e.name, e.down); break;
    }
  }
  queue_ = std::move(later);
  mouse_delta_ = mouse_position_ - before;
  if (scroll_ != 0) frame_axes_["Mouse ScrollWheel"] += scroll_;
}

}  // namespace hw::engine
