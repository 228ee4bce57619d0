#pragma once
// The immediate-mode interface. Components draw it from their on_gui hook; the world runs
// several passes a frame, each with one current event:
//
//   Layout                   first, every frame
//   MouseDown / MouseUp /    one pass per pointer event of the frame (the mouse's
//   MouseDrag / ScrollWheel  buttons and wheel, and touches, which act as the mouse)
//   KeyDown                  one pass per key that went down
//   Repaint                  last, every frame: what is drawn
//
// Rectangles have their origin at the top-left of the screen, in pixels. Controls react
// only in the pass of their event: a button returns true once, in the MouseUp pass of a
// release inside it that follows a press inside it. A control that reacts uses the event
// (its type becomes Used), so the controls after it in the same pass do not react too.
//
// Headless, every control records what it draws; the windowed client replays the
// Repaint pass's list through Dear ImGui. Tests find a control's rectangle by its text
// and click its centre (drawn_rect, then to_screen).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world_system.hpp"
#include "engine/gui/gui_style.hpp"
#include "engine/ui/rect.hpp"

namespace hw::engine {
class World;
}

namespace hw::engine::gui {

enum class EventType { Layout, MouseDown, MouseUp, MouseDrag, ScrollWheel, KeyDown, Repaint, Used };
const char* to_string(EventType t);

struct Event {
  EventType type = EventType::Layout;
  Vec2 mouse_position{0, 0};  // gui coordinates (top-left origin)
  Vec2 delta{0, 0};           // drag movement or wheel amount
  int button = 0;
  std::string key;  // KeyDown: the key's name
  void use() { type = EventType::Used; }
};

// A texture the renderer knows by name; size in pixels.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
};
using TextureRef = std::shared_ptr<const Texture>;

struct Content {
  std::string text;
  TextureRef image;
  std::string tooltip;
  Content() = default;
  Content(const char* t) : text(t) {}
  Content(std::string t) : text(std::move(t)) {}
  Content(std::string t, std::string tip) : text(std::move(t)), tooltip(std::move(tip)) {}
  Content(TextureRef img, std::string tip = {}) : image(std::move(img)), tooltip(std::move(tip)) {}
};

enum class DrawKind { Box, Label, Button, Toggle, GridCell, Texture, ScrollView };

struct DrawCommand {
  DrawKind kind = DrawKind::Box;
  Rect rect;  // on the screen, after scroll offsets (before rotation)
  Rect clip;  // the visible part; controls outside every scroll view clip to the screen
  std::string text;
  std::string texture;           // texture name, or empty
  GuiStyle style;                // the style as it was when drawn
  Color color = Color::white();  // the global tint
  float rotation_deg = 0;        // about rotation_pivot, clockwise on screen
  Vec2 rotation_pivot{0, 0};
  bool hover = false;
  bool on = false;  // a selected grid cell or a toggle that is on
};

struct PassRecord {
  EventType type = EventType::Layout;
  std::vector<DrawCommand> draws;
};

class Gui {
 public:
  explicit Gui(World& world) : world_(&world) {}

  // ---- state of the current pass ----
  const Event& current_event() const { return event_; }
  Event& current_event() { return event_; }
  EventType event_type() const { return event_.type; }
  GuiSkin& skin() { return skin_; }
  void set_skin(const GuiSkin& s) { skin_ = s; }
  // Global tint applied to what is drawn after it is set.
  Color color = Color::white();
  bool enabled = true;  // false: controls draw but do not react
  // The tooltip of the control under the pointer, reset at the start of every pass.
  const std::string& tooltip() const { return tooltip_; }

  // ---- controls ----
  void box(const Rect& r, const Content& c = {});
  void box(const Rect& r, const Content& c, const GuiStyle& style);
  void label(const Rect& r, const Content& c);
  void label(const Rect& r, const Content& c, const GuiStyle& style);
  bool button(const Rect& r, const Content& c);
  bool button(const Rect& r, const Content& c, const GuiStyle& style);
  bool toggle(const Rect& r, bool value, const Content& c);
  // A grid of cells, x_count per row; returns the new selection (changed on a release
  // inside a cell that was pressed). toolbar is the one-row grid.
  int selection_grid(const Rect& r, int selected, const std::vector<Content>& cells, int x_count);
  int toolbar(const Rect& r, int selected, const std::vector<Content>& cells) {
    return selection_grid(r, selected, cells, static_cast<int>(cells.size()));
  }
  void draw_texture(const Rect& r, const TextureRef& texture);

  // Scroll views nest. Controls between begin and end are placed in view_rect's space,
  // moved by -scroll and clipped to `position`. The wheel and drags inside `position`
  // scroll (kept within the view rect); the returned value is the new scroll position.
  Vec2 begin_scroll_view(const Rect& position, Vec2 scroll, const Rect& view_rect);
  void end_scroll_view();

  // Rotation of what is drawn after it, about a pivot in gui coordinates; pointer tests
  // undo it, so a rotated button is hit where it shows. reset_matrix clears it.
  void rotate_around_pivot(float angle_deg, Vec2 pivot);
  void reset_matrix();

  // ---- records (headless) ----
  // The passes of the last completed frame and of the frame in progress.
  const std::vector<PassRecord>& last_frame() const { return last_frame_; }
  const std::vector<PassRecord>& current_frame() const { return frame_; }
  // What the last frame's Repaint pass drew.
  const std::vector<DrawCommand>& drawn() const;
  // The rectangle of the first control drawn in the last Repaint with this text.
  bool drawn_rect(std::string_view text, Rect& out) const;
  const DrawCommand* find_drawn(std::string_view text) const;
  // Gui point (top-left origin) to screen point (bottom-left origin) and back.
  Vec2 to_screen(Vec2 gui_point) const;
  Vec2 to_gui(Vec2 screen_point) const;

  // ---- driven by GuiSystem ----
  void begin_frame();
  void begin_pass(const Event& e);
  void end_pass();
  void end_frame();

 private:
  int next_id() { return ++control_id_; }
  // The identity of a reacting control: its place in the pass, kind, rectangle and text,
  // so a control that replaced the pressed one at the same place does not take its release.
  int reacting_id(DrawKind kind, const Rect& placed, const std::string& text);
  bool hit(const Rect& r) const;  // pointer inside r, its clip and the rotation
  Rect place(const Rect& r) const;
  Rect clip() const;
  void record(DrawKind kind, const Rect& r, const Content& c, const GuiStyle& s, bool on = false);
  // The press/release logic shared by buttons, toggles and grid cells.
  bool press_release(int id, const Rect& placed);

  struct ScrollFrame {
    Rect position;  // placed on the screen
    Rect view;
    Vec2 scroll;
    Rect clip;
  };

  World* world_;
  Event event_;
  EventType pass_type_ = EventType::Layout;  // the pass's event before any control used it
  GuiSkin skin_;
  std::string tooltip_;
  int control_id_ = 0;
  int hot_control_ = 0;  // the control that took the last press, until the release
  float rotation_deg_ = 0;
  Vec2 rotation_pivot_{0, 0};
  std::vector<ScrollFrame> scrolls_;
  std::vector<PassRecord> frame_, last_frame_;
};

// Runs the passes every frame: the interface step of the world. on_gui of every running
// component is called once per pass, with the pass's event current.
class GuiSystem : public WorldSystem {
 public:
  explicit GuiSystem(World& world) : gui_(world) {}
  void interface_passes(World& world) override;
  Gui& gui() { return gui_; }

 private:
  Gui gui_;
  Vec2 last_mouse_{0, 0};
};

// The world's immediate-mode interface, added on first use. The app and the scene
// builders install it before the first frame (install); components reach it with of().
Gui& install(World& world);
Gui& of(World& world);

}  // namespace hw::engine::gui
