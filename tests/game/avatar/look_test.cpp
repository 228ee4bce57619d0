#include <gtest/gtest.h>

#include "avatar_fixture.hpp"
#include "engine/core/pointer_event.hpp"
#include "engine/physics/character_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/light.hpp"
#include "engine/rig/camera_brain.hpp"
#include "engine/rig/rig_builder.hpp"
#include "engine/rig/rig_layer.hpp"
#include "engine/rig/target_group.hpp"
#include "engine/rig/two_bone_ik.hpp"
#include "engine/scene/camera.hpp"
#include "engine/touch/touch_field.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/avatar/camera_targets.hpp"
#include "game/avatar/look_controls.hpp"
#include "game/avatar/player_move.hpp"
#include "game/avatar/rotation_object.hpp"
#include "game/core/pref_keys.hpp"
#include "game/equipment/equipment_names.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::Phone;
using hw::test::SoloAvatar;

TEST(CameraControllerPanel, TracksTheLookFingerByIdAndARestingFingerZeroesTheAxes) {
  SoloAvatar s;
  s.phone.frame();
  auto* panel = s.phone->find(avatar_parts::kLookPanel)->get_component<CameraControllerPanel>();
  auto& pov = s.avatar.vcam->pov;
  const float dt = s.phone.frame_time();

  s.phone.touch_down(Vec2(1000, 400), 5);
  s.phone.frame();
  ASSERT_TRUE(panel->pressed);
  EXPECT_EQ(panel->fingerId, 5);

  s.phone.touch_move(Vec2(1030, 390), 5);
  s.phone.touch_down(Vec2(160, 160), 6);  // a thumb lands on the joystick, not on the panel
  s.phone.frame();
  // The input value is the finger's travel since the last frame times the frame time times 20.
  // Going from (1000, 400) to (1030, 390) gives 30 across and -10 up.
  EXPECT_NEAR(pov.horizontal.input_value, 30 * dt * 20, 1e-4f);
  EXPECT_NEAR(pov.vertical.input_value, -10 * dt * 20, 1e-4f);
  EXPECT_EQ(panel->fingerId, 5);

  float yaw = pov.horizontal.value;
  s.phone.touch_move(Vec2(1045, 390), 5);
  // The thumb travels 100 pixels across while the look finger travels 15. Following the newest
  // touch, or adding both up, would give a clearly different value below.
  s.phone.touch_move(Vec2(260, 200), 6);  // the thumb moves a lot
  s.phone.frame();
  EXPECT_NEAR(pov.horizontal.input_value, 15 * dt * 20, 1e-4f) << "only the look finger counts";
  EXPECT_GT(pov.horizontal.value, yaw);

  s.phone.frame();  // the look finger rests
  // The axes have to be written back to 0 when the finger doesn't move. Otherwise the last value
  // would stay and the camera would keep turning under a still finger.
  EXPECT_EQ(pov.horizontal.input_value, 0.0f);
  EXPECT_EQ(pov.vertical.input_value, 0.0f);
  yaw = pov.horizontal.value;
  s.phone.frames(3);
  EXPECT_EQ(pov.horizontal.value, yaw) << "a resting finger stops the turn";

  // The same finger moves again without a new press, so resting must not end the tracking. It also
  // makes the axis non-zero, which gives the zero after the release its meaning.
  s.phone.touch_move(Vec2(1100, 420), 5);
  s.phone.frame();
  EXPECT_NE(pov.horizontal.input_value, 0.0f);
  s.phone.touch_up(Vec2(1100, 420), 5);
  s.phone.frame();
  EXPECT_FALSE(panel->pressed);
  EXPECT_EQ(pov.horizontal.input_value, 0.0f);
  EXPECT_EQ(pov.vertical.input_value, 0.0f);
}

TEST(CameraControllerPanel, StoredSensOverridesSensitivityInTouchMode) {
  struct Case {
    bool mobile;
    bool stored;
    float expected_speed;
    const char* expected_axis;
  };
  // In touch mode the stored value 12.5 wins over the panel's sensitivity of 4, which counts only
  // when nothing is stored. On desktop neither is used and both speeds stay at 300.
  const Case cases[] = {
      {true, true, 12.5f, ""},
      {true, false, 4.0f, ""},
      {false, true, 300.0f, "Mouse X"},  // desktop: the axes read the mouse, speeds stay
  };
  for (const auto& c : cases) {
    Phone phone;
    // Stored before the panel's first frame, as with a setting saved in an earlier session.
    if (c.stored) keys::set(phone.prefs(), keys::kSens, 12.5f);
    auto& vc = phone->create_object("vcam").add_component<VirtualCamera>();
    // A leftover name makes the panel's work visible: touch mode has to empty it, so that the
    // camera reads no named axis, and desktop mode has to replace it.
    vc.pov.horizontal.input_axis_name = "Stale";
    auto& panel = phone->create_object("panel").add_component<CameraControllerPanel>();
    panel.isMobile = c.mobile;
    panel.sensitivity = 4.0f;
    panel.CVC = vc.ref<VirtualCamera>();
    phone.frame();
    EXPECT_EQ(vc.pov.horizontal.max_speed, c.expected_speed);
    EXPECT_EQ(vc.pov.vertical.max_speed, c.expected_speed);
    EXPECT_EQ(vc.pov.horizontal.input_axis_name, c.expected_axis);
    EXPECT_EQ(vc.pov.vertical.input_axis_name, c.mobile ? "" : "Mouse Y");
  }
}

TEST(LookFeeders, TouchpadAccumulatesSpeedsAndFeedersSetAxes) {
  Phone phone;
  World& w = phone.world();
  touch::TouchField* field = nullptr;
  VirtualCamera* vc = nullptr;
  touchpadss228* pad = nullptr;
  TurnController* turner = nullptr;
  w.build([&] {
    GameObject& canvas = ui::make_canvas(w, "HUD");
    // The field spans 1280 by 720, so the touch at (600, 300) lands on it.
    field = &ui::make_image(w, canvas, "Field", {Vec2(0.5f, 0.5f), Vec2(1280, 720), Vec2(0, 0)})
                 .add_component<touch::TouchField>();
    vc = &w.create_object("vcam").add_component<VirtualCamera>();
    pad = &w.create_object("pad").add_component<touchpadss228>();
    pad->CVC = vc->ref<VirtualCamera>();
    pad->touchField = field->ref<touch::TouchField>();
    w.create_object("fps").add_component<FPSControllerCustom>().TouchField = field->ref<touch::TouchField>();
    auto& t = w.create_object("turner");
    t.add_component<anim::Animator>();
    turner = &t.add_component<TurnController>();
  });
  phone.frame();
  const float dt = phone.frame_time();
  // The touchpad adds to the speeds instead of setting them, so the checks compare with what they
  // were before the touch.
  const float h0 = vc->pov.horizontal.max_speed, v0 = vc->pov.vertical.max_speed;
  phone.touch_down(Vec2(600, 300), 2);
  phone.frame();
  phone.touch_move(Vec2(610, 304), 2);
  phone.frame();
  // The finger goes from (600, 300) to (610, 304), which is 10 across and 4 up. The horizontal
  // gain carries an extra factor of 200.
  EXPECT_NEAR(vc->pov.horizontal.max_speed, h0 + 10 * 200 * pad->SenstivityX * dt, 1e-3f);
  EXPECT_NEAR(vc->pov.vertical.max_speed, v0 + 4 * pad->SenstivityY * dt, 1e-4f) << "no factor 200 vertically";
  // These axes carry the finger's travel as it is, in pixels and without the frame time.
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 10.0f);
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse Y"), 4.0f);
  // One smoothing step from 0 towards 10: at a frame time of 0.02 the fraction is 0.2 and the
  // result 2. This value also needs the axis to be set before the turner reads it in the same
  // frame.
  const float slow = 10.0f * clamp01(dt * 10.0f);
  EXPECT_NEAR(turner->slowMouseX, slow, 1e-5f);
  EXPECT_NEAR(turner->_animator->get_float("MouseX"), slow, 1e-5f);

  const float h1 = vc->pov.horizontal.max_speed;
  phone.frames(3);  // the finger rests: speeds keep what they gained, axes fall to 0
  EXPECT_EQ(vc->pov.horizontal.max_speed, h1);
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 0.0f);
  // With the axis back at 0 the smoothed value sinks towards it over the frames.
  EXPECT_LT(turner->slowMouseX, slow);
}

TEST(cameratarget, FractionOneSnapsAndZeroNeverMoves) {
  struct Case {
    float t;
    bool snaps;
  };
  for (const Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
    Phone phone;
    auto& light = phone->create_object("light");
    auto& cam = phone->create_object("cam");
    light.transform().set_position(Vec3(1, 0, 0));
    auto& ct = phone->create_object("follower").add_component<cameratarget>();
    // lightT is the object that moves and camT the one it follows; t is the share of the gap
    // closed in a frame.
    ct.lightT = light.ref();
    ct.camT = cam.ref();
    ct.t = c.t;
    for (int i = 0; i < 3; ++i) {
      // The goal moves before every frame, so with t at 1 the follower has to catch up within that
      // same frame. With t at 0 it stays at its start, (1, 0, 0) without rotation.
      cam.transform().set_position(Vec3(0, 2.0f + i, 3));
      cam.transform().set_euler_angles(Vec3(10.0f * i, 30, 0));
      phone.frame();
      Vec3 want = c.snaps ? cam.transform().position() : Vec3(1, 0, 0);
      Quat want_rot = c.snaps ? cam.transform().rotation() : quat_identity();
      EXPECT_LT(glm::length(light.transform().position() - want), 1e-4f) << "t " << c.t << " frame " << i;
      EXPECT_LT(quat_angle_deg(light.transform().rotation(), want_rot), 0.05f);
    }
  }
}

TEST(CameraWiring, TargetsAndHandFoundByTagAndNameOrLogged) {
  Phone phone;
  World& w = phone.world();
  phone.log().set_capture(true);
  VirtualCamera* vc = nullptr;
  CameraTargetGroup* group = nullptr;
  TwoBoneIKConstraint* ik = nullptr;
  RigBuilder* builder = nullptr;
  GameObject* target = nullptr;
  GameObject* hand = nullptr;
  w.build([&] {
    target = &w.create_object("look");
    target->set_tag(std::string(avatar_names::kCameraTargetTag));
    auto& g = w.create_object("group");
    g.set_tag(std::string(avatar_names::kGroupCameraTargetTag));
    group = &g.add_component<CameraTargetGroup>();
    hand = &w.create_object(std::string(avatar_names::kRightHand));
    auto& v = w.create_object("vcam");
    vc = &v.add_component<VirtualCamera>();
    v.add_component<findcvc>();
    w.create_object("ftc").add_component<FindTargetCamera>();

    auto& body = w.create_object("body");
    // A chain of three joints, each one unit below its parent, gives the two-bone constraint an
    // arm to work on.
    auto& a = w.create_object("a", &body);
    auto& b = w.create_object("b", &a);
    b.transform().set_local_position(Vec3(0, -1, 0));
    auto& c = w.create_object("c", &b);
    c.transform().set_local_position(Vec3(0, -1, 0));
    auto& rig = w.create_object("rig", &body).add_component<Rig>();
    ik = &w.create_object("ik", &rig.game_object()).add_component<TwoBoneIKConstraint>();
    ik->data.root = a.ref();
    ik->data.mid = b.ref();
    ik->data.tip = c.ref();
    // The constraint starts out aimed at another object, so the check on the hand below fails if
    // the target isn't swapped or the rig isn't rebuilt.
    ik->data.target = target->ref();
    builder = &body.add_component<RigBuilder>();
    builder->layers.push_back({rig.ref<Rig>(), true});
    auto& rs = body.add_component<rigsearch>();
    rs.leftHandIk = ik->ref<TwoBoneIKConstraint>();
    rs.rigBuilder = builder->ref<RigBuilder>();
  });
  phone.frame();
  EXPECT_EQ(vc->follow.get(), target);
  ASSERT_EQ(group->targets.size(), 1u);
  EXPECT_EQ(group->targets[0].object.get(), target);
  EXPECT_EQ(group->targets[0].weight, 1.0f);
  EXPECT_EQ(group->targets[0].radius, 0.0f);
  EXPECT_EQ(ik->bound_target(), hand) << "rebuilt, so the hand target is the live one";

  // The tagged target goes away: the lookup says so once and carries on.
  target->set_active(false);
  // Three frames pass without the tagged object, so a count of 1 shows that the message isn't
  // repeated on each of them.
  phone.frames(3);
  EXPECT_EQ(phone.log().count("findcvc: no object tagged \"CameraTarget\""), 1);
}

TEST(rotationObject, DragMustStartOnTargetLayerButMayLeaveIt) {
  Phone phone;
  World& w = phone.world();
  rotationObject* rot = nullptr;
  w.build([&] {
    auto& cam = w.create_object("Main Camera");
    cam.set_tag(std::string(kMainCameraTag));
    cam.add_component<Camera>();
    auto& box = w.create_object("box");
    box.set_layer(9);
    box.transform().set_position(Vec3(0, 0, 5));
    box.add_component<BoxCollider>();
    rot = &box.add_component<rotationObject>();
    rot->targetLayer = layer_bit(9);
    rot->xRotation = true;
  });
  phone.frame();
  auto drag = [&](Vec2 from, Vec2 to) {
    phone.input().feed_mouse_position(from);
    phone.input().feed_mouse_button(0, true);
    phone.frame();
    phone.input().feed_mouse_position(to);
    phone.frame();
    phone.input().feed_mouse_button(0, false);
    phone.frame();
  };
  drag(Vec2(100, 100), Vec2(120, 100));  // starts off the box
  EXPECT_LT(quat_angle_deg(rot->transform().rotation(), quat_identity()), 1e-3f);
  drag(Vec2(640, 360), Vec2(650, 80));  // starts on it, ends far off it
  EXPECT_NEAR(rot->transform().euler_angles().y, 360.0f - 10 * rot->rotationRate, 1e-2f);
  EXPECT_FALSE(rot->m_rotating);
}

TEST(PlayerMove, DiagonalIsNotClampedAndPickupAttaches) {
  Phone phone;
  World& w = phone.world();
  auto& walker = w.create_object("walker");
  walker.add_component<CharacterController>();
  auto& move = walker.add_component<PlayerMove>();
  phone.input().set_virtual_axis("Horizontal", 1.0f);
  phone.input().set_virtual_axis("Vertical", 1.0f);
  phone.run(1.0);
  Vec3 p = walker.transform().position();
  // Each axis moves the walker at full speed, so after one second the diagonal has covered about
  // 1.414 times movementSpeed. CustomCharacterController clamps this case; PlayerMove does not.
  EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), std::sqrt(2.0f) * move.movementSpeed, 0.1f);

  auto& dest = w.create_object(std::string(avatar_names::kDestination));
  auto& point = w.create_object("hold");
  // The hold point is kept apart from the destination object because they serve different ends:
  // the item takes its position from theDest but its parent from the object found by name.
  point.transform().set_position(Vec3(3, 1, 2));
  auto& item = w.create_object("item");
  auto& body = item.add_component<Rigidbody>();
  auto& pick = item.add_component<pickup>();
  pick.theDest = point.ref();
  pick.on_pointer_down(PointerEvent{});
  // With gravity still on, the held item would fall away from the hold point.
  EXPECT_FALSE(body.use_gravity());
  EXPECT_EQ(item.transform().position(), Vec3(3, 1, 2));
  EXPECT_EQ(item.transform().parent(), &dest.transform());
}

// The touch pad's speed-up lives as long as the drag: it grows with the drag's size either
// way, within a bound of the speeds the drag started from, and goes back to them when the
// finger lifts; the feeder hands the axes back to
// the devices when let go and when it goes.
TEST(LookFeeders, TouchpadGainIsBoundedEitherWayAndEndsWithTheDragFeederReleasesTheAxes) {
  Phone phone;
  World& w = phone.world();
  touch::TouchField* field = nullptr;
  VirtualCamera* vc = nullptr;
  GameObject* feeder = nullptr;
  w.build([&] {
    GameObject& canvas = ui::make_canvas(w, "HUD");
    field = &ui::make_image(w, canvas, "Field", {Vec2(0.5f, 0.5f), Vec2(1280, 720), Vec2(0, 0)})
                 .add_component<touch::TouchField>();
    vc = &w.create_object("vcam").add_component<VirtualCamera>();
    auto& pad = w.create_object("pad").add_component<touchpadss228>();
    pad.CVC = vc->ref<VirtualCamera>();
    pad.touchField = field->ref<touch::TouchField>();
    feeder = &w.create_object("fps");
    feeder->add_component<FPSControllerCustom>().TouchField = field->ref<touch::TouchField>();
  });
  vc->pov.horizontal.max_speed = 5.0f;
  vc->pov.vertical.max_speed = 5.0f;
  phone.frame();
  phone.input().feed_axis("Mouse X", 0.25f);  // the mouse's own value
  phone.touch_down(Vec2(100, 300), 1);
  phone.frame();
  for (int i = 1; i <= 30; ++i) {  // a long, fast swipe to the right
    phone.touch_move(Vec2(100 + 35.0f * i, 300), 1);
    phone.frame();
  }
  EXPECT_FLOAT_EQ(vc->pov.horizontal.max_speed, 5.0f * touchpadss228::kMaxGain) << "no faster than the bound";
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 35.0f) << "the drag, not the mouse, while held";
  phone.touch_up(Vec2(1150, 300), 1);
  phone.frame();
  EXPECT_FLOAT_EQ(vc->pov.horizontal.max_speed, 5.0f) << "the drag's speed-up ends with it";
  phone.touch_down(Vec2(1150, 300), 1);
  phone.frame();
  phone.touch_move(Vec2(1149, 297), 1);  // a short drag to the left and down
  phone.frame();
  const float dt = phone.frame_time();
  EXPECT_NEAR(vc->pov.horizontal.max_speed, 5.0f + 1 * 200 * 2.0f * dt, 1e-3f) << "left speeds up as right does";
  EXPECT_NEAR(vc->pov.vertical.max_speed, 5.0f + 3 * 2.0f * dt, 1e-4f);
  phone.touch_up(Vec2(100, 300), 1);
  phone.frame();
  EXPECT_FLOAT_EQ(vc->pov.horizontal.max_speed, 5.0f) << "the drag's speed-up ends with it";
  EXPECT_FLOAT_EQ(vc->pov.vertical.max_speed, 5.0f);
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 0.25f) << "the mouse shows through again";

  phone.touch_down(Vec2(100, 300), 1);
  phone.frame();
  phone.touch_move(Vec2(140, 300), 1);
  phone.frame();
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 40.0f);
  w.destroy(*feeder);  // the HUD goes (the match ends) mid-drag
  phone.frame();
  EXPECT_FLOAT_EQ(phone.input().axis("Mouse X"), 0.25f) << "no stale axis for the next scene";
}

// The owner's avatar in a scene with the fill light and the target group: the camera
// follows the tagged eye point, the group holds it, the fill light eases after the
// view, and the left arm's constraint reaches for the grip named "rightHand".
TEST(AvatarTemplate, CameraWiringFindsTheOwnersMarksAndTheScenesLightAndGroup) {
  Phone phone;
  World& w = phone.world();
  register_avatar_templates(w);
  GameObject& spot = w.create_object(std::string(equipment_names::kSpotPlayer2));
  spot.add_component<Light>().type = LightType::Spot;
  spot.transform().set_position(Vec3(20, 5, -30));
  GameObject& group_obj = w.create_object("Group");
  group_obj.set_tag(std::string(avatar_names::kGroupCameraTargetTag));
  auto& group = group_obj.add_component<CameraTargetGroup>();
  GameObject* root =
      NetworkSystem::of(w).instantiate(std::string(avatar_names::kAvatarTemplate), Vec3(1, 0, 2), quat_identity());
  ASSERT_NE(root, nullptr);
  root->get_component<Rigidbody>()->set_kinematic(true);
  phone.frames(2);
  GameObject* eye = hw::test::part(*root, avatar_parts::kCameraTarget);
  GameObject* cam = hw::test::part(*root, avatar_parts::kCamera);
  ASSERT_TRUE(eye && cam);
  EXPECT_EQ(w.find_with_tag(avatar_names::kCameraTargetTag), eye);
  EXPECT_EQ(cam->get_component<VirtualCamera>()->follow.get(), eye);
  ASSERT_EQ(group.targets.size(), 1u);
  EXPECT_EQ(group.targets[0].object.get(), eye);
  EXPECT_LT(glm::length(eye->transform().position() - Vec3(1, 1.6f, 2)), 1e-3f);
  const float before = glm::length(spot.transform().position() - cam->transform().position());
  phone.frame();
  const float after = glm::length(spot.transform().position() - cam->transform().position());
  EXPECT_LT(after, before * (1.0f - 0.5f * avatar_parts::kFillLightEasing)) << "the fill light eases after the view";
  phone.frames(120);
  EXPECT_LT(glm::length(spot.transform().position() - cam->transform().position()), 0.01f);
  GameObject* rig = hw::test::part(*root, avatar_parts::kRigLeftHand);
  ASSERT_NE(rig, nullptr);
  auto* ik = rig->get_component_in_children<TwoBoneIKConstraint>();
  ASSERT_NE(ik, nullptr);
  GameObject* grip = w.find(avatar_names::kRightHand);
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->transform().is_child_of(hw::test::part(*root, "Body")->transform()));
  EXPECT_EQ(ik->bound_target(), grip) << "rebuilt with the new target";
}
