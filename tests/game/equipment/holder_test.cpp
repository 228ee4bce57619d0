// Claims and drops of the held equipment on one phone: the tap rules, the variants'
// reach, what a claim and a drop do to the item, and the open cases (missing items,
// views and ids) that must be ignored with a line naming them.
#include <gtest/gtest.h>

#include "engine/core/pointer_event.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/camera.hpp"
#include "engine/ui/ui_factory.hpp"
#include "equipment_fixture.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"

using namespace hw::engine;
using namespace hw::game;
using hw::test::EquipmentPhone;
namespace names = hw::game::equipment_names;

namespace {

bool logged(hw::test::Phone& p, const std::string& needle) {
  for (const auto& line : p.log().captured())
    if (line.text.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Holder, AClaimPutsTheItemInTheHandAndTheOwnerSeesItsOwnCopy) {
  EquipmentPhone e;
  e.tap_object(*e.device);
  GameObject& hold = e.part(names::kHoldPosition);
  EXPECT_TRUE(e.holder().Equip);
  EXPECT_TRUE(e.device->compare_tag(tags::kDropGrab));
  EXPECT_EQ(e.device->transform().parent(), &hold.transform());
  EXPECT_LT(glm::length(e.device->transform().position() - hold.transform().position()), 1e-4f);
  auto* body = e.device->get_component<Rigidbody>();
  EXPECT_TRUE(body->is_kinematic());
  EXPECT_FALSE(body->use_gravity());
  EXPECT_EQ(body->constraints(), kFreezeAll);
  EXPECT_TRUE(e.device->get_component<BoxCollider>()->is_trigger());
  EXPECT_FLOAT_EQ(e.rig(avatar_parts::kRigCamera).weight, 1.0f);
  EXPECT_FLOAT_EQ(e.rig(avatar_parts::kRigLight).weight, 0.0f);
  // The owner's own presentation: the world device hidden, the in-hand one shown.
  EXPECT_FALSE(e.device->active_self());
  EXPECT_EQ(e.device->layer(), layers::kPlayerChar);
  EXPECT_TRUE(e.part(names::kCameraPos).active_self());
  EXPECT_TRUE(e.part(names::kCameraDeviceHand).compare_tag(tags::kDropGrab));
  EXPECT_EQ(keys::get(e.phone.prefs(), keys::kPickUpCamera), 1);
  EXPECT_TRUE(keys::has(e.phone.prefs(), keys::kPickUp1));
}

TEST(Holder, OnlyTheFirstTouchClaimsAndOnlyInTheFrameItLands) {
  EquipmentPhone e;
  Vec2 on_device = e.screen_of(e.device->transform().position());
  // A finger that lands on empty sky and slides onto the device claims nothing.
  e.phone.touch_down({100, 650});
  e.phone.frame();
  e.phone.touch_move(on_device);
  e.phone.frames(3);
  EXPECT_FALSE(e.holder().Equip);
  // A second finger that lands on the device while the first is held is not the first touch.
  e.phone.touch_down(on_device, 1);
  e.phone.frames(2);
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_TRUE(e.device->compare_tag(tags::kCanGrab));
  e.phone.touch_up(on_device, 1);
  e.phone.touch_up(on_device);
  e.phone.frames(2);
  e.phone.tap(on_device);
  EXPECT_TRUE(e.holder().Equip) << "a fresh tap claims";
}

// The item taken shows in the hand at once, and may show right under the finger that took
// it: that same tap must not put it down again in the frame it was taken.
TEST(Holder, TheTapThatTakesAnItemDoesNotDropItWhereTheHandCopyLandsUnderIt) {
  struct Case {
    bool device;
    std::string_view hand;
  } cases[] = {{true, names::kCameraPos}, {false, names::kCameraPosLight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    // Where the owner's in-hand copy will show, found before the items are placed.
    EquipmentPhone probe(HolderKind::GunManager, Vec3(0), Vec3(0), false);
    Vec3 eye = Camera::main(probe.world())->transform().position();
    Vec3 along = glm::normalize(probe.part(c.hand).transform().position() - eye);
    Vec3 on_line = eye + 2.0f * along, aside(20, 0, 20);
    EquipmentPhone e(HolderKind::GunManager, c.device ? on_line : aside, c.device ? aside : on_line);
    e.tap_object(c.device ? *e.device : *e.light);
    e.phone.frames(2);
    EXPECT_TRUE(e.holder().Equip);
    EXPECT_EQ(keys::get(e.phone.prefs(), c.device ? keys::kPickUpCamera : keys::kPickUpLight), 1);
  }
}

TEST(Holder, AHeldItemBlocksASecondClaim) {
  EquipmentPhone e;
  e.tap_object(*e.device);
  ASSERT_TRUE(e.holder().Equip);
  e.tap_object(*e.light);
  EXPECT_TRUE(e.light->compare_tag(tags::kCanLight));
  EXPECT_EQ(e.light->transform().parent(), nullptr);
  EXPECT_FALSE(keys::has(e.phone.prefs(), keys::kPickUpLight));
}

TEST(Holder, ReachOfEachVariant) {
  // The box's near face is 2.94 from the eye: beyond 2.5, within 3.1.
  struct Case {
    HolderKind kind;
    bool takes_device;
  } cases[] = {{HolderKind::GunManager, true}, {HolderKind::gunmanager1, false}, {HolderKind::gunmanager2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    EquipmentPhone device_far(c.kind, Vec3(0, 1.6f, 3.0f), Vec3(5, 1.6f, 5));
    device_far.tap_object(*device_far.device);
    EXPECT_EQ(device_far.device->compare_tag(tags::kDropGrab), c.takes_device);
    EquipmentPhone light_far(c.kind, Vec3(-5, 1.6f, 5), Vec3(0, 1.6f, 3.0f));
    light_far.tap_object(*light_far.light);
    EXPECT_TRUE(light_far.light->compare_tag(tags::kDropLight)) << "every variant reaches 3.1 for the flashlight";
  }
}

TEST(Holder, TheDroppedItemFallsFromTheHandPose) {
  EquipmentPhone e;
  e.tap_object(*e.device);
  ASSERT_TRUE(e.holder().Equip);
  Vec3 in_hand = e.part(names::kHoldPosition).transform().position();
  // The tap goes to the owner's in-hand copy, the one it sees.
  e.phone.touch_down(e.screen_of(e.part(names::kCameraDeviceHand).transform().position()));
  e.phone.frame();
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_TRUE(e.device->active_self());
  EXPECT_EQ(e.device->transform().parent(), nullptr);
  EXPECT_LT(glm::length(e.device->transform().position() - in_hand), 1e-4f) << "detaching keeps the world pose";
  EXPECT_TRUE(e.device->compare_tag(tags::kCanGrab));
  EXPECT_EQ(e.device->layer(), layers::kPlayerChar2);
  EXPECT_FALSE(e.part(names::kCameraPos).active_self());
  EXPECT_FLOAT_EQ(e.rig(avatar_parts::kRigCamera).weight, 0.0f);
  EXPECT_FALSE(keys::has(e.phone.prefs(), keys::kPickUpCamera));
  EXPECT_FALSE(keys::has(e.phone.prefs(), keys::kPickUp1));
  auto* body = e.device->get_component<Rigidbody>();
  EXPECT_FALSE(body->is_kinematic());
  EXPECT_TRUE(body->use_gravity());
  EXPECT_FALSE(e.device->get_component<BoxCollider>()->is_trigger());
  e.phone.touch_up({0, 0});
  e.phone.run(0.3);
  EXPECT_LT(e.device->transform().position().y, in_hand.y - 0.2f) << "it falls under physics";
}

TEST(Holder, TheDropTapHasNoReachLimitAndLooksAtTheTagAlone) {
  EquipmentPhone e(HolderKind::GunManager, Vec3(0, 1.6f, 60.0f), Vec3(0, 1.6f, 2.0f));
  e.tap_object(*e.light);
  ASSERT_TRUE(e.holder().Equip);
  // Another player's held camera device, far away down the view: tagged held, so a tap
  // on it drops it, whoever holds it.
  e.device->set_tag(std::string(tags::kDropGrab));
  e.tap_object(*e.device);
  EXPECT_TRUE(e.device->compare_tag(tags::kCanGrab));
  EXPECT_FALSE(e.holder().Equip);
}

TEST(Holder, WithNothingHeldTapsOnHeldItemsDoNothing) {
  EquipmentPhone e;
  e.device->set_tag(std::string(tags::kDropGrab));
  e.tap_object(*e.device);
  EXPECT_TRUE(e.device->compare_tag(tags::kDropGrab));
  EXPECT_FALSE(e.holder().Equip);
}

TEST(Holder, AFlashlightClaimAndItsDrop) {
  EquipmentPhone e;
  e.tap_object(*e.light);
  EXPECT_TRUE(e.light->compare_tag(tags::kDropLight));
  EXPECT_EQ(e.light->transform().parent(), &e.part(names::kHoldPositionLight).transform());
  EXPECT_FALSE(e.light->active_self());
  EXPECT_TRUE(e.part(names::kCameraPosLight).active_self());
  EXPECT_FLOAT_EQ(e.rig(avatar_parts::kRigLight).weight, 1.0f);
  EXPECT_EQ(keys::get(e.phone.prefs(), keys::kPickUpLight), 1);
  EXPECT_FALSE(keys::has(e.phone.prefs(), keys::kPickUpCamera));
  e.phone.frames(3);  // the rig eases toward the view
  e.tap_object(e.part(names::kFlashlightHand));
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_TRUE(e.light->active_self());
  EXPECT_TRUE(e.light->compare_tag(tags::kCanLight));
  EXPECT_FALSE(e.part(names::kCameraPosLight).active_self());
  EXPECT_FALSE(keys::has(e.phone.prefs(), keys::kPickUpLight));
}

TEST(Holder, ATapOnAButtonOverAnItemStaysOnTheButton) {
  EquipmentPhone e;
  Vec2 at = e.screen_of(e.device->transform().position());
  GameObject* button = nullptr;
  e.world().build([&] {
    GameObject& canvas = ui::make_canvas(e.world(), "HUD", 20);  // over the touch controls
    button = &ui::make_button(e.world(), canvas, "OverDevice", {Vec2(0, 0), Vec2(200, 200), at}, "Hi");
  });
  e.phone.frame();
  auto* rt = button->get_component<ui::RectTransform>();
  ASSERT_TRUE(rt->rect().contains(at)) << rt->rect().x << "," << rt->rect().y << " " << at.x << "," << at.y;
  e.phone.tap(at);
  EXPECT_EQ(button->get_component<ui::Button>()->clicks(), 1);
  EXPECT_FALSE(e.holder().Equip) << "the tap was the button's";
  EXPECT_TRUE(e.device->compare_tag(tags::kCanGrab));
  // A button that does not take taps now (not interactable) lets the tap through.
  button->get_component<ui::Button>()->interactable = false;
  e.phone.tap(at);
  EXPECT_TRUE(e.holder().Equip);
}

TEST(Holder, ATaggedObjectWithoutANetworkViewIsNotClaimed) {
  EquipmentPhone e(HolderKind::GunManager, Vec3(5, 1.6f, 5), Vec3(-5, 1.6f, 5));
  GameObject* prop = nullptr;
  e.world().build([&] {
    prop = &e.world().create_object("Prop");
    prop->set_tag(std::string(tags::kCanGrab));
    prop->transform().set_position({0, 1.6f, 2});
    prop->add_component<BoxCollider>().size = Vec3(0.3f);
  });
  e.tap_object(*prop);
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_TRUE(prop->compare_tag(tags::kCanGrab));
  EXPECT_TRUE(logged(e.phone, "\"Prop\" is tagged \"CanGrab\" but has no network view"));
}

TEST(Holder, ClaimsForUnknownIdsOrObjectsThatAreNoItemsAreIgnored) {
  EquipmentPhone e;
  e.holder().ClaimWeapon(77);
  EXPECT_TRUE(logged(e.phone, "no object with view id 77 here"));
  GameObject* wall = nullptr;
  e.world().build([&] {
    wall = &e.world().create_object("Wall");
    wall->add_component<NetworkView>().view_id = 3;
  });
  e.holder().ClaimLight(3);
  EXPECT_TRUE(logged(e.phone, "\"Wall\" (view id 3) is no item to hold"));
  EXPECT_EQ(wall->transform().parent(), nullptr);
  // A flashlight claim naming the camera device is no flashlight claim.
  e.holder().ClaimLight(1);
  EXPECT_TRUE(e.device->compare_tag(tags::kCanGrab));
  EXPECT_FLOAT_EQ(e.rig(avatar_parts::kRigLight).weight, 0.0f);
}

TEST(Holder, ItemsMissingOrHiddenAtStartAreLookedUpWhenNeeded) {
  // The avatar starts before the items exist (or while they are hidden in a hand).
  EquipmentPhone e(HolderKind::GunManager, {}, {}, false);
  EXPECT_FALSE(e.holder().cam1);
  EXPECT_FALSE(e.dropper().currentWeapon);
  hw::test::add_items(e.world(), Vec3(0, 1.6f, 2), Vec3(1.5f, 1.6f, 2));
  GameObject* device = e.world().find(names::kCameraDevice);
  hw::test::pin(device);
  device->set_active(false);
  e.phone.frame();
  device->set_active(true);
  e.phone.frame();
  e.tap_object(*device);
  ASSERT_TRUE(e.holder().Equip);
  EXPECT_FALSE(device->active_self()) << "the pick-up found the device it hides";
  e.tap_object(e.part(names::kCameraDeviceHand));
  EXPECT_TRUE(device->active_self());
  EXPECT_EQ(device->transform().parent(), nullptr) << "the drop found it too, though hidden";
  EXPECT_TRUE(device->compare_tag(tags::kCanGrab));
}

TEST(Holder, DeathDropsOnlyWhatIsHeldAndNothingOnACopy) {
  EquipmentPhone e;
  // Nothing held: a death leaves the items alone.
  e.device->set_tag(std::string(tags::kDropGrab));
  e.dropper().DropCamDie();
  e.dropper().DropLightDie();
  EXPECT_TRUE(e.device->compare_tag(tags::kDropGrab));
  e.device->set_tag(std::string(tags::kCanGrab));
  e.tap_object(*e.light);
  ASSERT_TRUE(e.holder().Equip);
  e.dropper().DropCamDie();
  EXPECT_TRUE(e.holder().Equip) << "the flashlight is held, not the device";
  EXPECT_TRUE(e.dropper().call_method("DropLightDie"));
  EXPECT_FALSE(e.holder().Equip);
  EXPECT_TRUE(e.light->compare_tag(tags::kCanLight));
  EXPECT_EQ(e.light->transform().parent(), nullptr);
}

TEST(Holder, VariantKeysAtCreation) {
  struct Case {
    HolderKind kind;
    const char* player_key;
    bool came1;
  } cases[] = {{HolderKind::GunManager, "PLAYER1", false},
               {HolderKind::gunmanager1, "PLAYER2", true},
               {HolderKind::gunmanager2, "PLAYER3", true}};
  for (const Case& c : cases) {
    EquipmentPhone e(c.kind);
    EXPECT_EQ(e.phone.prefs().get_int(c.player_key), 1) << c.player_key;
    EXPECT_EQ(keys::has(e.phone.prefs(), keys::kCame1), c.came1) << c.player_key;
  }
  // The owner's held-item keys of an earlier match are gone when its holder starts.
  hw::test::Phone p(hw::test::PhoneOptions{"again"});
  keys::set(p.prefs(), keys::kPickUpCamera, 1);
  keys::set(p.prefs(), keys::kPickUpLight, 1);
  register_avatar_templates(p.world());
  NetworkSystem::of(p.world()).instantiate(std::string(avatar_names::kAvatarTemplate), Vec3(0), quat_identity());
  p.frames(2);
  EXPECT_FALSE(keys::has(p.prefs(), keys::kPickUpCamera));
  EXPECT_FALSE(keys::has(p.prefs(), keys::kPickUpLight));
}
