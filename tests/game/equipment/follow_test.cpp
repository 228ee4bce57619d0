// The lights that follow a camera, the key-driven WeaponPick, and the camera device's
// night-vision view.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/render/light.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/selectable.hpp"
#include "equipment_fixture.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/light_follow.hpp"
#include "game/equipment/weapon_pick.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::EquipmentPhone;
using hw::test::Phone;
using hw::test::PhoneOptions;
namespace names = hw::game::equipment_names;

namespace {

Ref<Transform> tref(GameObject& o) { return Ref<Transform>(&o.transform(), o.ref().alive_token()); }

}  // namespace

TEST(LightFollow, EasingSnapsAtOneStaysAtZeroAndSwingsAroundTheOrigin) {
  struct Case {
    float t;
    Vec3 light, cam, expect;
  } cases[] = {
      {1.0f, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}},
      {0.0f, {1, 2, 3}, {4, 5, 6}, {1, 2, 3}},
      // Opposite sides of the origin: halfway is a quarter turn round it, still 5 out.
      {0.5f, {5, 0, 0}, {-5, 0, 0}, {0, 0, -5}},
      // Directions turn, lengths move linearly: from 2 to 4 along one ray is 3.
      {0.5f, {2, 0, 0}, {4, 0, 0}, {3, 0, 0}},
  };
  for (const Case& c : cases) {
    Phone p(PhoneOptions{"ease"});
    GameObject& light = p->create_object("Spot(player2)");
    light.add_component<Light>().type = LightType::Spot;
    light.transform().set_position(c.light);
    GameObject& cam = p->create_object("Cam");
    cam.transform().set_position(c.cam);
    cam.transform().set_euler_angles({0, 90, 0});
    auto& follow = p->create_object("Follow").add_component<lighttransform>();
    follow.camT = tref(cam);
    follow.t = c.t;
    p.frame();
    SCOPED_TRACE(c.t);
    ASSERT_TRUE(follow.lightT);
    Vec3 at = light.transform().position();
    EXPECT_NEAR(glm::length(at), glm::length(c.expect), 1e-3f);
    if (c.light == -c.cam) EXPECT_NEAR(at.x, 0.0f, 1e-3f) << "round the origin, not through it";
    else EXPECT_LT(glm::length(at - c.expect), 1e-3f);
    float turned = quat_angle_deg(light.transform().rotation(), quat_identity());
    EXPECT_NEAR(turned, 90.0f * c.t, 0.05f);
  }
}

TEST(LightFollow, TheOwnersLightCallMovesTheRigAndSwitchesTheBeamOn) {
  EquipmentPhone e;
  GameObject& rig = e.part(names::kFlashlightRig);
  GameObject* head = hw::test::child(*e.avatar, "head");
  auto* follow = e.avatar->get_component<lighttransform1>();
  ASSERT_NE(follow, nullptr);
  GameObject& beam = *hw::test::child(e.part(names::kFlashlightHand), std::string(names::kBeam));
  beam.set_active(false);
  beam.get_component<Light>()->intensity = 1;
  // Turn the view; the rig follows the head a step at a time.
  head->transform().set_rotation(quat_from_euler(0, 60, 0));
  float before = quat_angle_deg(rig.transform().rotation(), head->transform().rotation());
  follow->Light();
  float after = quat_angle_deg(rig.transform().rotation(), head->transform().rotation());
  EXPECT_LT(after, before);
  EXPECT_TRUE(beam.active_self());
  EXPECT_FLOAT_EQ(beam.get_component<Light>()->intensity, 3.0f);
  EXPECT_EQ(beam.get_component<Light>()->shadows, LightShadows::Hard);
  EXPECT_EQ(beam.get_component<Light>()->type, LightType::Spot);
}

namespace {

struct PickScene {
  Phone p{PhoneOptions{"pick"}};
  GameObject* cam = nullptr;
  GameObject* holder = nullptr;
  GameObject* target = nullptr;
  GameObject* dest = nullptr;
  WeaponPick* pick = nullptr;
  explicit PickScene(float face_at) {
    p->build([&] {
      cam = &p->create_object("Main");
      cam->set_tag(std::string(kMainCameraTag));
      cam->add_component<Camera>();
      dest = &p->create_object(std::string(names::kDestination));
      dest->transform().set_position({0, -3, 1});
      // A box whose near face is `face_at` from the camera.
      target = &p->create_object("Prop");
      target->set_tag(std::string(tags::kCanGrab));
      target->transform().set_position({0, 0, face_at + 0.5f});
      target->add_component<BoxCollider>().size = Vec3(1);
      target->add_component<Rigidbody>().set_kinematic(true);
      holder = &p->create_object("WeaponPick");
      holder->add_component<Rigidbody>().set_use_gravity(false);
      pick = &holder->add_component<WeaponPick>();
    });
    p.run(1.1);  // the equip point is found a second after start
  }
};

}  // namespace

TEST(WeaponPick, ReachIsTenUnitsExactly) {
  for (auto [face, seen] : {std::pair{10.0f, true}, std::pair{10.02f, false}}) {
    PickScene s(face);
    SCOPED_TRACE(face);
    EXPECT_EQ(s.pick->canGrab, seen);
    s.p.press_key("e");
    EXPECT_EQ(s.pick->currentWeapon.get() == s.target, seen);
    if (seen) {
      EXPECT_LT(glm::length(s.target->transform().position() - s.dest->transform().position()), 1e-4f);
      EXPECT_TRUE(s.target->get_component<BoxCollider>()->is_trigger());
      s.p.press_key("g");
      EXPECT_FALSE(s.pick->currentWeapon);
      EXPECT_FALSE(s.target->get_component<BoxCollider>()->is_trigger());
      EXPECT_FALSE(s.target->get_component<Rigidbody>()->is_kinematic());
    }
  }
}

TEST(WeaponPick, NothingSeenOrNothingHeldDoesNothing) {
  PickScene s(30.0f);
  Vec3 at = s.holder->transform().position();
  s.pick->PickUp();
  s.pick->Drop();
  EXPECT_FALSE(s.pick->currentWeapon);
  EXPECT_EQ(s.holder->transform().position(), at);
  // The camera device is networked: taken by tapping it, never moved here without a call.
  GameObject& device = make_camera_device(s.p.world(), {0, 0, 3});
  device.get_component<NetworkView>()->view_id = 1;
  s.p.frame();
  EXPECT_TRUE(s.pick->canGrab);
  s.p.press_key("e");
  EXPECT_FALSE(s.pick->currentWeapon);
  EXPECT_LT(glm::length(device.transform().position() - Vec3(0, 0, 3)), 0.1f);
  bool said = false;
  for (const auto& line : s.p.log().captured())
    said = said || line.text.find("is a networked item") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST(NightVision, TheHeldDevicesButtonSwitchesTheViewAndDroppingEndsIt) {
  EquipmentPhone e;
  GameObject* button = e.world().find(names::kNightVisionButton);
  EXPECT_EQ(button, nullptr) << "hidden while nothing is held";
  e.tap_object(*e.device);
  e.phone.frame();
  button = e.world().find(names::kNightVisionButton);
  ASSERT_NE(button, nullptr);
  Camera* cam = Camera::main(e.world());
  EXPECT_FALSE(post_effects_for(e.world(), *cam)) << "the player's post-effects switch is off here";
  Vec2 c = ui::center_of(*button);
  e.phone.tap(c);
  auto fx = post_effects_for(e.world(), *cam);
  ASSERT_TRUE(fx);
  EXPECT_FLOAT_EQ(fx->saturation, 0.0f);
  EXPECT_GT(fx->color_filter.y, 2 * fx->color_filter.x);
  EXPECT_GT(fx->exposure, 2.0f);
  EXPECT_GT(fx->grain, 0.05f);
  EXPECT_NE(e.world().find(names::kRecordMark), nullptr);
  EXPECT_TRUE(e.holder().Equip) << "the button's tap did not drop the device";
  e.phone.tap(c);
  EXPECT_FALSE(post_effects_for(e.world(), *cam));
  e.phone.tap(c);
  ASSERT_TRUE(post_effects_for(e.world(), *cam));
  e.tap_object(e.part(names::kCameraDeviceHand));
  e.phone.frame();
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_FALSE(post_effects_for(e.world(), *cam));
  EXPECT_EQ(e.world().find(names::kRecordMark), nullptr);
  EXPECT_EQ(e.world().find(names::kNightVisionButton), nullptr);
}

TEST(WeaponPick, EAndGTakeAndPutDownTheNetworkedDeviceThroughThePlayersHolder) {
  EquipmentPhone e;
  GameObject* marker = nullptr;
  WeaponPick* pick = nullptr;
  e.world().build([&] {
    marker = &e.world().create_object("WeaponPick");
    marker->add_component<Rigidbody>().set_kinematic(true);
    e.world().create_object(std::string(names::kDestination), marker);
    pick = &marker->add_component<WeaponPick>();
    pick->camera = marker->ref();
  });
  e.phone.run(1.1);
  ASSERT_TRUE(pick->canGrab) << "the device is in the middle of the view";
  e.phone.press_key("e");
  EXPECT_TRUE(e.holder().Equip);
  EXPECT_TRUE(e.device->compare_tag(tags::kDropGrab));
  EXPECT_EQ(e.device->transform().parent(), &e.part(names::kHoldPosition).transform())
      << "claimed into the hand, not moved to the marker";
  EXPECT_EQ(pick->currentWeapon.get(), e.device);
  e.phone.press_key("g");
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_TRUE(e.device->compare_tag(tags::kCanGrab));
  EXPECT_FALSE(pick->currentWeapon);
  // Taken by key and put down by a tap: the key pick-up lets go of it too.
  hw::test::pin(e.device);  // back where it lay (no ground here)
  e.device->transform().set_position({0, 1.6f, 2.0f});
  e.phone.frame();
  e.phone.press_key("e");
  ASSERT_TRUE(e.holder().Equip);
  e.tap_object(e.part(names::kCameraDeviceHand));
  e.phone.frame();
  EXPECT_FALSE(pick->currentWeapon);
}
