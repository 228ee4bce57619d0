#include "engine/gui/gui.hpp"

#include <cmath>
#include <functional>

#include "engine/audio/audio_system.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/button_feedback.hpp"

namespace hw::engine::gui {

const char* to_string(EventType t) {
  switch (t) {
    case EventType::Layout: return "Layout";
    case EventType::MouseDown: return "MouseDown";
    case EventType::MouseUp: return "MouseUp";
    case EventType::MouseDrag: return "MouseDrag";
    case EventType::ScrollWheel: return "ScrollWheel";
    case EventType::KeyDown: return "KeyDown";
    case EventType::Repaint: return "Repaint";
    case EventType::Used: return "Used";
  }
  return "?";
}

namespace {
constexpr float kWheelStep_px = 20.0f;
const std::vector<DrawCommand> kNothingDrawn;
}  // namespace

// ---- frame and passes ----

void Gui::begin_frame() { frame_.clear(); }

void Gui::begin_pass(const Event& e) {
  event_ = e;
  pass_type_ = e.type;
  // A press starts afresh: a control that took an earlier press and then went away must
  // not take a release it never saw the press of.
  if (e.type == EventType::MouseDown && e.button == 0) hot_control_ = 0;
  tooltip_.clear();
  // Restarting the count gives a control the same number in the press pass and the release pass,
  // provided on_gui makes the same calls before it both times.
  control_id_ = 0;
  scrolls_.clear();
  reset_matrix();
  frame_.push_back({e.type, {}});
}

void Gui::end_pass() {
  if (!scrolls_.empty())
    world_->log().error(logcat::gui,
                        "Interface pass ended with " + std::to_string(scrolls_.size()) + " scroll view(s) still open");
  scrolls_.clear();
  if (pass_type_ == EventType::MouseUp && event_.button == 0) hot_control_ = 0;
}

// The swap publishes the finished records and the clear drops the older ones, so pointers and
// references got from drawn or find_drawn hold only until the next call.
void Gui::end_frame() {
  last_frame_.swap(frame_);
  frame_.clear();
}

const std::vector<DrawCommand>& Gui::drawn() const {
  for (const PassRecord& p : last_frame_)
    if (p.type == EventType::Repaint) return p.draws;
  return kNothingDrawn;
}

const DrawCommand* Gui::find_drawn(std::string_view text) const {
  for (const DrawCommand& d : drawn())
    if (d.text == text) return &d;
  return nullptr;
}

bool Gui::drawn_rect(std::string_view text, Rect& out) const {
  const DrawCommand* d = find_drawn(text);
  if (!d) return false;
  out = d->rect;
  return true;
}

Vec2 Gui::to_screen(Vec2 p) const { return {p.x, static_cast<float>(world_->app().screen_height) - p.y}; }
Vec2 Gui::to_gui(Vec2 p) const { return {p.x, static_cast<float>(world_->app().screen_height) - p.y}; }

// ---- placement and hits ----

Rect Gui::place(const Rect& r) const {
  if (scrolls_.empty()) return r;
  const ScrollFrame& f = scrolls_.back();
  // The innermost frame is enough for nested views because its position is already on the screen.
  // With a view at (100, 50), a view rect starting at (0, 0) and a scroll of (0, 30), a control at
  // (10, 40) lands at (110, 60).
  return r.offset(f.position.min() - f.scroll - f.view.min());
}

Rect Gui::clip() const {
  if (!scrolls_.empty()) return scrolls_.back().clip;
  return {0, 0, static_cast<float>(world_->app().screen_width), static_cast<float>(world_->app().screen_height)};
}

bool Gui::hit(const Rect& placed) const {
  Vec2 p = event_.mouse_position;
  if (rotation_deg_ != 0) {
    // Undo the drawing rotation: turn the pointer back about the pivot.
    float a = -rotation_deg_ * kDeg2Rad;
    // At 90 degrees about (100, 100), a pointer at (100, 150) has d = (0, 50) and turns back to
    // (150, 100), so what was laid out right of the pivot is hit below it.
    Vec2 d = p - rotation_pivot_;
    p = rotation_pivot_ + Vec2{d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)};
  }
  return placed.contains(p) && clip().contains(p);
}

void Gui::record(DrawKind kind, const Rect& placed, const Content& c, const GuiStyle& s, bool on) {
  DrawCommand d;
  d.kind = kind;
  d.rect = placed;
  d.clip = clip();
  d.text = c.text;
  if (c.image) d.texture = c.image->name;
  d.style = s;
  d.color = color;
  d.rotation_deg = rotation_deg_;
  d.rotation_pivot = rotation_pivot_;
  d.hover = hit(placed);
  d.on = on;
  if (d.hover && !c.tooltip.empty()) tooltip_ = c.tooltip;
  if (!frame_.empty()) frame_.back().draws.push_back(std::move(d));
}

// Everything mixed in must be the same at press and release. A drag that scrolls a button between
// the two changes its placed rectangle and so its id, and the release does not click it.
int Gui::reacting_id(DrawKind kind, const Rect& placed, const std::string& text) {
  std::size_t h = std::hash<std::string>{}(text);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<std::size_t>(++control_id_));
  mix(static_cast<std::size_t>(kind));
  for (float f : {placed.x, placed.y, placed.width, placed.height}) mix(std::hash<float>{}(f));
  return static_cast<int>(h & 0x3fffffff) + 1;  // never 0, which means "no control"
}

bool Gui::press_release(int id, const Rect& placed) {
  if (!enabled) return false;
  if (event_.type == EventType::MouseDown && event_.button == 0 && hit(placed)) {
    hot_control_ = id;
    event_.use();
    return false;
  }
  // The release belongs to the pressed control wherever the pointer is: outside it the event is
  // still used, but the result is false.
  if (event_.type == EventType::MouseUp && event_.button == 0 && hot_control_ == id) {
    hot_control_ = 0;
    event_.use();
    return hit(placed);
  }
  return false;
}

// ---- controls ----

void Gui::box(const Rect& r, const Content& c) { box(r, c, skin_.box); }
void Gui::box(const Rect& r, const Content& c, const GuiStyle& s) {
  next_id();
  record(DrawKind::Box, place(r), c, s);
}

void Gui::label(const Rect& r, const Content& c) { label(r, c, skin_.label); }
void Gui::label(const Rect& r, const Content& c, const GuiStyle& s) {
  next_id();
  record(DrawKind::Label, place(r), c, s);
}

bool Gui::button(const Rect& r, const Content& c) { return button(r, c, skin_.button); }
bool Gui::button(const Rect& r, const Content& c, const GuiStyle& s) {
  Rect placed = place(r);
  int id = reacting_id(DrawKind::Button, placed, c.text);
  record(DrawKind::Button, placed, c, s);
  bool pressed = press_release(id, placed);
  if (pressed)
    if (const ui::ButtonFeedback& fb = world_->shared<ui::ButtonFeedback>(); fb.click)
      audio::AudioSystem::of(*world_).play_flat(fb.click, fb.volume);
  return pressed;
}

bool Gui::toggle(const Rect& r, bool value, const Content& c) {
  Rect placed = place(r);
  int id = reacting_id(DrawKind::Toggle, placed, c.text);
  record(DrawKind::Toggle, placed, c, skin_.toggle, value);
  return press_release(id, placed) ? !value : value;
}

int Gui::selection_grid(const Rect& r, int selected, const std::vector<Content>& cells, int x_count) {
  if (cells.empty()) return selected;
  if (x_count < 1) x_count = 1;
  int n = static_cast<int>(cells.size());
  // Rounds up: 7 cells with 3 per row give 3 rows, and cell 4 falls in column 1 of row 1.
  int rows = (n + x_count - 1) / x_count;
  float w = r.width / static_cast<float>(x_count), h = r.height / static_cast<float>(rows);
  int result = selected;
  for (int i = 0; i < n; ++i) {
    Rect cell{r.x + w * static_cast<float>(i % x_count), r.y + h * static_cast<float>(i / x_count), w, h};
    Rect placed = place(cell);
    int id = reacting_id(DrawKind::GridCell, placed, cells[static_cast<std::size_t>(i)].text);
    record(DrawKind::GridCell, placed, cells[static_cast<std::size_t>(i)], skin_.button, i == selected);
    if (press_release(id, placed)) result = i;
  }
  return result;
}

void Gui::draw_texture(const Rect& r, const TextureRef& texture) {
  // Counted before the null test, so the ids of later controls do not depend on whether the
  // texture is present.
  next_id();
  if (!texture) return;
  Content c(texture);
  record(DrawKind::Texture, place(r), c, GuiStyle{});
}

Vec2 Gui::begin_scroll_view(const Rect& position, Vec2 scroll, const Rect& view_rect) {
  next_id();
  Rect placed = place(position);
  // The furthest scroll is what the view rect has beyond the window: 900 high in 400 leaves 500,
  // and content that fits leaves 0.
  Vec2 max_scroll{std::max(0.0f, view_rect.width - position.width), std::max(0.0f, view_rect.height - position.height)};
  if (enabled && hit(placed)) {
    if (event_.type == EventType::ScrollWheel) {
      scroll += event_.delta * kWheelStep_px;
      event_.use();
    } else if (event_.type == EventType::MouseDrag) {
      scroll -= event_.delta;  // content follows the finger
      event_.use();
    }
  }
  scroll = {clamp(scroll.x, 0, max_scroll.x), clamp(scroll.y, 0, max_scroll.y)};
  record(DrawKind::ScrollView, placed, Content{}, skin_.box);
  // Pushed last, so the view itself is recorded and clipped in the space of the enclosing view.
  // Intersecting with that clip makes the innermost clip sufficient for nested views.
  scrolls_.push_back({placed, view_rect, scroll, placed.intersect(clip())});
  return scroll;
}

void Gui::end_scroll_view() {
  if (scrolls_.empty()) {
    world_->log().error(logcat::gui, "end_scroll_view without begin_scroll_view");
    return;
  }
  scrolls_.pop_back();
}

// Angles add up but the pivot is replaced: 30 degrees about one point and then 15 about another
// draw at 45 about the second.
void Gui::rotate_around_pivot(float angle_deg, Vec2 pivot) {
  rotation_deg_ += angle_deg;
  rotation_pivot_ = pivot;
}

void Gui::reset_matrix() {
  rotation_deg_ = 0;
  rotation_pivot_ = {0, 0};
}

// ---- the passes ----

void GuiSystem::interface_passes(World& world) {
  Input& in = world.input();
  Gui& g = gui_;
  g.begin_frame();
  auto run = [&](Event e) {
    g.begin_pass(e);
    world.call_gui_passes(1);
    g.end_pass();
  };
  Vec2 mouse = g.to_gui(in.mouse_position());
  Event base;
  base.mouse_position = mouse;

  Event layout = base;
  layout.type = EventType::Layout;
  run(layout);

  // Pointer events: the mouse's buttons, then the primary touch acting as the mouse.
  if (in.mouse_present && !in.simulate_touch_with_mouse) {
    for (int b = 0; b < 3; ++b) {
      Event e = base;
      e.button = b;
      if (in.mouse_button_down(b)) {
        e.type = EventType::MouseDown;
        run(e);
      }
      if (in.mouse_button(b) && mouse != last_mouse_ && !in.mouse_button_down(b)) {
        e.type = EventType::MouseDrag;
        e.delta = mouse - last_mouse_;
        run(e);
      }
      if (in.mouse_button_up(b)) {
        e.type = EventType::MouseUp;
        e.delta = {0, 0};
        run(e);
      }
    }
  }
  if (const Touch* t = in.touch_by_finger(0)) {
    Event e = base;
    e.mouse_position = g.to_gui(t->position);
    switch (t->phase) {
      case TouchPhase::Began:
        e.type = EventType::MouseDown;
        run(e);
        break;
      case TouchPhase::Moved:
        e.type = EventType::MouseDrag;
        e.delta = Vec2{t->delta_position.x, -t->delta_position.y};
        run(e);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        e.type = EventType::MouseUp;
        run(e);
        break;
      case TouchPhase::Stationary: break;
    }
  }
  if (float wheel = in.mouse_scroll(); wheel != 0) {
    Event e = base;
    e.type = EventType::ScrollWheel;
    e.delta = {0, -wheel};  // wheel up scrolls towards the top
    run(e);
  }
  for (const std::string& key : in.keys_down()) {
    Event e = base;
    e.type = EventType::KeyDown;
    e.key = key;
    run(e);
  }

  Event repaint = base;
  repaint.type = EventType::Repaint;
  run(repaint);
  g.end_frame();
  last_mouse_ = mouse;
}

Gui& install(World& world) {
  // add_system appends without a check for duplicates, so a second GuiSystem would run all the
  // passes twice a frame.
  if (auto* s = world.system<GuiSystem>()) return s->gui();
  return world.add_system<GuiSystem>(world).gui();
}

Gui& of(World& world) { return install(world); }

}  // namespace hw::engine::gui
