#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/character_controller.hpp"
#include "engine/physics/collision.hpp"
#include "physics_fixture.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// Writes every notice its object gets as "<kind>:<other object>".
class NoticeLog : public Component {
 public:
  // Must be set before the first frame runs, since add() writes through it without a check. The
  // list belongs to the test and has to outlive the notices.
  std::vector<std::string>* lines = nullptr;
  std::string label;
  void on_trigger_enter(Collider& o) override { add("enter", o); }
  void on_trigger_stay(Collider& o) override { add("stay", o); }
  void on_trigger_exit(Collider& o) override { add("exit", o); }
  void on_collision_enter(const Collision& c) override {
    add("hit", *c.collider);
    // Kept so that a test can inspect the contact after the run; an exit does not overwrite it.
    last = c;
  }
  void on_collision_exit(const Collision& c) override { add("unhit", *c.collider); }
  Collision last;

 private:
  void add(const char* kind, Collider& o) { lines->push_back(label + " " + kind + ":" + o.game_object().name()); }
};

// One frame advances one physics step, so frame counts and travel times turn directly into step
// counts.
hw::test::PhoneOptions fixed_frames() {
  hw::test::PhoneOptions o;
  o.frame_time_s = 0.02f;
  return o;
}

// The lines of one receiver, with runs of the same line collapsed.
std::vector<std::string> squeeze(const std::vector<std::string>& in, const std::string& label = "") {
  // Lines of other receivers are skipped before comparing, so they do not break a run: "zone
  // stay", "ball stay", "zone stay" gives a single line for "zone". An empty label matches any
  // line.
  std::vector<std::string> out;
  for (const auto& s : in)
    if (s.starts_with(label) && (out.empty() || out.back() != s)) out.push_back(s);
  return out;
}

TEST(ContactNotices, BodyPassingThroughTriggerGetsEnterStaysExitInOrder) {
  hw::test::Phone phone(fixed_frames());
  World& w = phone.world();
  std::vector<std::string> lines;
  GameObject& zone = hw::test::make_box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto& zl = zone.add_component<NoticeLog>();
  zl.lines = &lines;
  zl.label = "zone";
  Rigidbody& ball = hw::test::make_ball(w, "Ball", {-3, 0, 0}, 0.25f, 1.0f, false);
  auto& bl = ball.game_object().add_component<NoticeLog>();
  bl.lines = &lines;
  bl.label = "ball";
  // Without gravity the ball keeps a straight course. It touches the zone when its centre is
  // within 1 + 0.25 of the middle: in after 0.35 s, out after 0.85 s, and at x = 5 when the run
  // ends.
  ball.set_velocity({5, 0, 0});

  int stays = 0;
  phone.run(1.6);
  // Counted from the raw lines, because squeeze would reduce the stays to one.
  for (auto& l : lines) stays += l == "zone stay:Ball";
  EXPECT_EQ(squeeze(lines, "zone"), (std::vector<std::string>{"zone enter:Ball", "zone stay:Ball", "zone exit:Ball"}));
  EXPECT_EQ(squeeze(lines, "ball"), (std::vector<std::string>{"ball enter:Zone", "ball stay:Zone", "ball exit:Zone"}));
  // Each step: the lower-registered collider's object first, then the other.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "zone enter:Ball");
  EXPECT_EQ(lines[1], "ball enter:Zone");
  EXPECT_EQ(lines[2], "zone stay:Ball");
  EXPECT_EQ(lines[3], "ball stay:Zone");
  // 2.5 m of overlap at 5 m/s: about 25 steps inside, each step one stay per side.
  EXPECT_GE(stays, 20);
  EXPECT_LE(stays, 27);
}

TEST(ContactNotices, FallingBoxReportsCollisionWithGroundOnce) {
  hw::test::Phone phone(fixed_frames());
  World& w = phone.world();
  std::vector<std::string> lines;
  hw::test::make_ground(w);
  GameObject& box = hw::test::make_box(w, "Crate", {0, 2, 0}, {1, 1, 1});
  auto& log = box.add_component<NoticeLog>();
  log.lines = &lines;
  log.label = "crate";
  box.add_component<Rigidbody>();
  phone.run(2.0);
  EXPECT_EQ(lines, std::vector<std::string>{"crate hit:Ground"});
  EXPECT_EQ(log.last.game_object->name(), "Ground");
  ASSERT_FALSE(log.last.contacts.empty());
  EXPECT_GT(log.last.contacts[0].normal.y, 0.9f);  // pushes the crate up
  EXPECT_GT(log.last.relative_velocity.y, 3.0f);   // ground rushing up at the crate
}

TEST(ContactNotices, DisabledColliderLeavesWithoutExitAndCanEnterAgain) {
  hw::test::Phone phone(fixed_frames());
  World& w = phone.world();
  std::vector<std::string> lines;
  GameObject& zone = hw::test::make_box(w, "Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto& zl = zone.add_component<NoticeLog>();
  zl.lines = &lines;
  zl.label = "zone";
  Rigidbody& ball = hw::test::make_ball(w, "Ball", {0, 0, 0}, 0.25f, 1.0f, false);
  phone.frames(2);
  auto* col = ball.game_object().get_component<SphereCollider>();
  col->set_enabled(false);
  phone.frames(2);
  col->set_enabled(true);
  phone.frames(2);
  EXPECT_EQ(squeeze(lines),
            (std::vector<std::string>{"zone enter:Ball", "zone stay:Ball", "zone enter:Ball", "zone stay:Ball"}));
}

}  // namespace

namespace {

TEST(ContactNotices, KinematicMoversAndCharactersEnterStaticTriggers) {
  for (bool character : {false, true}) {
    SCOPED_TRACE(character ? "character" : "kinematic body");
    hw::test::Phone phone(fixed_frames());
    World& w = phone.world();
    std::vector<std::string> lines;
    GameObject& zone = hw::test::make_box(w, "Zone", {0, 1, 0}, {2, 2, 2}, true);
    auto& zl = zone.add_component<NoticeLog>();
    zl.lines = &lines;
    zl.label = "zone";
    GameObject* mover = nullptr;
    w.build([&] {
      mover = &w.create_object("Mover");
      mover->transform().set_position({-4, 1, 0});
      if (character) {
        mover->add_component<CharacterController>();
      } else {
        mover->add_component<CapsuleCollider>();
        mover->add_component<Rigidbody>().set_kinematic(true);
      }
    });
    for (int i = 0; i < 100; ++i) {
      if (character) mover->get_component<CharacterController>()->move({0.1f, 0, 0});
      else mover->transform().set_position(mover->transform().position() + Vec3(0.1f, 0, 0));
      phone.frame();
    }
    EXPECT_EQ(squeeze(lines, "zone"),
              (std::vector<std::string>{"zone enter:Mover", "zone stay:Mover", "zone exit:Mover"}));
  }
}

}  // namespace
