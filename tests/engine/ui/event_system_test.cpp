#include "engine/ui/event_system.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/ui_factory.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::ui;

namespace {

// A target for bound calls: records "<method>:<arg>".
class Recorder : public Component {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Level(int v) { calls.push_back("Level:" + std::to_string(v)); }
  // std::to_string writes a float with six decimals, so 5 is recorded as "Value:5.000000".
  void Value(float v) { calls.push_back("Value:" + std::to_string(v)); }
  void Typed(std::string s) { calls.push_back("Typed:" + s); }
  // Bound calls look methods up by these names, so a method that is not added here is reported as
  // unknown when an event calls it.
  static void declare_methods(MethodTable& t) {
    t.add("Hit", &Recorder::Hit);
    t.add("Level", &Recorder::Level);
    t.add("Value", &Recorder::Value);
    t.add("Typed", &Recorder::Typed);
  }
};

// Hears raw pointer notices on its object.
class PanelProbe : public Component {
 public:
  // Kept in order of arrival, so a test can check that the click comes after the release.
  std::vector<std::string> seen;
  void on_pointer_down(const PointerEvent&) override { seen.push_back("down"); }
  void on_pointer_up(const PointerEvent&) override { seen.push_back("up"); }
  void on_pointer_click(const PointerEvent&) override { seen.push_back("click"); }
};

struct Screen {
  hw::test::Phone phone;
  GameObject* canvas = nullptr;
  Recorder* rec = nullptr;
  Screen() {
    phone->build([&] {
      canvas = &make_canvas(phone.world(), "Canvas");
      rec = &phone->create_object("Target").add_component<Recorder>();
    });
  }
  // The name doubles as the caption, and the level works as an id: "Level:2" in the record says
  // which button fired.
  Button& button(GameObject& parent, const std::string& name, Placement at, int level) {
    Button* b = nullptr;
    phone->build([&] {
      b = make_button(phone.world(), parent, name, at, name).get_component<Button>();
      b->on_click.add_call(*rec, "Level", {CallValue{level}});
    });
    return *b;
  }
  // Looks up where an element is on the screen, so tests do not repeat layout arithmetic. A name
  // that is not found fails the test and is printed.
  Vec2 at(const std::string& name) {
    Vec2 p;
    EXPECT_TRUE(element_center(phone.world(), name, p)) << name;
    return p;
  }
};

TEST(EventSystem, ClickReachesOnlyTheTopmostElement) {
  Screen s;
  // One placement for every button in this test, so they overlap exactly and order alone decides
  // the winner.
  Placement same{{0.5f, 0.5f}, {200, 100}, {0, 0}};
  s.button(*s.canvas, "Under", same, 1);
  s.button(*s.canvas, "Over", same, 2);  // later sibling: drawn above
  s.phone.click(s.at("Over"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:2"});

  // A canvas with a higher sort order wins over hierarchy order.
  GameObject* top = nullptr;
  s.phone->build([&] { top = &make_canvas(s.phone.world(), "Top", 5); });
  s.button(*top, "OnTopCanvas", same, 3);
  GameObject* front = s.phone->find("Over");
  // Being last among its siblings lifts the button within its own canvas, but not above a canvas
  // with a higher sort order.
  front->transform().set_as_last_sibling();
  s.rec->calls.clear();
  // The centre of "Over" is also the centre of "OnTopCanvas", so the same point now reaches the
  // other button.
  s.phone.click(s.at("Over"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:3"});

  // The caption child is what is hit, but the button hears it.
  EXPECT_EQ(EventSystem::of(s.phone.world())->raycast(s.at("Over"))->name(), "OnTopCanvas");
}

TEST(EventSystem, CanvasGroupsDecideBlockingAndInteraction) {
  Screen s;
  Placement same{{0.5f, 0.5f}, {200, 100}, {0, 0}};
  s.button(*s.canvas, "Back", same, 1);
  GameObject* overlay = nullptr;
  s.phone->build([&] {
    overlay = &make_image(s.phone.world(), *s.canvas, "Overlay", same);
    overlay->add_component<PanelProbe>();
  });
  auto& group = overlay->add_component<CanvasGroup>();
  auto* probe = overlay->get_component<PanelProbe>();

  // A blocking overlay takes the click; the button under it hears nothing.
  s.phone.click(s.at("Back"));
  EXPECT_TRUE(s.rec->calls.empty());
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"down", "up", "click"}));

  // Not blocking: the pointer passes through to the button.
  group.blocks_raycasts = false;
  s.phone.click(s.at("Back"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:1"});

  // A child group that ignores its parents blocks again, even under a non-blocking one.
  GameObject* inner = nullptr;
  s.phone->build([&] { inner = &make_image(s.phone.world(), *overlay, "Inner", same); });
  // Without this flag the inner image would inherit the non-blocking state of the overlay and let
  // the click through.
  inner->add_component<CanvasGroup>().ignore_parent_groups = true;
  s.rec->calls.clear();
  s.phone.click(s.at("Back"));
  EXPECT_TRUE(s.rec->calls.empty());
  EXPECT_EQ(EventSystem::of(s.phone.world())->object_under_pointer(), inner);

  // A non-interactable group still blocks, but its buttons do not fire.
  s.phone->destroy(*overlay);
  // The destroyed overlay needs a frame to go away. Its inner image would otherwise still take the
  // next click.
  s.phone.frame();
  auto& back_group = s.phone->find("Back")->add_component<CanvasGroup>();
  back_group.interactable = false;
  s.phone.click(s.at("Back"));
  EXPECT_TRUE(s.rec->calls.empty());
  // Switching interaction off leaves the group's opacity as it was.
  EXPECT_EQ(back_group.alpha, 1.0f);
  back_group.interactable = true;
  s.phone.click(s.at("Back"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:1"});
}

TEST(EventSystem, ClickNeedsReleaseOnThePressedElementAndTouchesWorkToo) {
  Screen s;
  s.button(*s.canvas, "A", {{0.25f, 0.5f}, {100, 100}, {0, 0}}, 1);
  s.button(*s.canvas, "B", {{0.75f, 0.5f}, {100, 100}, {0, 0}}, 2);
  // Press on A, release on B: no click.
  s.phone.touch_down(s.at("A"));
  s.phone.frame();
  s.phone.touch_up(s.at("B"));
  s.phone.frame();
  EXPECT_TRUE(s.rec->calls.empty());
  s.phone.tap(s.at("B"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:2"});
  // Away from every element the pointer is over nothing.
  s.phone.click({5, 5});
  EXPECT_FALSE(EventSystem::of(s.phone.world())->is_pointer_over_element());
}

TEST(EventSystem, DragFromAButtonMovesTheScrollViewAndDoesNotClick) {
  Screen s;
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  s.phone->build([&] {
    view = &make_image(s.phone.world(), *s.canvas, "View", {{0.5f, 0.5f}, {300, 300}, {0, 0}});
    // The content is 900 px high in a view of 300, which leaves 600 px to scroll. With anchor and
    // pivot both at the top edge, an offset of 0 shows the top.
    content = &make_rect(s.phone.world(), *view, "Content", {{0.5f, 1.0f}, {300, 900}, {0, 0}});
    content->get_component<RectTransform>()->pivot = {0.5f, 1.0f};
    auto& sr = view->add_component<ScrollRect>();
    sr.content = content->get_component<RectTransform>()->ref<RectTransform>();
    sr.horizontal = false;
  });
  // Its centre is 60 px below the top of the content and it is 80 px high, so it lies fully inside
  // the view and the press can hit it.
  s.button(*content, "Item", {{0.5f, 1.0f}, {200, 80}, {0, -60}}, 7);
  auto* sr = view->get_component<ScrollRect>();
  EXPECT_FLOAT_EQ(sr->normalized_position().y, 1.0f);  // showing the top
  Vec2 start = s.at("Item");
  s.phone.touch_down(start);
  s.phone.frame();
  // The two moves are measured from the same start, so the whole drag is 120 px and not 50 + 120.
  s.phone.touch_move(start + Vec2{0, 50});
  s.phone.frame();
  s.phone.touch_move(start + Vec2{30, 120});
  s.phone.frame();
  s.phone.touch_up(start + Vec2{30, 120});
  s.phone.frame();
  EXPECT_TRUE(s.rec->calls.empty());
  // Content followed the finger up by 120 px, and not sideways.
  EXPECT_FLOAT_EQ(content->get_component<RectTransform>()->anchored_position.y, 120.0f);
  // The finger also went 30 px to the right, which is ignored because horizontal scrolling is off.
  EXPECT_FLOAT_EQ(content->get_component<RectTransform>()->anchored_position.x, 0.0f);
  // 120 of the 600 px are used up, which gives 1 - 0.2 = 0.8.
  EXPECT_NEAR(sr->normalized_position().y, 1.0f - 120.0f / 600.0f, 1e-5);
  // It cannot be dragged past the end.
  sr->scroll_by({0, 5000});
  EXPECT_FLOAT_EQ(sr->normalized_position().y, 0.0f);
}

TEST(EventSystem, ARowScrolledOutOfTheViewportTakesNoTap) {
  Screen s;
  GameObject* view = nullptr;
  GameObject* content = nullptr;
  s.phone->build([&] {
    view = &make_image(s.phone.world(), *s.canvas, "View", {{0.5f, 0.5f}, {300, 200}, {0, 0}});
    content = &make_rect(s.phone.world(), *view, "Content", {{0.5f, 1.0f}, {300, 900}, {0, 0}});
    content->get_component<RectTransform>()->pivot = {0.5f, 1.0f};
    view->add_component<ScrollRect>().content = content->get_component<RectTransform>()->ref<RectTransform>();
  });
  // The first row in sight at the viewport's top; the fourth 300 px below it, under the viewport.
  s.button(*content, "Seen", {{0.5f, 1.0f}, {200, 80}, {0, -60}}, 1);
  s.button(*content, "Hidden", {{0.5f, 1.0f}, {200, 80}, {0, -360}}, 4);
  s.phone.tap(s.at("Hidden"));
  EXPECT_TRUE(s.rec->calls.empty());
  s.phone.tap(s.at("Seen"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:1"});
  // Scrolled into sight it takes taps.
  view->get_component<ScrollRect>()->scroll_by({0, 300});
  s.phone.frame();
  s.phone.tap(s.at("Hidden"));
  EXPECT_EQ(s.rec->calls, (std::vector<std::string>{"Level:1", "Level:4"}));
}

TEST(Slider, ChangeEventFiresOnlyWhenTheValueChanges) {
  struct Case {
    const char* what;
    float start;
    float set;
    bool whole;
    bool fires;
  };
  // The event depends on the value after clamping to 0..1 and rounding, not on the number passed
  // in: 7 becomes the 1 it already had, and with whole numbers 0.6 becomes 1 too.
  const Case cases[] = {
      {"equal value", 0.5f, 0.5f, false, false},
      {"new value", 0.5f, 0.75f, false, true},
      {"clamped to the value it has", 1.0f, 7.0f, false, false},
      {"clamped to a new value", 0.5f, -3.0f, false, true},
      {"rounds to the value it has", 1.0f, 0.6f, true, false},
  };
  for (const Case& c : cases) {
    Screen s;
    Slider* slider = nullptr;
    s.phone->build([&] {
      // The listener is added after the slider has its start value, so creating the slider puts
      // nothing in the record.
      slider = make_slider(s.phone.world(), *s.canvas, "S", {}, 0, 1, c.start).get_component<Slider>();
      slider->whole_numbers = c.whole;
      slider->on_value_changed.add_dynamic_call(*s.rec, "Value");
    });
    slider->set_value(c.set);
    EXPECT_EQ(s.rec->calls.size(), c.fires ? 1u : 0u) << c.what;
  }
  // Setting without notice never fires; the event carries the new value.
  Screen s;
  Slider* slider = nullptr;
  s.phone->build([&] {
    slider = make_slider(s.phone.world(), *s.canvas, "S", {{0.5f, 0.5f}, {200, 40}, {0, 0}}, 0, 10, 2)
                 .get_component<Slider>();
    slider->on_value_changed.add_dynamic_call(*s.rec, "Value");
  });
  // Changes the stored value to 4 silently. The call with 5 below is then a real change and is the
  // first to be recorded.
  slider->set_value_without_notify(4);
  EXPECT_TRUE(s.rec->calls.empty());
  slider->set_value(5);
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Value:5.000000"});
  // A press at the right quarter of the slider sets 7.5.
  Vec2 c = s.at("S");
  // 50 px right of the centre is 150 px along a slider 200 px wide, and 0.75 * 10 = 7.5.
  s.phone.click(c + Vec2{50, 0});
  EXPECT_FLOAT_EQ(slider->value(), 7.5f);
}

TEST(BoundEvent, MissingTargetIsLoggedAndOtherCallsStillRun) {
  Screen s;
  Button* b = nullptr;
  Recorder* gone = nullptr;
  s.phone->build([&] {
    b = make_button(s.phone.world(), *s.canvas, "Go", {}, "Go").get_component<Button>();
    gone = &s.phone->create_object("Gone").add_component<Recorder>();
    b->on_click.add_call(*gone, "Hit");
    b->on_click.add_call(*s.rec, "Hit");
    b->on_click.add_call(*s.rec, "NoSuchMethod");
  });
  s.phone->destroy(gone->game_object());
  s.phone.frame();
  s.phone.click(s.at("Go"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Hit"});
  EXPECT_TRUE(s.phone.log().contains("Button 'Go': the target of 'Hit' is missing"));
  EXPECT_TRUE(s.phone.log().contains("Binding refused on Target: Recorder declares no method NoSuchMethod"));
}

TEST(BoundEvent, BindingsToUndeclaredMethodsOrWrongArgumentCountsAreRefusedWhenMade) {
  Screen s;
  Button* b = nullptr;
  Slider* slider = nullptr;
  struct Case {
    std::function<bool()> bind;
    bool accepted;
    const char* logged;  // empty: nothing refused
  };
  s.phone->build([&] {
    b = make_button(s.phone.world(), *s.canvas, "Go", {}, "Go").get_component<Button>();
    slider = make_slider(s.phone.world(), *s.canvas, "Volume", {{0.5f, 0.15f}, {200, 40}, {0, 0}}, 0, 1, 0.5f)
                 .get_component<Slider>();
  });
  std::vector<Case> cases = {
      {[&] { return b->on_click.add_call(*s.rec, "Level", {CallValue{4}}); }, true, ""},
      {[&] { return b->on_click.add_call(*s.rec, "Levle", {CallValue{4}}); }, false,
       "Binding refused on Target: Recorder declares no method Levle"},
      {[&] { return b->on_click.add_call(*s.rec, "Level"); }, false,
       "Binding refused on Target: Recorder.Level takes 1 argument(s), not 0"},
      {[&] { return slider->on_value_changed.add_dynamic_call(*s.rec, "Value"); }, true, ""},
      {[&] { return slider->on_value_changed.add_dynamic_call(*s.rec, "Hit"); }, false,
       "Binding refused on Target: Recorder.Hit takes 0 argument(s), not 1"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    s.phone.log().clear_captured();
    EXPECT_EQ(cases[i].bind(), cases[i].accepted) << i;
    if (*cases[i].logged) EXPECT_TRUE(s.phone.log().contains(cases[i].logged)) << i;
    else EXPECT_TRUE(s.phone.log().captured().empty()) << i;
  }
  // Only what was accepted is kept, so a click runs just the one good call.
  EXPECT_EQ(b->on_click.bindings().size(), 1u);
  EXPECT_EQ(slider->on_value_changed.bindings().size(), 1u);
  s.phone.click(s.at("Go"));
  EXPECT_EQ(s.rec->calls, std::vector<std::string>{"Level:4"});
}

TEST(InputField, FocusTypingLimitAndEndEdit) {
  Screen s;
  InputField* f = nullptr;
  s.phone->build([&] {
    f = make_input_field(s.phone.world(), *s.canvas, "Name", {}).get_component<InputField>();
    f->character_limit = 5;
    f->on_value_changed.add_dynamic_call(*s.rec, "Typed");
  });
  auto& es = *EventSystem::of(s.phone.world());
  es.submit_text("ignored");  // nothing focused
  EXPECT_EQ(f->text(), "");
  s.phone.click(s.at("Name"));
  ASSERT_TRUE(f->focused());
  // The limit counts characters and not bytes: each Cyrillic letter takes two bytes in UTF-8, so a
  // cut at five bytes would split the third letter.
  es.submit_text("Жук\n12345");  // control characters dropped, cut at 5 code points
  EXPECT_EQ(f->text(), "Жук12");
  // Removes one whole character and raises the change event again.
  s.phone.press_key("backspace");
  EXPECT_EQ(f->text(), "Жук1");
  s.phone.click({2, 2});  // a press elsewhere ends the edit
  EXPECT_FALSE(f->focused());
  // There is one event for each change, not one for each character. The text refused without focus
  // and the end of the edit add none.
  EXPECT_EQ(s.rec->calls, (std::vector<std::string>{"Typed:Жук12", "Typed:Жук1"}));
}

TEST(RectTransform, AnchorsPivotAndStretch) {
  hw::test::Phone phone;
  phone->app().screen_width = 1000;
  phone->app().screen_height = 500;
  GameObject* panel = nullptr;
  GameObject* corner = nullptr;
  phone->build([&] {
    GameObject& c = make_canvas(phone.world(), "C");
    c.get_component<CanvasScaler>()->set_enabled(false);  // screen pixels, to read the anchors plainly
    panel = &make_panel(phone.world(), c, "Panel");
    panel->get_component<RectTransform>()->set_stretch(-50);  // 50 px in from every side
    corner = &make_rect(phone.world(), *panel, "Corner", {{1, 1}, {100, 40}, {-10, -10}});
    corner->get_component<RectTransform>()->pivot = {1, 1};
  });
  EXPECT_EQ(panel->get_component<RectTransform>()->rect(), Rect(50, 50, 900, 400));
  EXPECT_EQ(corner->get_component<RectTransform>()->rect(), Rect(840, 400, 100, 40));
  corner->get_component<RectTransform>()->set_world_position({500, 250});
  EXPECT_EQ(corner->get_component<RectTransform>()->rect(), Rect(400, 210, 100, 40));
}

}  // namespace

#include "engine/ui/draw_list.hpp"

namespace {

// The canvases are made in a different order from their sort order, so the result has to follow 0
// before 3, and within a canvas parents come before children.
TEST(DrawList, BackToFrontWithGroupAlphaAndHiddenCanvases) {
  hw::test::Phone phone;
  GameObject* back = nullptr;
  GameObject* hidden = nullptr;
  phone->build([&] {
    GameObject& top = make_canvas(phone.world(), "Top", 3);
    make_text(phone.world(), top, "TopLabel", {}, "over everything");
    back = &make_canvas(phone.world(), "Back", 0);
    GameObject& panel = make_image(phone.world(), *back, "Panel", {{0.5f, 0.5f}, {400, 300}, {0, 0}});
    panel.add_component<CanvasGroup>().alpha = 0.5f;
    make_button(phone.world(), panel, "Ok", {}, "OK");
    hidden = &make_canvas(phone.world(), "Hidden", 9);
    make_image(phone.world(), *hidden, "Never", {{0.1f, 0.1f}, {50, 50}, {0, 0}});
  });
  // Its sort order of 9 would put it in front of the others, but a disabled canvas adds nothing to
  // the list.
  hidden->get_component<Canvas>()->set_enabled(false);
  auto items = collect_draw_list(phone.world());
  std::vector<std::string> names;
  for (auto& i : items) names.push_back(i.graphic->game_object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Panel", "Ok", "Ok Text", "TopLabel"}));
  // The button has no group of its own and takes the 0.5 from the panel above it. The label on the
  // other canvas keeps full opacity.
  EXPECT_FLOAT_EQ(items[1].color.a, 0.5f);
  // The cast relies on the third item being the caption "Ok Text", as the list of names above
  // states.
  EXPECT_EQ(static_cast<const Text*>(items[2].graphic)->text(), "OK");
  EXPECT_FLOAT_EQ(items[3].color.a, 1.0f);
  // A disabled canvas hides its elements from the pointer too.
  EXPECT_EQ(EventSystem::of(phone.world())->raycast(center_of(*phone->find("Never"))), nullptr);
}

}  // namespace
