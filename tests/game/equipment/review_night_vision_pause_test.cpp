// The night-vision button of the held camera device under the match's menus: a menu that
// puts the controls away hides it for as long as it is open, and closing the menu brings
// it back only while the device is still held.
#include <gtest/gtest.h>

#include "equipment_fixture.hpp"
#include "game/equipment/drop.hpp"
#include "game/pause/pause_menus.hpp"

namespace hw::game {
namespace {

namespace names = equipment_names;

TEST(NightVisionButton, StaysHiddenWhileThePauseMenuIsOpenAndComesBackOnlyWithTheDeviceHeld) {
  for (bool drop_while_paused : {false, true}) {
    SCOPED_TRACE(drop_while_paused ? "dropped while paused" : "held throughout");
    test::EquipmentPhone e;
    paauseMenu* menu = nullptr;
    e.world().build([&] {
      engine::GameObject& panel = e.world().create_object("PausePanel");
      panel.set_active(false);
      menu = &e.world().create_object("PauseMenu").add_component<paauseMenu>();
      menu->pp = panel.ref();
    });
    e.phone.frames(2);
    e.tap_object(*e.device);
    e.phone.frames(2);
    ASSERT_TRUE(e.holder().Equip);
    ASSERT_NE(e.world().find(names::kNightVisionButton), nullptr);

    menu->PauseOn();
    e.phone.frames(3);
    EXPECT_EQ(e.world().find(names::kNightVisionButton), nullptr) << "the open menu hides it";
    if (drop_while_paused) {
      e.avatar->get_component<DropHandler>()->DropCamDie();  // as the holder's death drops it
      e.phone.frames(2);
      ASSERT_FALSE(e.holder().Equip);
    }
    menu->continue_();
    e.phone.frames(3);
    EXPECT_EQ(e.world().find(names::kNightVisionButton) != nullptr, !drop_while_paused);
  }
}

}  // namespace
}  // namespace hw::game
