#include <gtest/gtest.h>

#include "engine/core/world.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/touch/virtual_input.hpp"
#include "engine/ui/ui_factory.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using hw::test::Phone;

namespace {

// A joystick centred at (150, 150), radius 100, and a touch field over the right half.
struct Controls {
  Phone phone;
  touch::FixedJoystick* stick = nullptr;
  touch::TouchField* field = nullptr;
  GameObject* knob = nullptr;
  Controls() {
    World& w = phone.world();
    w.build([&] {
      GameObject& canvas = ui::make_canvas(w, "HUD");
      // On a canvas 1280 wide, the anchor at 0.75 puts the centre at x = 960, and 640 of width
      // then covers 640 to 1280.
      GameObject& f = ui::make_image(w, canvas, "Field", {Vec2(0.75f, 0.5f), Vec2(640, 720), Vec2(0, 0)});
      field = &f.add_component<touch::TouchField>();
      // Anchored to the bottom left corner, so the offset (150, 150) is also the centre on the
      // screen, and half the size of 200 is the radius.
      GameObject& s = ui::make_image(w, canvas, "FixedJoystick", {Vec2(0, 0), Vec2(200, 200), Vec2(150, 150)});
      knob = &ui::make_image(w, s, "Handle", {Vec2(0.5f, 0.5f), Vec2(60, 60), Vec2(0, 0)});
      // The handle lies over the joystick and must not catch the touch itself, so a press on it
      // goes to the joystick's own image.
      knob->get_component<ui::Image>()->raycast_target = false;
      stick = &s.add_component<touch::FixedJoystick>();
      stick->handle = knob->ref();
    });
    phone.frame();
  }
  Vec2 value() const { return stick->Direction(); }
};

}  // namespace

TEST(FixedJoystick, FollowsItsOwnFingerClampedAndReleases) {
  Controls c;
  c.phone.touch_down(Vec2(150, 150), 3);
  c.phone.frame();
  EXPECT_TRUE(c.stick->pressed());
  EXPECT_EQ(c.value(), Vec2(0, 0));

  struct Step {
    Vec2 finger;
    Vec2 expected;
  };
  const Step steps[] = {
      {{200, 150}, {0.5f, 0}},  // half way right, before any drag threshold
      {{150, 250}, {0, 1}},
      {{450, 450}, {0.70710678f, 0.70710678f}},  // beyond the rim: clamped to length 1
      {{100, 100}, {-0.5f, -0.5f}},
  };
  for (const auto& s : steps) {
    c.phone.touch_move(s.finger, 3);
    c.phone.frame();
    EXPECT_NEAR(c.stick->Horizontal(), s.expected.x, 1e-4f);
    EXPECT_NEAR(c.stick->Vertical(), s.expected.y, 1e-4f);
  }
  auto* knob_rt = c.knob->get_component<ui::RectTransform>();
  EXPECT_NEAR(knob_rt->anchored_position.x, -50.0f, 1e-3f);

  // A second finger elsewhere changes nothing; lifting the first zeroes the stick.
  c.phone.touch_down(Vec2(900, 300), 4);
  c.phone.frame();
  c.phone.touch_move(Vec2(950, 360), 4);
  c.phone.frame();
  EXPECT_NEAR(c.stick->Horizontal(), -0.5f, 1e-4f);
  c.phone.touch_up(Vec2(100, 100), 3);
  c.phone.frame();
  EXPECT_FALSE(c.stick->pressed());
  EXPECT_EQ(c.value(), Vec2(0, 0));
  EXPECT_EQ(knob_rt->anchored_position, Vec2(0, 0));
}

TEST(FixedJoystick, DeadZoneAndAxisOptions) {
  Controls c;
  c.stick->dead_zone = 0.2f;
  // The offset is (0.1, 0.1), about 0.14 long and so below the dead zone of 0.2.
  c.phone.touch_down(Vec2(160, 160), 0);
  c.phone.frame();
  EXPECT_EQ(c.value(), Vec2(0, 0)) << "inside the dead zone";
  c.stick->axis_options = touch::AxisOptions::Horizontal;
  c.phone.touch_move(Vec2(200, 240), 0);
  c.phone.frame();
  // The raw offset (0.5, 0.9) is longer than 1. Getting the full 0.5 means the vertical part is
  // dropped before the length is clamped, and that the dead zone does not rescale what lies
  // outside it.
  EXPECT_NEAR(c.stick->Horizontal(), 0.5f, 1e-4f);
  EXPECT_EQ(c.stick->Vertical(), 0.0f);
}

TEST(TouchField, DragIsLastFrameMovementOfItsFingerOnly) {
  Controls c;
  c.phone.touch_down(Vec2(900, 400), 1);
  c.phone.frame();
  EXPECT_TRUE(c.field->Pressed());
  EXPECT_EQ(c.field->TouchDist, Vec2(0, 0));
  c.phone.touch_move(Vec2(912, 395), 1);
  // Both events fall in the same frame, so the field has to tell the fingers apart by id and not
  // by order.
  c.phone.touch_down(Vec2(150, 150), 2);  // a thumb on the joystick
  c.phone.frame();
  EXPECT_EQ(c.field->TouchDist, Vec2(12, -5));
  c.phone.touch_move(Vec2(190, 150), 2);
  c.phone.frame();  // the field's finger rests
  // The distance belongs to one frame. If it kept its last value, a resting finger would go on
  // turning the view.
  EXPECT_EQ(c.field->TouchDist, Vec2(0, 0));
  c.phone.touch_up(Vec2(912, 395), 1);
  c.phone.frame();
  EXPECT_FALSE(c.field->Pressed());
  EXPECT_EQ(c.field->TouchDist, Vec2(0, 0));
  // The thumb is still down at (190, 150), 40 px from the centre, so lifting the other finger does
  // not disturb it.
  EXPECT_NEAR(c.stick->Horizontal(), 0.4f, 1e-4f);
}

TEST(VirtualInput, AxesSetByCodeWinUntilReleased) {
  Phone phone;
  auto& vi = touch::VirtualInput::of(phone.world());
  // This value stays underneath while code overrides the axis, and it shows again after
  // release_all.
  phone.input().feed_axis("Horizontal", -1.0f);
  phone.frame();
  vi.set_axis("Horizontal", 0.25f);
  vi.set_axis("Mouse X", 3.0f);
  EXPECT_FLOAT_EQ(phone.input().axis("Horizontal"), 0.25f);
  EXPECT_TRUE(vi.axis_exists("Mouse X"));
  vi.release_axis("Mouse X");
  EXPECT_FALSE(vi.axis_exists("Mouse X"));
  // Nothing was fed for this axis, so releasing the override leaves zero.
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 0.0f);
  vi.release_all();
  EXPECT_FLOAT_EQ(phone.input().axis("Horizontal"), -1.0f);
}
