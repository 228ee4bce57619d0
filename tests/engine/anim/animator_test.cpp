#include "engine/anim/animator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/core/game_object.hpp"
#include "support/phone.hpp"

using namespace hw::engine;
using namespace hw::engine::anim;

namespace {

// Event receiver that records each call as text. Only the names added in declare_methods can be
// called by a clip event, which is why an event named "Nobody" finds no receiver here.
class Footsteps : public Component {
 public:
  std::vector<std::string> heard;
  void Step(int foot) { heard.push_back("Step:" + std::to_string(foot)); }
  void Done() { heard.push_back("Done"); }
  static void declare_methods(MethodTable& t) {
    t.add("Step", &Footsteps::Step);
    t.add("Done", &Footsteps::Done);
  }
};

TEST(Animator, DampedFloatFollowsTheSmoothingHelper) {
  hw::test::Phone phone;
  Animator* a = nullptr;
  phone->build([&] { a = &phone->create_object("Avatar").add_component<Animator>(); });
  struct Case {
    float damp, dt, target;
  };
  for (Case c : {Case{0.1f, 1 / 60.0f, 1.0f}, Case{0.3f, 0.02f, -2.5f}, Case{0.0f, 0.02f, 4.0f}}) {
    // The undamped set also clears the velocity left by the previous case, matching the local
    // velocity that restarts at 0.
    a->set_float("Speed", 0.0f);
    float expected = 0, velocity = 0;
    for (int i = 0; i < 60; ++i) {
      a->set_float("Speed", c.target, c.damp, c.dt);
      // The helper runs in parallel with its own value and velocity, so a step that lost the
      // animator's stored velocity would differ from it.
      expected = smooth_damp(expected, c.target, velocity, c.damp, c.dt);
      ASSERT_FLOAT_EQ(a->get_float("Speed"), expected) << "damp " << c.damp << " step " << i;
    }
    // The tolerance is 5% of the target's size, 0.125 for -2.5; without abs a negative target
    // would give a negative tolerance.
    EXPECT_NEAR(a->get_float("Speed"), c.target, std::abs(c.target) * 0.05f);
  }
  // A plain set lands at once and forgets the velocity.
  a->set_float("Speed", 0.5f);
  // Value and target are both 0.5, so only leftover velocity could move the result.
  a->set_float("Speed", 0.5f, 0.2f, 0.02f);
  EXPECT_FLOAT_EQ(a->get_float("Speed"), 0.5f);
}

TEST(Animator, ParametersByTypeAndTriggers) {
  hw::test::Phone phone;
  Animator* a = nullptr;
  phone->build([&] { a = &phone->create_object("A").add_component<Animator>(); });
  a->set_integer("Turn", -1);
  a->set_bool("Grounded", true);
  a->set_trigger("Jump");
  EXPECT_EQ(a->get_integer("Turn"), -1);
  EXPECT_TRUE(a->get_bool("Grounded"));
  EXPECT_FALSE(a->get_bool("Jump"));  // a trigger is not a bool
  EXPECT_TRUE(a->consume_trigger("Jump"));
  // The first consume cleared the trigger, so one set yields one true.
  EXPECT_FALSE(a->consume_trigger("Jump"));
  EXPECT_EQ(a->get_float("Missing"), 0.0f);
}

TEST(Animator, StatesByNameSpeedAndEvents) {
  hw::test::Phone phone;  // 60 frames a second
  Animator* a = nullptr;
  Footsteps* f = nullptr;
  auto controller = std::make_shared<AnimatorController>();
  controller->states.push_back(make_clip("Idle", 1.0f, true));
  controller->states.push_back(
      make_clip("Walk", 1.0f, true, {{0.25f, "Step", {CallValue{0}}}, {0.75f, "Step", {CallValue{1}}}}));
  controller->states.push_back(make_clip("Wave", 0.5f, false, {{0.0f, "Done", {}}, {0.5f, "Nobody", {}}}));
  phone->build([&] {
    GameObject& o = phone->create_object("Avatar");
    a = &o.add_component<Animator>();
    a->controller = controller;
    f = &o.add_component<Footsteps>();
  });
  a->play("Walk");
  phone.run(1.0);
  EXPECT_EQ(f->heard, (std::vector<std::string>{"Step:0", "Step:1"}));
  a->speed = 2.0f;
  phone.run(1.0);  // two laps
  EXPECT_EQ(f->heard.size(), 6u);
  EXPECT_NEAR(a->normalized_time(), 3.0f, 0.05f);  // one lap, then two

  // An unknown state is a fault and the current state stays.
  a->play("Fly");
  EXPECT_EQ(a->current_state(), "Walk");
  EXPECT_TRUE(phone.log().contains("Animator on Avatar: no state 'Fly'"));

  // Events at the very start fire; events nobody declares are logged.
  f->heard.clear();
  a->speed = 1.0f;
  a->play("Wave");
  phone.run(0.6);
  EXPECT_EQ(f->heard, std::vector<std::string>{"Done"});
  EXPECT_TRUE(phone.log().contains("Animation event 'Nobody' on Avatar has no receiver"));
  EXPECT_FLOAT_EQ(a->normalized_time(), 1.0f);  // holds at its end
  EXPECT_EQ(a->played_states(), (std::vector<std::string>{"Walk", "Wave"}));
}

TEST(Animation, LegacyClipsPlayByNameAndStopAtTheirEnd) {
  hw::test::Phone phone;
  Animation* an = nullptr;
  Footsteps* f = nullptr;
  phone->build([&] {
    GameObject& o = phone->create_object("Door");
    an = &o.add_component<Animation>();
    an->clip = make_clip("Idle", 1.0f, true);
    an->clips = {an->clip, make_clip("Open", 0.5f, false, {{0.5f, "Done", {}}})};
    f = &o.add_component<Footsteps>();
  });
  phone.frame();
  EXPECT_TRUE(an->is_playing("Idle"));  // plays its default clip by itself
  EXPECT_TRUE(an->play("Open"));
  phone.run(0.25);
  EXPECT_TRUE(an->is_playing("Open"));
  // 0.55 s in total passes the 0.5 s end; the looping default clip does not resume.
  phone.run(0.3);
  EXPECT_FALSE(an->is_playing());
  EXPECT_EQ(f->heard, std::vector<std::string>{"Done"});
  EXPECT_FALSE(an->play("Close"));
  EXPECT_TRUE(phone.log().contains("Animation on Door: no clip 'Close'"));
}

}  // namespace
