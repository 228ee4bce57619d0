// The pause menu and the held equipment together: while paused, a tap on the item in the
// hand does not drop it; after resuming, the same tap does.
#include <gtest/gtest.h>

#include "../equipment/equipment_fixture.hpp"
#include "game/core/pref_keys.hpp"
#include "game/pause/pause_menus.hpp"

namespace hw::game {
namespace {

namespace names = equipment_names;

paauseMenu& add_pause_menu(engine::World& w) {
  paauseMenu* menu = nullptr;
  w.build([&] {
    engine::GameObject& panel = w.create_object("PausePanel");
    panel.set_active(false);
    menu = &w.create_object("PauseMenu").add_component<paauseMenu>();
    menu->pp = panel.ref();
  });
  return *menu;
}

TEST(PauseMenu, PausingWhileHoldingAnItemBlocksItsDropUntilResume) {
  struct Case {
    const char* item;
    keys::IntKey key;
    std::string_view in_hand;
  };
  for (const Case c : {Case{"camera device", keys::kPickUpCamera, names::kCameraDeviceHand},
                       Case{"flashlight", keys::kPickUpLight, names::kFlashlightHand}}) {
    SCOPED_TRACE(c.item);
    test::EquipmentPhone e;
    paauseMenu& menu = add_pause_menu(e.world());
    e.phone.frames(2);
    e.tap_object(c.key.name == keys::kPickUpCamera.name ? *e.device : *e.light);
    e.phone.frames(2);
    ASSERT_TRUE(e.holder().Equip);
    ASSERT_EQ(keys::get(e.phone.prefs(), c.key, 0), 1);

    menu.PauseOn();
    e.phone.frames(2);
    e.tap_object(e.part(c.in_hand));
    e.phone.frames(3);
    EXPECT_TRUE(e.holder().Equip) << "paused: the tap on the item in the hand does not drop it";
    EXPECT_EQ(keys::get(e.phone.prefs(), c.key, 0), 1);

    menu.continue_();
    e.phone.frames(2);
    e.tap_object(e.part(c.in_hand));
    e.phone.frames(3);
    EXPECT_FALSE(e.holder().Equip) << "resumed: the same tap drops it";
    EXPECT_FALSE(keys::has(e.phone.prefs(), c.key));
  }
}

}  // namespace
}  // namespace hw::game
