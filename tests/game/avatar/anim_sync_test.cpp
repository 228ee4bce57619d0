#include "game/avatar/anim_sync.hpp"

#include <gtest/gtest.h>

#include "avatar_fixture.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/network/network_view.hpp"
#include "engine/scene/camera.hpp"
#include "game/core/tags.hpp"
#include "game/lobby/random.hpp"
#include "support/room.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::Phone;
using hw::test::RoomFixture;

namespace {

// Takes one button type through a press with no target, a target appearing during the press, and a
// release. The sign of held_target is the turning direction.
template <class Button>
void check_turn_button(float held_target) {
  Phone phone;
  auto& button = phone->create_object("button").add_component<Button>();
  // This field already holds the pressed value before any press; the release below sets it to
  // zero.
  EXPECT_EQ(button.animatorTurnAngle2, held_target);
  button.on_pointer_down(PointerEvent{});
  phone.run(0.5);  // no "CanLight" object yet: nothing to turn
  EXPECT_FALSE(button.charAnim);

  // The light appears while the button is still held, so the button has to find it by tag without
  // a second press.
  auto& light = phone->create_object("flashlight");
  light.set_tag(std::string(tags::kCanLight));
  auto& anim = light.add_component<anim::Animator>();
  phone.run(1.5);
  ASSERT_EQ(button.charAnim.get(), &anim);
  EXPECT_NEAR(anim.get_float("turnAngle"), held_target, 0.05f);
  EXPECT_EQ(button.animatorTurnAngle, held_target);

  button.on_pointer_up(PointerEvent{});
  phone.frame();
  // One frame after release the angle must still be near the held value: for a target of 10 it has
  // to stay above 9. A quarter of a second later it must be smaller, yet still above 0.5.
  float after_one = anim.get_float("turnAngle");
  EXPECT_EQ(button.animatorTurnAngle2, 0.0f);
  EXPECT_GT(std::abs(after_one), 0.9f * std::abs(held_target)) << "damped back, not reset at once";
  phone.run(0.25);
  float quarter = anim.get_float("turnAngle");
  EXPECT_LT(std::abs(quarter), std::abs(after_one));
  EXPECT_GT(std::abs(quarter), 0.5f);
  phone.run(2.0);
  EXPECT_NEAR(anim.get_float("turnAngle"), 0.0f, 0.05f);
}

struct MonsterRoom {
  RoomFixture room;
  Phone& a = room.add_phone("alice");
  Phone& b = room.add_phone("bob");
  MonsterRoom() {
    for (Phone* p : {&a, &b})
      p->world().templates().add("Weeper", [](World& w) -> GameObject& {
        auto& o = w.create_object("Weeper");
        o.add_component<NetworkView>();
        o.add_component<anim::Animator>();
        o.add_component<weepersyncanimation>();
        return o;
      });
    EXPECT_TRUE(room.gather({&a, &b}, "40002"));
  }
};

}  // namespace

TEST(TurnButtons, DampTowardTheirTargetAndBackToZero) {
  check_turn_button<animturnleft>(-10.0f);
  check_turn_button<carPlayer>(10.0f);
}

// The twins side by side on one animator, as on the touch HUD: the released one does not
// pull the held one's turn back to 0, and neither writes over a value from elsewhere
// (the stream) while at rest.
TEST(TurnButtons, TwinsOnOneAnimatorDoNotFight) {
  Phone phone;
  GameObject& body = phone->create_object("body");
  auto& anim = body.add_component<anim::Animator>();
  GameObject& hud = phone->create_object("hud");
  auto& left = phone->create_object("left", &hud).add_component<animturnleft>();
  auto& right = phone->create_object("right", &hud).add_component<carPlayer>();
  left.charAnim = anim.ref<anim::Animator>();
  right.charAnim = anim.ref<anim::Animator>();
  anim.set_float("turnAngle", 4.0f);
  phone.run(0.5);
  EXPECT_FLOAT_EQ(anim.get_float("turnAngle"), 4.0f) << "untouched buttons leave the value be";

  left.on_pointer_down(PointerEvent{});
  phone.run(1.5);
  EXPECT_NEAR(anim.get_float("turnAngle"), -10.0f, 0.05f) << "the released twin does not hold it at 0";
  left.on_pointer_up(PointerEvent{});
  phone.frames(3);
  right.on_pointer_down(PointerEvent{});
  phone.run(1.5);
  EXPECT_NEAR(anim.get_float("turnAngle"), 10.0f, 0.05f);
  right.on_pointer_up(PointerEvent{});
  phone.run(3.0);
  EXPECT_FLOAT_EQ(anim.get_float("turnAngle"), 0.0f) << "back at rest";
  anim.set_float("turnAngle", -2.0f);
  phone.frame();
  EXPECT_FLOAT_EQ(anim.get_float("turnAngle"), -2.0f);
}

TEST(weepersyncanimation, StreamFillsRealPoseAndAnimatorOfTheCopy) {
  MonsterRoom m;
  GameObject* own = m.room.net(m.a).instantiate("Weeper", Vec3(0), quat_identity());
  int id = own->get_component<NetworkView>()->view_id;
  weepersyncanimation* copy = nullptr;
  // The copy is looked up by view id, which is the same on both phones, and is null until the
  // instantiate message has been delivered.
  ASSERT_TRUE(m.room.run_until([&] {
    auto* v = m.room.net(m.b).view(id);
    copy = v ? v->game_object().get_component<weepersyncanimation>() : nullptr;
    return copy != nullptr;
  }));
  EXPECT_EQ(copy->realPosition, Vec3(0));
  EXPECT_EQ(copy->realRotation, quat_identity());

  own->transform().set_position(Vec3(4, 0, -2));
  own->transform().set_euler_angles(Vec3(0, 135, 0));
  auto* oa = own->get_component<anim::Animator>();
  // The two flags differ and the three floats are distinct, so values read in the wrong order
  // would show up.
  oa->set_bool("Turn Left", true);
  oa->set_bool("Turn Right", false);
  oa->set_float("Speed", 2.5f);
  oa->set_float("AngularSpeed", -0.75f);
  oa->set_float("Direction", 0.3f);
  // Pose and parameters were all set before the next step, so a delivery that carries the new
  // position carries the new parameters too.
  ASSERT_TRUE(m.room.run_until([&] { return copy->realPosition == Vec3(4, 0, -2); }, 1.0));
  EXPECT_LT(quat_angle_deg(copy->realRotation, own->transform().rotation()), 0.1f);
  auto* ca = copy->game_object().get_component<anim::Animator>();
  EXPECT_TRUE(ca->get_bool("Turn Left"));
  EXPECT_FALSE(ca->get_bool("Turn Right"));
  EXPECT_FLOAT_EQ(ca->get_float("Speed"), 2.5f);
  EXPECT_FLOAT_EQ(ca->get_float("AngularSpeed"), -0.75f);
  EXPECT_FLOAT_EQ(ca->get_float("Direction"), 0.3f);
  EXPECT_EQ(copy->transform().position(), Vec3(0)) << "the pose is kept, not applied";
}

TEST(stepsound, StepPlaysOneOfItsClipsAsAOneShot) {
  Phone phone;
  auto& o = phone->create_object("feet");
  // Keeps the source from playing by itself, so the recorder counts only the steps.
  o.add_component<audio::AudioSource>().play_on_awake = false;
  auto& steps = o.add_component<stepsound>();
  steps.clips = {audio::make_clip("s1", 0.2f), audio::make_clip("s2", 0.2f)};
  auto* rec = audio::AudioSystem::of(phone.world()).recorder();
  ASSERT_NE(rec, nullptr);
  // A fixed seed makes the clip choices repeatable, so the check that both clips occur cannot fail
  // at random.
  phone->shared<GameRandom>().engine.seed(7);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(steps.call_method("Step"));
  EXPECT_EQ(rec->play_count("s1") + rec->play_count("s2"), 20);
  EXPECT_GT(rec->play_count("s1"), 0);
  EXPECT_GT(rec->play_count("s2"), 0);
}

TEST(billboard, FrontFacesTheCamera) {
  Phone phone;
  auto& cam = phone->create_object("cam");
  cam.add_component<Camera>();
  cam.transform().set_position(Vec3(0, 2, -5));
  auto& label = phone->create_object("label");
  label.transform().set_position(Vec3(3, 2, 1));
  label.add_component<billboard>();
  phone.frame();
  // The direction runs from camera to label, here (3, 0, 6) normalised. A dot product near 1 means
  // that the label's forward axis points away from the camera.
  Vec3 to_label = glm::normalize(label.transform().position() - cam.transform().position());
  EXPECT_NEAR(glm::dot(label.transform().forward(), to_label), 1.0f, 1e-4f)
      << "turned half round after looking at the camera, so its readable side shows";
}

TEST(AvatarTemplate, WalkingSoundsFootstepsThroughTheWalkClipsEvents) {
  hw::test::SoloAvatar s;
  auto* rec = audio::AudioSystem::of(s.phone.world()).recorder();
  auto steps = [&] {
    int n = 0;
    for (const char* c : {"footstep1", "footstep2", "footstep3", "footstep4"}) n += rec->play_count(c);
    return n;
  };
  s.phone.run(1.0);
  EXPECT_EQ(steps(), 0) << "standing still";
  EXPECT_TRUE(s.avatar.anim->is_in_state("Idle"));
  // At zero, the controller leaves the input set on the next line as it is while the phone runs.
  s.ctl().lerpMultiplier = 0.0f;
  s.ctl().vertical = 1.0f;
  s.phone.run(2.0);
  EXPECT_TRUE(s.avatar.anim->is_in_state("Walk"));
  // A range rather than an exact count leaves room for the change from Idle to Walk and for where
  // in the clip the run ends.
  EXPECT_GE(steps(), 3);
  EXPECT_LE(steps(), 5);
}
