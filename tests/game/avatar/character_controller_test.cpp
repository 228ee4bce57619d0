#include <gtest/gtest.h>

#include <cmath>

#include "avatar_fixture.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/camera.hpp"
#include "engine/touch/fixed_joystick.hpp"
#include "game/core/tags.hpp"
#include "support/room.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::AvatarView;
using hw::test::part;
using hw::test::Phone;
using hw::test::RoomFixture;
using hw::test::SoloAvatar;

namespace {

// Finds the object that stands for a network view in one phone's world. While the id is unknown
// there, root is null, so a caller can poll until the copy arrives and must not use the other
// parts before that.
AvatarView copy_in(hw::test::Phone& phone, int view_id) {
  auto* v = NetworkSystem::of(phone.world()).view(view_id);
  return AvatarView(v ? &v->game_object() : nullptr);
}

}  // namespace

TEST(CustomCharacterController, CopyLosesBodyListenerAndCameraAndSkipsItsSteps) {
  RoomFixture room;
  auto& a = room.add_phone("alice");
  auto& b = room.add_phone("bob");
  register_avatar_templates(a.world());
  register_avatar_templates(b.world());
  ASSERT_TRUE(room.gather({&a, &b}, "40001"));

  AvatarView own(room.net(a).instantiate(std::string(avatar_names::kAvatarTemplate), Vec3(0), quat_identity()));
  int id = own.root->get_component<NetworkView>()->view_id;
  ASSERT_TRUE(room.run_until([&] { return copy_in(b, id).root != nullptr; }));
  b.hold_key("w", true);  // a key on the copy's client must not move it
  room.frames(3);
  AvatarView copy = copy_in(b, id);

  EXPECT_EQ(copy.root->get_component<Rigidbody>(), nullptr);
  EXPECT_EQ(copy.root->get_component_in_children<audio::AudioListener>(), nullptr);
  EXPECT_EQ(copy.root->get_component_in_children<Camera>(true), nullptr);
  EXPECT_EQ(part(*copy.root, avatar_parts::kCamera), nullptr);
  EXPECT_EQ(copy.ctl->currentSpeed, 0.0f) << "the copy's frame step does nothing";
  EXPECT_EQ(copy.param(anim_params::kMagnitude), 0.0f);
  EXPECT_EQ(b->find(avatar_names::kFixedJoystick), nullptr) << "no touch controls for another player's avatar";

  for (const char* name : {"Body/player1", "Body/player5", "Body/player8", "playerText"}) {
    EXPECT_EQ(part(*copy.root, name)->layer(), layers::kPlayerChar2) << name;
    EXPECT_EQ(part(*own.root, name)->layer(), layers::kPlayerChar) << name;
  }
  auto* cam = part(*own.root, avatar_parts::kCamera)->get_component<Camera>();
  EXPECT_TRUE(cam->renders_layer(layers::kPlayerChar2));
  EXPECT_FALSE(cam->renders_layer(layers::kPlayerChar));
  EXPECT_NE(own.root->get_component<Rigidbody>(), nullptr);
  EXPECT_GT(own.ctl->currentSpeed, 0.0f);
}

TEST(CustomCharacterController, ReleasedStickDecaysAtLerpMultiplierAndBodyFollowsAtOnce) {
  SoloAvatar s;
  auto& ctl = s.ctl();
  s.phone.frame();
  ASSERT_NE(ctl.fixedJoystick.get(), nullptr) << "the owner's touch controls carry the FixedJoystick";
  // The joystick sits at (160, 160) with radius 110: a finger at the right rim is full right.
  s.phone.touch_down(Vec2(160, 160), 0);
  s.phone.frame();
  s.phone.touch_move(Vec2(270, 160), 0);
  // The stick eases towards its target, so it needs time to come within 0.001 of full right.
  s.phone.run(3.0);
  EXPECT_NEAR(ctl.horizontal, 1.0f, 1e-3f);
  EXPECT_NEAR(ctl.vertical, 0.0f, 1e-6f);

  s.phone.touch_up(Vec2(270, 160), 0);
  s.phone.frame();  // the finger lifts: the stick reads 0 from here on
  // Each frame closes the fraction frame_time * lerpMultiplier of the gap to the target. With the
  // target at 0 the rest is kept: a fraction of 0.1 would take 1 to 0.9, then to 0.81.
  const float keep = 1.0f - s.phone.frame_time() * ctl.lerpMultiplier;
  // Read from the controller after the release frame, so the test needn't know how far that frame
  // moved it.
  float h = ctl.horizontal;
  for (int i = 0; i < 20; ++i) {
    s.phone.frame();
    h *= keep;
    ASSERT_NEAR(ctl.horizontal, h, 1e-5f) << "frame " << i;
  }
  // Velocity is set, not accelerated: the body's speed is the stick's share of currentSpeed.
  EXPECT_NEAR(glm::length(s.planar_velocity()), ctl.currentSpeed * ctl.horizontal, 0.02f * ctl.currentSpeed);
  s.phone.run(4.0);
  EXPECT_LT(glm::length(s.planar_velocity()), 1e-4f);
}

TEST(CustomCharacterController, RunsOnlyWithWAndLeftShiftAndNoOtherMoveKey) {
  struct Case {
    std::vector<std::string> keys;
    bool runs;
  };
  const Case cases[] = {
      {{"w", "left shift"}, true},
      {{"w", "left shift", "d"}, false},
      {{"w", "left shift", "a"}, false},
      {{"w", "left shift", "s"}, false},
      {{"w"}, false},
      {{"left shift"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    SoloAvatar s;
    for (const auto& k : c.keys) s.phone.hold_key(k, true);
    s.phone.run(1.0);
    std::string label;
    for (const auto& k : c.keys) label += k + "+";
    if (c.runs) EXPECT_GT(s.ctl().animationInterpolation, 1.4f) << label;
    else EXPECT_FLOAT_EQ(s.ctl().animationInterpolation, 1.0f) << label;
    EXPECT_GT(s.ctl().currentSpeed, 5.0f) << "both modes approach runningSpeed: " << label;
  }
}

TEST(CustomCharacterController, FullDiagonalMovesAtExactlyCurrentSpeed) {
  SoloAvatar s;
  auto& ctl = s.ctl();
  ctl.lerpMultiplier = 0.0f;  // hold the smoothed stick where the test puts it
  ctl.horizontal = 1.0f;
  ctl.vertical = 1.0f;
  s.phone.run(3.0);
  float speed = ctl.currentSpeed;
  // The stick (1, 1) has a length of about 1.414. Without a clamp the avatar would go about 41%
  // faster on the diagonal.
  EXPECT_NEAR(glm::length(s.planar_velocity()), speed, 1e-3f);
  EXPECT_FLOAT_EQ(s.avatar.param(anim_params::kMagnitude), 1.0f);
  Vec3 dir = glm::normalize(s.planar_velocity());
  EXPECT_NEAR(dir.x, dir.z, 1e-4f) << "half way between the camera's forward and right";
}

TEST(CustomCharacterController, FirstPhysicsStepComesBeforeAnySpeed) {
  SoloAvatar s(0.02f);  // one frame = exactly one physics step, which runs before the frame step
  auto& ctl = s.ctl();
  ctl.lerpMultiplier = 0.0f;
  ctl.horizontal = 1.0f;
  ctl.vertical = 1.0f;
  // Starts at a value the controller would not leave there, so the 0 read after the frame shows
  // that it was written and not just never touched.
  s.avatar.anim->set_float(anim_params::kMagnitude, 0.5f);
  EXPECT_EQ(ctl.currentSpeed, 0.0f);
  s.phone.frame();
  EXPECT_EQ(s.avatar.param(anim_params::kMagnitude), 0.0f);
  EXPECT_EQ(s.planar_velocity(), Vec3(0));
  Vec3 p = s.avatar.root->transform().position();
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  EXPECT_GT(ctl.currentSpeed, 0.0f) << "the frame step after it starts the easing";
}

TEST(CustomCharacterController, CameraStraightDownMovesOnlySideways) {
  struct Case {
    float h, v;
    bool moves;
  };
  // Seen straight down, the camera's forward has no part along the ground, so v adds nothing. The
  // row (-1, 1) must still reach the full -currentSpeed along x; clamping the raw pair first would
  // give only about 0.707 of it.
  const Case cases[] = {{0, 1, false}, {0, -1, false}, {1, 0, true}, {-1, 1, true}};
  for (const auto& c : cases) {
    SoloAvatar s;
    s.phone.frame();  // the aim starts from the camera's pose on its first frame
    auto& pitch = s.avatar.vcam->pov.vertical;
    // The limit is raised along with the value, or the pitch could be held short of straight down.
    // Clearing the axis name keeps input from turning it again.
    pitch.max_value = 90.0f;
    pitch.value = 90.0f;
    pitch.input_axis_name.clear();
    s.ctl().lerpMultiplier = 0.0f;
    s.ctl().horizontal = c.h;
    s.ctl().vertical = c.v;
    s.phone.run(1.0);
    Vec3 v = s.planar_velocity();
    if (c.moves) {
      EXPECT_NEAR(v.x, c.h * s.ctl().currentSpeed, 0.01f * s.ctl().currentSpeed) << c.h << "," << c.v;
      EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    } else {
      EXPECT_LT(glm::length(v), 1e-4f) << c.h << "," << c.v;
    }
  }
}

TEST(CustomCharacterController, BodyFacesCameraYawAndAimSitsInFrontOfTheCamera) {
  SoloAvatar s;
  s.phone.frame();
  s.avatar.vcam->pov.horizontal.input_axis_name.clear();
  s.avatar.vcam->pov.horizontal.value = 90.0f;
  s.phone.hold_key("space", true);
  s.phone.frames(3);
  EXPECT_NEAR(s.avatar.root->transform().euler_angles().y, 90.0f, 1e-3f);
  auto& cam = part(*s.avatar.root, avatar_parts::kCamera)->transform();
  Vec3 aim = part(*s.avatar.root, avatar_parts::kAimTarget)->transform().position();
  // The dot product of two unit vectors is 1 when they point the same way, so the target lies on
  // the camera's line of sight.
  EXPECT_NEAR(glm::dot(glm::normalize(aim - cam.position()), cam.forward()), 1.0f, 1e-3f);
  EXPECT_NEAR(glm::length(aim - cam.position()), 0.7f + 0.05f, 1e-3f) << "0.7 past the near plane";
  // Either answer will do: after three frames the trigger may still be waiting or may already have
  // led to the state.
  EXPECT_TRUE(s.avatar.anim->is_in_state("Jump") || s.avatar.anim->get_trigger(anim_params::kJump));
  s.phone.run(0.3);
  EXPECT_GT(s.avatar.root->get_component<Rigidbody>()->velocity().y, -2.0f) << "the jump clip's event gave the impulse";
}

TEST(CustomCharacterController, MissingTemplateReferencesAreLoggedAndItCarriesOn) {
  Phone phone;
  phone.log().set_capture(true);
  auto& o = phone->create_object("bare");
  o.add_component<NetworkView>();
  auto& ctl = o.add_component<CustomCharacterController>();
  // Starts away from 0 so that the decay towards a released stick can be seen.
  ctl.horizontal = 1.0f;
  phone.run(0.5);
  EXPECT_TRUE(phone.log().contains("CustomCharacterController on 'bare': no anim rig mainCamera AimTarget head"));
  EXPECT_TRUE(phone.log().contains("CustomCharacterController: no FixedJoystick in the scene"));
  EXPECT_GT(ctl.currentSpeed, 0.0f);
  EXPECT_LT(ctl.horizontal, 1.0f) << "a missing joystick reads as a released stick";
}
