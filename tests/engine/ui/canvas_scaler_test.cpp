// Layouts in reference pixels scaled to the window, the tap-target report that layout
// checks read, and clicks whose press and release land in one frame.
#include "engine/ui/canvas_scaler.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/tap_targets.hpp"
#include "engine/ui/ui_factory.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::ui;

namespace {

TEST(CanvasScaler, FactorFollowsTheScreenByMode) {
  CanvasScaler s;
  s.reference_resolution = {1280, 720};
  struct Case {
    ScaleMode mode;
    ScreenMatchMode match;
    float weight;
    Vec2 screen;
    float expected;
  };
  const auto W = ScaleMode::ScaleWithScreenSize;
  for (Case c :
       {Case{W, ScreenMatchMode::Expand, 0, {1280, 720}, 1.0f}, Case{W, ScreenMatchMode::Expand, 0, {1920, 1080}, 1.5f},
        Case{W, ScreenMatchMode::Expand, 0, {800, 600}, 0.625f},  // width limits
        Case{W, ScreenMatchMode::Shrink, 0, {800, 600}, 600.0f / 720.0f},
        Case{W, ScreenMatchMode::MatchWidthOrHeight, 0, {800, 600}, 0.625f},
        Case{W, ScreenMatchMode::MatchWidthOrHeight, 1, {800, 600}, 600.0f / 720.0f},
        Case{W, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {2560, 360}, 1.0f},  // 2 x 0.5 in log space
        Case{W, ScreenMatchMode::Expand, 0, {0, 0}, 1.0f},                      // no screen yet
        Case{ScaleMode::ConstantPixelSize, ScreenMatchMode::Expand, 0, {800, 600}, 2.0f}}) {
    s.ui_scale_mode = c.mode;
    s.screen_match_mode = c.match;
    s.match_width_or_height = c.weight;
    s.scale_factor = 2.0f;
    EXPECT_NEAR(s.scale_for(c.screen), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y;
  }
}

struct Menu {
  hw::test::Phone phone;
  GameObject* canvas = nullptr;
  // Two buttons side by side in the middle, one in the top-right corner, made for 1280x720.
  explicit Menu(bool scaled) {
    phone->build([&] {
      canvas = &make_canvas(phone.world(), "Canvas");
      canvas->get_component<CanvasScaler>()->set_enabled(scaled);
      make_button(phone.world(), *canvas, "Left", {{0.5f, 0.5f}, {400, 100}, {-210, 0}}, "Left");
      make_button(phone.world(), *canvas, "Right", {{0.5f, 0.5f}, {400, 100}, {210, 0}}, "Right");
      make_button(phone.world(), *canvas, "Corner", {{1, 1}, {200, 60}, {-110, -40}}, "Menu");
    });
  }
  void screen(int w, int h) {
    phone->app().screen_width = w;
    phone->app().screen_height = h;
  }
  Rect rect(const char* name) { return phone->find(name)->get_component<RectTransform>()->rect(); }
};

TEST(CanvasScaler, LayoutKeepsItsProportionsAndHitsFollow) {
  Menu m(true);
  m.screen(800, 600);
  // 0.625: the pair spans 512 of 800 pixels and nothing overlaps.
  EXPECT_EQ(m.rect("Left"), Rect(400 - 256.25f, 300 - 31.25f, 250, 62.5f));
  EXPECT_EQ(m.rect("Corner"), Rect(800 - 131.25f, 600 - 43.75f, 125, 37.5f));
  EXPECT_TRUE(layout_faults(tap_targets(m.phone.world())).empty());
  EXPECT_FLOAT_EQ(ui_scale(*m.phone->find("Left Text")).y, 0.625f);

  m.screen(1920, 1080);
  EXPECT_EQ(m.rect("Right"), Rect(960 + 15, 540 - 75, 600, 150));
  auto& rec = *m.phone->find("Right")->get_component<Button>();
  m.phone.click(m.rect("Right").center());
  EXPECT_EQ(rec.clicks(), 1);

  // Unscaled, the 1280-pixel layout runs off an 800-pixel screen.
  Menu raw(false);
  raw.screen(800, 600);
  EXPECT_LT(raw.rect("Left").x, 0.0f);
}

TEST(TapTargets, ReportReachableControlsAndNameLayoutFaults) {
  Menu m(true);
  m.phone->build([&] {
    GameObject& b = make_button(m.phone.world(), *m.canvas, "Overlapping", {{0.5f, 0.5f}, {300, 80}, {0, 30}},
                                "A caption far too long");
    b.get_component_in_children<Text>()->font_size = 40;
  });
  auto targets = tap_targets(m.phone.world());
  std::vector<std::string> names;
  for (auto& t : targets) names.push_back(t.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Corner", "Left", "Overlapping", "Right"}));
  ASSERT_TRUE(targets[0].has_caption);
  EXPECT_EQ(targets[0].caption, "Menu");
  auto faults = layout_faults(targets);
  ASSERT_EQ(faults.size(), 3u) << (faults.empty() ? "" : faults[0]);
  EXPECT_NE(faults[0].find("\"Left\""), std::string::npos);
  EXPECT_NE(faults[0].find("overlaps \"Overlapping\""), std::string::npos);
  EXPECT_NE(faults[1].find("\"Overlapping\""), std::string::npos);
  EXPECT_NE(faults[2].find("the caption \"A caption far too long\""), std::string::npos);

  // A full-screen panel over everything leaves only its own controls.
  m.phone->build([&] {
    GameObject& panel = make_panel(m.phone.world(), *m.canvas, "Panel", true);
    make_button(m.phone.world(), panel, "Back", {{0.5f, 0.1f}, {200, 60}, {0, 0}}, "Back");
  });
  targets = tap_targets(m.phone.world());
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].name, "Back");
}

TEST(EventSystem, PressAndReleaseInOneFrameIsAClick) {
  for (bool touch_from_mouse : {false, true}) {
    Menu m(true);
    m.phone.input().simulate_touch_with_mouse = touch_from_mouse;
    Vec2 p = m.rect("Left").center();
    m.phone.input().feed_mouse_position(p);
    m.phone.input().feed_mouse_button(0, true);
    m.phone.input().feed_mouse_button(0, false);
    m.phone.frame();
    m.phone.frame();
    EXPECT_EQ(m.phone->find("Left")->get_component<Button>()->clicks(), 1) << "touch from mouse " << touch_from_mouse;
  }
  // A finger that lands and lifts within a frame: every reader sees it land, then lift.
  Menu m(true);
  Vec2 p = m.rect("Right").center();
  m.phone.input().feed_touch(3, TouchPhase::Began, p);
  m.phone.input().feed_touch(3, TouchPhase::Ended, p);
  m.phone.frame();
  ASSERT_NE(m.phone.input().touch_by_finger(3), nullptr);
  EXPECT_EQ(m.phone.input().touch_by_finger(3)->phase, TouchPhase::Began);
  m.phone.frame();
  ASSERT_NE(m.phone.input().touch_by_finger(3), nullptr);
  EXPECT_EQ(m.phone.input().touch_by_finger(3)->phase, TouchPhase::Ended);
  EXPECT_EQ(m.phone->find("Right")->get_component<Button>()->clicks(), 1);
  m.phone.frame();
  EXPECT_EQ(m.phone.input().touch_by_finger(3), nullptr);
}

}  // namespace
