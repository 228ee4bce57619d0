// Clips that animate: curves set canvas group alpha, positions, scales, colours and active
// flags as the playhead moves, in the animator and the legacy player alike.
#include <gtest/gtest.h>

#include "engine/anim/animation.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/clip_builder.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_factory.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::anim;

namespace {

TEST(AnimationCurve, InterpolatesHoldsItsEndsAndStepsSwitches) {
  AnimationCurve c{"", CurveProperty::GroupAlpha, Interpolation::Linear, {{1, Vec4(0)}, {3, Vec4(1)}}};
  struct Case {
    Interpolation mode;
    float t, expected;
  };
  for (Case k : {Case{Interpolation::Linear, 0.0f, 0.0f}, Case{Interpolation::Linear, 1.5f, 0.25f},
                 Case{Interpolation::Linear, 2.0f, 0.5f}, Case{Interpolation::Linear, 9.0f, 1.0f},
                 Case{Interpolation::Smooth, 1.5f, 0.15625f}, Case{Interpolation::Smooth, 2.0f, 0.5f},
                 Case{Interpolation::Step, 2.9f, 0.0f}, Case{Interpolation::Step, 3.0f, 1.0f}}) {
    c.interpolation = k.mode;
    EXPECT_FLOAT_EQ(c.evaluate(k.t).x, k.expected) << "mode " << static_cast<int>(k.mode) << " at " << k.t;
  }
  // An on/off property never blends, whatever its curve says.
  c.property = CurveProperty::Active;
  c.interpolation = Interpolation::Linear;
  EXPECT_FLOAT_EQ(c.evaluate(2.5f).x, 0.0f);
  EXPECT_EQ(AnimationCurve{}.evaluate(1.0f), Vec4(0));
}

struct Window {
  hw::test::Phone phone;
  GameObject* window = nullptr;
  GameObject* close = nullptr;
  ui::CanvasGroup* group = nullptr;
  Animator* animator = nullptr;

  // A modal window over a button, opened and closed by clips, as the menu builds it.
  Window() {
    phone->build([&] {
      GameObject& canvas = ui::make_canvas(phone.world(), "Canvas");
      ui::make_button(phone.world(), canvas, "Under", {{0.5f, 0.5f}, {200, 80}, {0, 0}}, "Under");
      window = &ui::make_image(phone.world(), canvas, "Window", {{0.5f, 0.5f}, {600, 400}, {0, 0}});
      group = &window->add_component<ui::CanvasGroup>();
      close = &ui::make_button(phone.world(), *window, "Close", {{0.5f, 0.5f}, {200, 60}, {0, -150}}, "Close");
      auto c = std::make_shared<AnimatorController>();
      c->states = {ClipBuilder("In", 0.4f)
                       .group_alpha({{0, 0}, {0.4f, 1}})
                       .blocks_raycasts({{0, true}})
                       .scale({{0, Vec3(0.8f)}, {0.4f, Vec3(1)}})
                       .build(),
                   ClipBuilder("Out", 0.4f)
                       .group_alpha({{0, 1}, {0.4f, 0}})
                       .blocks_raycasts({{0, false}})
                       .color({{0, Color(1, 1, 1, 1)}, {0.4f, Color(1, 0, 0, 1)}}, "Close")
                       .active({{0, true}, {0.4f, false}})
                       .build()};
      animator = &window->add_component<Animator>();
      animator->controller = c;
    });
  }
};

TEST(ClipCurves, AnimatorOpensAndClosesAWindowAndTheButtonUnderItTakesTapsAgain) {
  Window w;
  auto& es = ui::EventSystem::ensure(w.phone.world());
  Vec2 centre{640, 360};
  w.animator->play("In");
  w.phone.frame();
  EXPECT_LT(w.group->alpha, 0.1f);
  EXPECT_LT(w.window->transform().local_scale().x, 0.85f);
  w.phone.run(0.2);
  EXPECT_GT(w.group->alpha, 0.3f);
  EXPECT_LT(w.group->alpha, 0.7f);
  w.phone.run(0.5);
  EXPECT_FLOAT_EQ(w.group->alpha, 1.0f);  // an ended state holds its last frame
  EXPECT_FLOAT_EQ(w.window->transform().local_scale().x, 1.0f);
  EXPECT_EQ(es.raycast(centre)->name(), "Window");

  w.animator->play("Out");
  w.phone.frame();
  // The closing window stops taking the pointer at once: the button under it is reachable
  // while the window still fades.
  EXPECT_FALSE(w.group->blocks_raycasts);
  EXPECT_TRUE(w.window->active_self());
  GameObject* hit = es.raycast(centre);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "Under");
  w.phone.run(0.5);
  EXPECT_FALSE(w.window->active_self());
  EXPECT_EQ(w.close->get_component<ui::Image>()->color, Color(1, 0, 0, 1));  // a child by path
  w.phone.click(ui::center_of(*w.phone->find("Under")));
  EXPECT_EQ(w.phone->find("Under")->get_component<ui::Button>()->clicks(), 1);
}

TEST(ClipCurves, MissingTargetsAreLoggedOnceAndTheRestStillPlays) {
  hw::test::Phone phone;
  phone.log().set_capture(true);
  GameObject* o = nullptr;
  Animation* a = nullptr;
  phone->build([&] {
    o = &phone->create_object("Door");
    a = &o->add_component<Animation>();
    a->clip = ClipBuilder("swing", 1.0f)
                  .group_alpha({{0, 0}, {1, 1}})
                  .position({{0, Vec3(0)}, {1, Vec3(2, 0, 0)}})
                  .active({{0, true}}, "Hinge")
                  .build();
  });
  phone.run(0.5);
  EXPECT_NEAR(o->transform().local_position().x, 1.0f, 0.1f);
  phone.run(1.0);
  EXPECT_FALSE(a->is_playing());
  EXPECT_FLOAT_EQ(o->transform().local_position().x, 2.0f);  // the last frame stays
  EXPECT_EQ(phone.log().count("Animation clip 'swing' on Door: 'Door' has no canvas group alpha"), 1);
  EXPECT_EQ(phone.log().count("Animation clip 'swing' on Door: no object at 'Hinge'"), 1);
}

TEST(ClipCurves, LoopsWrapAndTransitionsFollowParameters) {
  hw::test::Phone phone;
  GameObject* o = nullptr;
  Animator* a = nullptr;
  phone->build([&] {
    o = &phone->create_object("Panel");
    auto c = std::make_shared<AnimatorController>();
    c->states = {ClipBuilder("Idle", 1.0f)
                     .loop()
                     .interpolation(Interpolation::Linear)
                     .position({{0, Vec3(0)}, {1, Vec3(1, 0, 0)}})
                     .build(),
                 ClipBuilder("Show", 0.5f).position({{0, Vec3(5, 0, 0)}}).build(),
                 ClipBuilder("Hit", 0.5f).position({{0, Vec3(7, 0, 0)}}).build()};
    c->transitions = {{"Idle", "Hit", "Hurt", true}, {"", "Show", "isDie", true}};
    c->default_state = "Idle";
    a = &o->add_component<Animator>();
    a->controller = c;
  });
  phone.run(1.25);
  EXPECT_EQ(a->current_state(), "Idle");
  EXPECT_NEAR(o->transform().local_position().x, 0.25f, 0.05f);  // second lap
  a->set_trigger("Hurt");
  phone.frame();
  EXPECT_EQ(a->current_state(), "Hit");
  EXPECT_FALSE(a->get_trigger("Hurt"));  // consumed
  EXPECT_FLOAT_EQ(o->transform().local_position().x, 7.0f);
  a->set_trigger("Hurt");  // only from Idle
  phone.frame();
  EXPECT_EQ(a->current_state(), "Hit");
  a->set_bool("isDie", true);
  phone.frames(3);
  EXPECT_EQ(a->current_state(), "Show");
  EXPECT_FLOAT_EQ(o->transform().local_position().x, 5.0f);
  EXPECT_EQ(a->played_states(), (std::vector<std::string>{"Idle", "Hit", "Show"}));
}

}  // namespace
