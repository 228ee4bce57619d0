// The match's pause menus: what the pause panel hides and shows, the settings page it
// hosts, the equipment it keeps from the drop gesture, and the way out of the match.
#include <gtest/gtest.h>

#include "engine/network/network_system.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/canvas.hpp"
#include "game/core/pref_keys.hpp"
#include "game/core/tags.hpp"
#include "game/equipment/equipment_names.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/local_avatar.hpp"
#include "game/pause/match_hud.hpp"
#include "game/pause/pause_menus.hpp"
#include "game/scenes/register_scenes.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using testing::press;
using testing::scene;
using testing::shown;

// Solo play into the match: the real scenes, the real HUD.
struct SoloMatch {
  test::Phone phone;
  SoloMatch() {
    phone.log().set_capture(true);
    EXPECT_TRUE(testing::start_solo_match(phone));
  }
  paauseMenu& menu() { return *phone->find(pause_hud::kPauseMenu)->get_component<paauseMenu>(); }
  void escape() {
    phone.press_key("escape");
    phone.frames(2);
  }
  bool tap(std::string_view button) {
    bool ok = press(phone, button);
    phone.frame();
    return ok;
  }
};

TEST(PauseMenu, EscapeTwiceOpensAndClosesThePausePanelAndChangesNothingElse) {
  SoloMatch m;
  ASSERT_TRUE(shown(m.phone, "FixedJoystick"));
  EXPECT_FALSE(shown(m.phone, "PausePanel"));
  m.escape();
  EXPECT_TRUE(shown(m.phone, "PausePanel"));
  EXPECT_TRUE(m.menu().isPaused);
  EXPECT_TRUE(shown(m.phone, "FixedJoystick")) << "Escape moves only the panel";
  m.escape();
  EXPECT_FALSE(shown(m.phone, "PausePanel"));
  EXPECT_FALSE(m.menu().isPaused);
  m.escape();
  EXPECT_TRUE(shown(m.phone, "PausePanel")) << "and again";
}

TEST(PauseMenu, ThePauseButtonHidesTheControlsResumeBringsThemBackAndTheSettingsStayClosed) {
  SoloMatch m;
  ASSERT_TRUE(m.tap("PauseButton"));
  EXPECT_TRUE(shown(m.phone, "PausePanel"));
  EXPECT_TRUE(m.menu().isPaused);
  for (const char* hidden : {"FixedJoystick", "OpenSettings", "ChatOpenButton", "SettingsPanel"})
    EXPECT_FALSE(shown(m.phone, hidden)) << hidden;
  EXPECT_TRUE(shown(m.phone, "PauseStats"));
  EXPECT_TRUE(shown(m.phone, pause_hud::kVoiceList));

  // The settings page, and back.
  ASSERT_TRUE(m.tap("PauseSettingsButton"));
  EXPECT_TRUE(shown(m.phone, "SettingsPanel"));
  EXPECT_FALSE(shown(m.phone, "PauseMenuPage"));
  EXPECT_FALSE(shown(m.phone, "PauseStats"));
  ASSERT_TRUE(m.tap("CloseSettings"));
  EXPECT_TRUE(shown(m.phone, "PauseMenuPage"));
  EXPECT_TRUE(shown(m.phone, "PauseStats"));
  EXPECT_FALSE(shown(m.phone, "SettingsPanel"));

  ASSERT_TRUE(m.tap("ResumeButton"));
  EXPECT_FALSE(shown(m.phone, "PausePanel"));
  EXPECT_FALSE(m.menu().isPaused);
  for (const char* back : {"FixedJoystick", "OpenSettings", "ChatOpenButton", "PauseButton"})
    EXPECT_TRUE(shown(m.phone, back)) << back;
  ASSERT_TRUE(m.tap("PauseButton"));
  EXPECT_TRUE(shown(m.phone, "PauseMenuPage"));
  EXPECT_FALSE(shown(m.phone, "SettingsPanel")) << "opened once, the settings do not come back by themselves";
}

TEST(PauseMenu, EscapeOnAPanelThePauseButtonOpenedResumesSoNoControlStaysAway) {
  SoloMatch m;
  ASSERT_TRUE(m.tap("PauseButton"));
  ASSERT_FALSE(shown(m.phone, "FixedJoystick"));
  m.escape();
  EXPECT_FALSE(shown(m.phone, "PausePanel"));
  EXPECT_FALSE(m.menu().isPaused);
  for (const char* back : {"FixedJoystick", "OpenSettings", "ChatOpenButton"})
    EXPECT_TRUE(shown(m.phone, back)) << back;
  // Opened by Escape again, it is Escape's panel: the controls were never put away.
  m.escape();
  EXPECT_TRUE(shown(m.phone, "PausePanel"));
  EXPECT_TRUE(shown(m.phone, "FixedJoystick"));
}

TEST(PauseMenu, TheCornerSettingsButtonOpensTheSettingsPageWhereEscapeStepsBackOnePageAtATime) {
  SoloMatch m;
  ASSERT_TRUE(m.tap("OpenSettings"));
  EXPECT_TRUE(shown(m.phone, "PausePanel"));
  EXPECT_TRUE(shown(m.phone, "SettingsPanel"));
  EXPECT_FALSE(shown(m.phone, "PauseMenuPage"));
  EXPECT_FALSE(shown(m.phone, "FixedJoystick"));
  ASSERT_TRUE(m.tap("High"));
  EXPECT_EQ(keys::get(m.phone.prefs(), keys::kQualityS, -1), 2);
  m.escape();
  EXPECT_TRUE(shown(m.phone, "PauseMenuPage")) << "Escape on the settings page goes back to the menu page";
  EXPECT_FALSE(shown(m.phone, "SettingsPanel"));
  EXPECT_TRUE(shown(m.phone, "PausePanel"));
  m.escape();
  EXPECT_FALSE(shown(m.phone, "PausePanel"));
}

TEST(PauseMenu, TheHelpOverlayFadesInOverTheControlsAndOutAgain) {
  SoloMatch m;
  GameObject* overlay = m.phone->find("HelpOverlay");
  ASSERT_NE(overlay, nullptr);
  auto* group = overlay->get_component<engine::ui::CanvasGroup>();
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->blocks_raycasts) << "a faded overlay takes no taps";
  ASSERT_TRUE(m.tap("HelpButton"));
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(group->blocks_raycasts && group->interactable && group->ignore_parent_groups);
  EXPECT_TRUE(shown(m.phone, "HelpCloseButton"));
  for (const char* hidden : {"HelpButton", "FixedJoystick", "LookPanel", "ChatOpenButton", "OpenSettings"})
    EXPECT_FALSE(shown(m.phone, hidden)) << hidden;
  // Escape closes it as its button does.
  m.escape();
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_TRUE(overlay->active_self()) << "faded, not hidden";
  for (const char* back : {"HelpButton", "FixedJoystick", "LookPanel", "ChatOpenButton", "OpenSettings"})
    EXPECT_TRUE(shown(m.phone, back)) << back;
  EXPECT_FALSE(shown(m.phone, "HelpCloseButton"));
  EXPECT_FALSE(shown(m.phone, "ChatCloseButton"));
  EXPECT_FALSE(shown(m.phone, "PausePanel")) << "that Escape was the overlay's";
}

TEST(PauseMenu, LeavingThroughThePauseMenuLeavesTheRoomAndLoadsTheMenuByName) {
  SoloMatch m;
  auto& client = engine::NetworkSystem::of(m.phone.world()).client();
  ASSERT_TRUE(client.in_room());
  ASSERT_TRUE(m.tap("PauseButton"));
  ASSERT_TRUE(press(m.phone, "PauseLeaveButton"));
  m.phone.frame();
  EXPECT_FALSE(client.in_room());
  EXPECT_FALSE(client.offline_mode());
  EXPECT_TRUE(keys::has(m.phone.prefs(), keys::kExitSplashScreen));
  EXPECT_EQ(scene(m.phone), scene_index::kMenu) << "straight to the menu, not through the return screen";
  for (const auto& l : m.phone.log().captured()) EXPECT_NE(l.level, LogLevel::Error) << l.category << ": " << l.text;
}

// ---- the mechanism on its own: a world with the items as the equipment leaves them ----

struct Held {
  test::Phone phone;
  engine::World& w = phone.world();
  GameObject* device = nullptr;   // the world camera device
  GameObject* in_hand = nullptr;  // the holder's own copy
  GameObject* light = nullptr;    // the held flashlight's in-hand copy
  paauseMenu* menu = nullptr;

  Held() {
    phone.log().set_capture(true);
    w.build([&] {
      device = &w.create_object(std::string(equipment_names::kCameraDevice));
      device->set_tag(std::string(tags::kCanGrab));
      in_hand = &w.create_object(std::string(equipment_names::kCameraDeviceHand));
      in_hand->set_tag(std::string(tags::kDropGrab));
      in_hand->set_active(false);
      light = &w.create_object(std::string(equipment_names::kFlashlightHand));
      light->add_component<engine::BoxCollider>();
      light->set_active(false);
      GameObject& panel = w.create_object("PausePanel");
      panel.set_active(false);
      menu = &w.create_object("PauseMenu").add_component<paauseMenu>();
      menu->pp = panel.ref();
    });
    phone.frames(2);
  }
  // What the holder's claim did to the world: the device claimed, then in hand.
  void hold(bool camera, bool flashlight) {
    if (camera) {
      keys::set(phone.prefs(), keys::kPickUpCamera, 1);
      device->set_tag(std::string(tags::kDropGrab));
      device->set_active(false);
      in_hand->set_active(true);
    }
    if (flashlight) {
      keys::set(phone.prefs(), keys::kPickUpLight, 1);
      light->set_tag(std::string(tags::kDropLight));
      light->set_active(true);
    }
    phone.frames(2);
  }
  bool light_collider() { return light->get_component<engine::BoxCollider>()->enabled(); }
};

TEST(PauseMenu, PausingTakesOnlyTheHeldItemsOutOfTheDropGestureAndResumingGivesThemBack) {
  struct Case {
    bool camera, flashlight;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(std::string("camera ") + (c.camera ? "held" : "free") + ", flashlight " +
                 (c.flashlight ? "held" : "free"));
    Held h;
    h.hold(c.camera, c.flashlight);
    const std::string device_tag = h.device->tag();
    const std::string light_tag = h.light->tag();
    h.menu->PauseOn();
    EXPECT_EQ(h.in_hand->tag(), c.camera ? "Untagged" : tags::kDropGrab);
    EXPECT_EQ(h.device->tag(), c.camera ? "Untagged" : device_tag) << "the device the menu found at start";
    EXPECT_EQ(h.light_collider(), !c.flashlight);
    EXPECT_EQ(h.light->tag(), light_tag);
    h.phone.frames(3);
    h.menu->continue_();
    EXPECT_EQ(h.in_hand->tag(), tags::kDropGrab);
    EXPECT_EQ(h.device->tag(), c.camera ? std::string(tags::kDropGrab) : device_tag);
    EXPECT_TRUE(h.light_collider());
    for (const auto& l : h.phone.log().captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
}

TEST(PauseMenu, AFlashlightLetGoOfWhilePausedGetsItsColliderBackOnResuming) {
  Held h;
  h.hold(false, true);
  h.menu->PauseOn();
  ASSERT_FALSE(h.light_collider());
  // Its holder dies meanwhile: the death's drop clears the key and puts the copy away.
  keys::clear(h.phone.prefs(), keys::kPickUpLight);
  h.light->set_active(false);
  h.phone.frames(3);
  h.menu->continue_();
  EXPECT_TRUE(h.light_collider()) << "else the next holder could not drop it by a tap";
  for (const auto& l : h.phone.log().captured()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST(PauseMenu, ALeaveWithNoRoomToLeaveGoesToTheMenuAtOnce) {
  Held h;
  register_scenes(h.w, testing::test_scene_settings());
  ASSERT_FALSE(engine::NetworkSystem::of(h.w).client().in_room());
  h.menu->DisconnectPlayer();
  h.phone.frame();
  EXPECT_EQ(scene(h.phone), scene_index::kMenu);
  EXPECT_TRUE(keys::has(h.phone.prefs(), keys::kExitSplashScreen));
}

}  // namespace
}  // namespace hw::game
