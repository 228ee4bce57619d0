#include "engine/gui/gui.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::gui;

namespace {

// Runs a drawing function in every pass and keeps the pass types it saw.
class Screen : public Component {
 public:
  std::function<void(Gui&)> draw;
  std::vector<EventType> passes;

 protected:
  void on_gui() override {
    Gui& g = of(world());
    passes.push_back(g.event_type());
    if (draw) draw(g);
  }
};

struct Fixture {
  hw::test::Phone phone;
  Screen* screen = nullptr;
  Gui* gui = nullptr;
  Fixture() {
    gui = &install(phone.world());
    phone->build([&] { screen = &phone->create_object("Screen").add_component<Screen>(); });
  }
  Vec2 screen_point_of(const std::string& text) {
    Rect r;
    EXPECT_TRUE(gui->drawn_rect(text, r)) << text;
    return gui->to_screen(r.center());
  }
};

TEST(Gui, ButtonPressIsSeenOnceInTheReleasePass) {
  Fixture f;
  std::vector<EventType> pressed_in;
  f.screen->draw = [&](Gui& g) {
    if (g.button({100, 100, 200, 50}, "Press")) pressed_in.push_back(g.current_event().type);
  };
  f.phone.frame();
  EXPECT_EQ(f.screen->passes, (std::vector<EventType>{EventType::Layout, EventType::Repaint}));
  Vec2 p = f.screen_point_of("Press");
  EXPECT_EQ(p, Vec2(200, f.phone->app().screen_height - 125.0f));  // top-left gui origin

  f.screen->passes.clear();
  f.phone.click(p);
  // Frame 1: layout, press, repaint; frame 2: layout, release, repaint.
  EXPECT_EQ(f.screen->passes, (std::vector<EventType>{EventType::Layout, EventType::MouseDown, EventType::Repaint,
                                                      EventType::Layout, EventType::MouseUp, EventType::Repaint}));
  // True once, and the event was used by the button that took it.
  EXPECT_EQ(pressed_in, std::vector<EventType>{EventType::Used});

  // Pressing outside and releasing inside is no press; nor is a touch that misses it.
  f.phone->input().feed_mouse_position({5, 5});
  f.phone->input().feed_mouse_button(0, true);
  f.phone.frame();
  f.phone->input().feed_mouse_position(p);
  f.phone->input().feed_mouse_button(0, false);
  f.phone.frame();
  f.phone.tap({900, 5});
  EXPECT_EQ(pressed_in.size(), 1u);
  // A touch acts as the mouse.
  f.phone.tap(p);
  EXPECT_EQ(pressed_in.size(), 2u);
}

TEST(Gui, AReleaseWithoutItsPressDoesNotPressAButtonThatAppearedMeanwhile) {
  Fixture f;
  bool first_shown = true;
  int second = 0;
  f.screen->draw = [&](Gui& g) {
    if (first_shown) g.button({0, 0, 100, 100}, "Gone");
    else second += g.button({0, 0, 100, 100}, "Arrived");
  };
  f.phone.frame();
  Vec2 p = f.screen_point_of("Gone");
  f.phone->input().feed_mouse_position(p);
  f.phone->input().feed_mouse_button(0, true);
  f.phone.frame();
  first_shown = false;  // the pressed button goes; another takes its place (and its id)
  f.phone->input().feed_mouse_button(0, false);
  f.phone.frame();
  f.phone.frame();
  EXPECT_EQ(second, 0);
  f.phone.click(p);
  EXPECT_EQ(second, 1);
}

TEST(Gui, OverlappingButtonsOnlyTheFirstToTakeTheEventReacts) {
  Fixture f;
  int first = 0, second = 0;
  f.screen->draw = [&](Gui& g) {
    first += g.button({0, 0, 100, 100}, "First");
    second += g.button({0, 0, 100, 100}, "Second");
  };
  f.phone.frame();
  f.phone.click(f.screen_point_of("First"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(Gui, SkinChangesCarryToLaterControls) {
  Fixture f;
  f.screen->draw = [&](Gui& g) {
    g.label({0, 0, 100, 20}, "Before");
    g.skin().label.font_size = 30;
    g.skin().label.alignment = TextAnchor::MiddleCenter;
    g.skin().label.bold = true;
    g.label({0, 20, 100, 20}, "After");
    g.skin().label = GuiSkin{}.label;
  };
  f.phone.frame();
  const DrawCommand* before = f.gui->find_drawn("Before");
  const DrawCommand* after = f.gui->find_drawn("After");
  ASSERT_TRUE(before && after);
  EXPECT_EQ(before->style.font_size, 0);
  EXPECT_EQ(after->style.font_size, 30);
  EXPECT_TRUE(after->style.bold);
  EXPECT_EQ(after->style.alignment, TextAnchor::MiddleCenter);
  // Set for the rest of the pass only: restoring it is the drawer's business, and here
  // the restore took effect, so the next frame's first label is back to default.
  f.phone.frame();
  EXPECT_EQ(f.gui->find_drawn("Before")->style.font_size, 0);
}

TEST(Gui, SelectionGridsInARowAndAColumn) {
  Fixture f;
  int row = 0, column = 0;
  f.screen->draw = [&](Gui& g) {
    row = g.toolbar({0, 0, 300, 40}, row, {"A", "B", "C"});
    column = g.selection_grid({400, 0, 100, 300}, column, {"X", "Y", "Z"}, 1);
  };
  f.phone.frame();
  Rect z;
  ASSERT_TRUE(f.gui->drawn_rect("Z", z));
  EXPECT_EQ(z, Rect(400, 200, 100, 100));
  f.phone.click(f.screen_point_of("C"));
  f.phone.click(f.screen_point_of("Z"));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 2);
  f.phone.frame();
  EXPECT_TRUE(f.gui->find_drawn("C")->on);
  EXPECT_FALSE(f.gui->find_drawn("A")->on);
}

TEST(Gui, ScrollViewOffsetsClipsAndScrollsByWheel) {
  Fixture f;
  Vec2 scroll{0, 0};
  int hits = 0;
  f.screen->draw = [&](Gui& g) {
    scroll = g.begin_scroll_view({100, 100, 200, 200}, scroll, {0, 0, 200, 1000});
    hits += g.button({0, 250, 200, 40}, "Row");
    g.end_scroll_view();
  };
  f.phone.frame();
  const DrawCommand* row = f.gui->find_drawn("Row");
  EXPECT_EQ(row->rect, Rect(100, 350, 200, 40));  // below the visible part
  EXPECT_EQ(row->clip, Rect(100, 100, 200, 200));
  // A click where the row would be, outside the view, does nothing.
  f.phone.click(f.gui->to_screen(row->rect.center()));
  EXPECT_EQ(hits, 0);
  // Ten wheel notches down: 200 px, clamped to the view's 800 px of travel.
  f.phone->input().feed_mouse_position(f.gui->to_screen({200, 200}));
  f.phone->input().feed_scroll(-10);
  f.phone.frame();
  EXPECT_EQ(scroll, Vec2(0, 200));
  f.phone.frame();
  EXPECT_EQ(f.gui->find_drawn("Row")->rect, Rect(100, 150, 200, 40));
  f.phone.click(f.screen_point_of("Row"));
  EXPECT_EQ(hits, 1);
  f.phone->input().feed_scroll(-1000);
  f.phone.frame();
  EXPECT_EQ(scroll, Vec2(0, 800));
}

TEST(Gui, TooltipTextureAndRotation) {
  Fixture f;
  auto tex = std::make_shared<const Texture>(Texture{"wheel_icon", 64, 64});
  int turned = 0;
  std::string tip_seen;
  f.screen->draw = [&](Gui& g) {
    g.draw_texture({10, 10, 64, 64}, tex);
    g.button({300, 300, 100, 40}, Content("Help", "Opens the manual"));
    if (g.event_type() == EventType::Repaint) tip_seen = g.tooltip();
    // A 100x20 bar turned a quarter about its centre stands upright.
    g.rotate_around_pivot(90, {550, 110});
    turned += g.button({500, 100, 100, 20}, "Turned");
    g.reset_matrix();
  };
  f.phone->input().feed_mouse_position(f.gui->to_screen({350, 320}));
  f.phone.frame();
  EXPECT_EQ(tip_seen, "Opens the manual");
  const DrawCommand* t = nullptr;
  for (auto& d : f.gui->drawn())
    if (d.kind == DrawKind::Texture) t = &d;
  ASSERT_TRUE(t);
  EXPECT_EQ(t->texture, "wheel_icon");
  EXPECT_EQ(f.gui->find_drawn("Turned")->rotation_deg, 90.0f);
  // Where the bar was before turning (its right end) is now outside it...
  f.phone.click(f.gui->to_screen({595, 110}));
  EXPECT_EQ(turned, 0);
  // ...and a point above the pivot, inside the upright bar, hits it.
  f.phone.click(f.gui->to_screen({550, 70}));
  EXPECT_EQ(turned, 1);
}

TEST(Gui, UnbalancedScrollViewIsLoggedAndTheNextPassIsClean) {
  Fixture f;
  f.screen->draw = [&](Gui& g) { g.begin_scroll_view({0, 0, 50, 50}, {0, 0}, {0, 0, 50, 50}); };
  f.phone.frame();
  EXPECT_TRUE(f.phone.log().contains("Interface pass ended with 1 scroll view(s) still open"));
  f.screen->draw = [&](Gui& g) { g.label({5, 5, 10, 10}, "L"); };
  f.phone.frame();
  EXPECT_EQ(f.gui->find_drawn("L")->rect, Rect(5, 5, 10, 10));
}

}  // namespace
