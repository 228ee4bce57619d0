#pragma once
// The input model one world reads. A frontend (SDL2) or a test feeds raw events at any
// time; sample() at the start of a frame applies them, so every component sees the same
// state for the whole frame.
//
// Touches keep their finger id while down. A touch is Began in the frame it lands,
// Moved or Stationary while held, Ended or Canceled in the frame it lifts, and gone the
// frame after. Positions are screen pixels with the origin at the bottom-left.
// Keys use lower-case names ("w", "space", "left shift", "escape", "e").
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace hw::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int finger_id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0, 0};
  Vec2 delta_position{0, 0};
  Vec2 raw_position{0, 0};
};

class Input {
 public:
  // ---- read by components ----
  int touch_count() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int i) const { return touches_.at(static_cast<std::size_t>(i)); }
  const std::vector<Touch>& touches() const { return touches_; }
  const Touch* touch_by_finger(int finger_id) const;

  bool mouse_button(int b) const { return held_buttons_.count(b) > 0; }
  bool mouse_button_down(int b) const { return down_buttons_.count(b) > 0; }
  bool mouse_button_up(int b) const { return up_buttons_.count(b) > 0; }
  Vec2 mouse_position() const { return mouse_position_; }
  Vec2 mouse_delta() const { return mouse_delta_; }
  // This frame's relative motion of the mouse in pixels (up is positive). Unlike
  // mouse_delta() it keeps counting while the pointer is locked and does not move.
  Vec2 mouse_motion() const { return mouse_motion_; }
  float mouse_scroll() const { return scroll_; }

  bool key(std::string_view name) const { return held_keys_.count(std::string(name)) > 0; }
  bool key_down(std::string_view name) const { return down_keys_.count(std::string(name)) > 0; }
  bool key_up(std::string_view name) const { return up_keys_.count(std::string(name)) > 0; }
  // Keys that went down this frame, by name (the immediate-mode interface's key passes).
  const std::set<std::string>& keys_down() const { return down_keys_; }
  bool any_key() const { return !held_keys_.empty() || !held_buttons_.empty(); }
  bool any_key_down() const { return !down_keys_.empty() || !down_buttons_.empty(); }

  // Named axes: a virtual axis set by code wins; then the held value fed by the device;
  // then this frame's accumulated delta ("Mouse X", "Mouse Y", "Mouse ScrollWheel").
  // "Horizontal" / "Vertical" also read the a/d and w/s (and arrow) keys when nothing
  // else sets them.
  float axis(std::string_view name) const;
  // "Horizontal" / "Vertical" from the keyboard alone (a/d, w/s and the arrow keys), -1..1,
  // whatever virtual axis is set; 0 for other names.
  float key_axis(std::string_view name) const;
  // Named buttons ("Fire1", "Fire2", "Jump"): virtual buttons set by code, else fed ones.
  bool button(std::string_view name) const;
  bool button_down(std::string_view name) const;
  bool button_up(std::string_view name) const;

  // Virtual axes and buttons (the touch-controls kit sets them). Visible at once.
  void set_virtual_axis(std::string_view name, float value);
  void clear_virtual_axis(std::string_view name);
  bool has_virtual_axis(std::string_view name) const { return virtual_axes_.count(std::string(name)) > 0; }
  void set_virtual_button(std::string_view name, bool down);

  bool touch_supported = true;
  bool mouse_present = true;
  // When set, the primary mouse button also produces finger 0 touches, as phones do for
  // a mouse in the editor; the windowed client turns it on.
  bool simulate_touch_with_mouse = false;

  // ---- fed by a frontend or a test; applied at the next sample() ----
  void feed_touch(int finger_id, TouchPhase phase, Vec2 position);
  void feed_mouse_position(Vec2 position);
  void feed_mouse_button(int button, bool down);
  void feed_mouse_motion(Vec2 delta_px);
  void feed_scroll(float amount);
  void feed_key(std::string_view name, bool down);
  void feed_axis(std::string_view name, float value);        // held until changed
  void feed_axis_delta(std::string_view name, float delta);  // this frame only
  void feed_button(std::string_view name, bool down);

  void sample();

 private:
  struct Event {
    enum Kind { TouchEv, MousePos, MouseButton, MouseMotion, Scroll, Key, Axis, AxisDelta, Button } kind;
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 pos{0, 0};
    bool down = false;
    float value = 0;
    std::string name;
  };
  Event& queue(Event::Kind kind);  // a new event at the back of the queue
  // Applies a touch event, or keeps it for the next sample when it would lift a finger
  // that landed in this one (so every reader sees the landing for a whole frame).
  void touch_event(const Event& e, std::set<int>& landed, std::set<int>& held_back, std::vector<Event>& later);
  void apply_touch(const Event& e);
  static void edge(std::set<std::string>& held, std::set<std::string>& down, std::set<std::string>& up,
                   const std::string& name, bool is_down);

  std::vector<Event> queue_;
  std::vector<Touch> touches_;
  std::set<int> held_buttons_, down_buttons_, up_buttons_;
  std::set<std::string> held_keys_, down_keys_, up_keys_;
  std::set<std::string> held_named_, down_named_, up_named_;
  std::map<std::string, bool, std::less<>> virtual_buttons_;
  std::set<std::string> vdown_, vup_;
  std::map<std::string, float, std::less<>> axes_, frame_axes_, virtual_axes_;
  Vec2 mouse_position_{0, 0};
  Vec2 mouse_delta_{0, 0};
  Vec2 mouse_motion_{0, 0};
  Vec2 last_mouse_position_{0, 0};
  float scroll_ = 0;
};

}  // namespace hw::engine
