#include <gtest/gtest.h>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_system.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/load_scene.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/menu_loader.hpp"
#include "game/lobby/multiplayer_menu.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/scenes/scene_builders.hpp"
#include "game/settings/misc_settings.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::World;
using testing::GamePhones;
using testing::press;
using testing::scene;
using testing::shown;

// Sits on the same object as loadme and records its bar text and fill at each late_update. The
// values are copied because the text and image go away with the scene. seen must point to a vector
// before the first late_update, and that vector must outlive the scene.
struct ScreenProbe : engine::Component {
  std::vector<std::pair<std::string, float>>* seen = nullptr;
  void late_update() override {
    auto* lm = game_object().get_component<loadme>();
    seen->emplace_back(lm->BarTxt->text(), lm->LoadBar->fill_amount);
  }
};

// Two frames follow the load so that a test can press menu buttons as soon as the constructor
// returns.
struct MenuPhone {
  test::Phone phone;
  MenuPhone() {
    register_scenes(phone.world(), testing::test_scene_settings());
    phone->scenes().load(scene_index::kMenu);
    phone.frames(2);
  }
};

TEST(SceneFlow, StartButtonFadesTheMenuPlaysItsSoundAndLoadsTheLobbyOneSecondLater) {
  MenuPhone m;
  World& w = m.phone.world();
  auto* rec = engine::audio::AudioSystem::of(w).recorder();
  ASSERT_NE(rec, nullptr);
  // Taken before the press, so the one-second limits below count from the press itself and not
  // from a later frame.
  double pressed_at = w.time().time();
  ASSERT_TRUE(press(m.phone, "StartButton"));

  auto* loader = w.find_object_of_type<MenuLoader>();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->anim->current_state(), "zatuhanie");
  EXPECT_EQ(loader->animtwo->current_state(), "alphaa");
  EXPECT_FALSE(loader->audio1->is_playing()) << "the menu music stops";
  m.phone.frame();
  bool din = false;
  // The clip pointer is tested before its name is read, so a voice without a clip is passed over.
  // A voice that plays the same clip but is not a one-shot does not count.
  for (const auto& p : rec->played()) din = din || (p.voice.clip && p.voice.clip->name == "din" && p.voice.one_shot);
  EXPECT_TRUE(din);

  while (scene(m.phone) == scene_index::kMenu && w.time().time() < pressed_at + 2) m.phone.frame();
  ASSERT_EQ(scene(m.phone), scene_index::kLobby);
  // The switch happens at the end of the first frame whose time reaches the second.
  double at = w.time().time();
  // The 1e-6 allows for rounding in the summed frame times. With frames of 0.02 s, for example,
  // the switch must be seen from 1.00 s up to, but not including, 1.02 s after the press.
  EXPECT_GE(at, pressed_at + 1.0 - 1e-6);
  EXPECT_LT(at, pressed_at + 1.0 + m.phone.frame_time());
}

TEST(SceneFlow, ExitButtonsQuit) {
  MenuPhone m;
  ASSERT_TRUE(press(m.phone, "ExitButton"));
  EXPECT_TRUE(m.phone->app().quit_requested());

  // A second phone without any scenes, so its quit request can only come from the direct ExitGame1
  // call and not from the button pressed above.
  test::Phone p;
  auto& e = p->create_object("exit").add_component<ExitGame>();
  e.ExitGame1();
  EXPECT_TRUE(p->app().quit_requested());
  EXPECT_TRUE(p.log().contains("exit"));
}

// The menu's lock is FPSUnlock, so the rate holds as the scene is built, before its first
// frame; the menu carries no second lock.
TEST(SceneFlow, TheFirstSceneFixesTheFrameRateAsItIsBuilt) {
  test::Phone p;
  p->app().graphics.vsync_count = 1;
  register_scenes(p.world(), testing::test_scene_settings());
  p->scenes().load(scene_index::kMenu);
  p.frame();  // the load switches, and builds the menu, at the end of this frame
  EXPECT_EQ(p->app().graphics.vsync_count, 0);
  EXPECT_EQ(p->app().graphics.target_frame_rate, 60);
  EXPECT_EQ(p->find_objects_of_type<FPSUnlock>().size(), 1u);
  EXPECT_TRUE(p->find_objects_of_type<fpslock>().empty());
}

TEST(SceneFlow, LoadmePercentageReadsHundredAtNinetyPercentProgress) {
  struct Case {
    float progress;
    const char* text;
  };
  // The text is progress / 0.9 as a whole percentage: 0.3 / 0.9 gives 33% and 0.45 / 0.9 gives
  // 50%. 0.4455 / 0.9 is 0.495, and the expected 50% shows that 49.5 is rounded; cutting off the
  // fraction would give 49%.
  const Case cases[] = {{0.0f, "0%"}, {0.3f, "33%"}, {0.45f, "50%"}, {0.4455f, "50%"}, {0.9f, "100%"}};
  for (const Case& c : cases) EXPECT_EQ(loadme::percent_text(c.progress), c.text) << c.progress;

  // On a screen: the frame before the switch shows 100% and a full bar. A probe reads
  // the screen after the routines of each frame, before the switch can remove it.
  test::Phone p;
  std::vector<std::pair<std::string, float>> shown_values;
  // The test itself asks only for scene 9. loadme has to bring on this scene, and the loop below
  // gives it at most 100 frames to do so.
  p->scenes().add(scene_index::kMatch, "Match", [](World& w) { w.create_object("match"); });
  p->scenes().add(9, "Loading", [&](World& w) {
    GameObject& o = w.create_object("loadme");
    auto& lm = o.add_component<loadme>();
    lm.BarTxt = o.add_component<engine::ui::Text>().ref<engine::ui::Text>();
    lm.LoadBar = o.add_component<engine::ui::Image>().ref<engine::ui::Image>();
    // seen is set while the scene is being built, before late_update follows the pointer.
    o.add_component<ScreenProbe>().seen = &shown_values;
  });
  p->scenes().load(9);
  for (int i = 0; i < 100 && scene(p) != scene_index::kMatch; ++i) p.frame();
  ASSERT_EQ(scene(p), scene_index::kMatch);
  ASSERT_FALSE(shown_values.empty());
  EXPECT_EQ(shown_values.back().first, "100%");
  EXPECT_FLOAT_EQ(shown_values.back().second, 1.0f);
  EXPECT_EQ(shown_values.front().first, "") << "nothing is shown during the first 0.1 s";
}

// Alone, the loading screen loads the match itself and says how far it is.
TEST(SceneFlow, SoloLoadsTheMatchWithTheEnginesOwnLoadAndShowsItsPercentage) {
  MenuPhone m;
  test::Phone& p = m.phone;
  ASSERT_TRUE(press(p, "SoloButton"));
  for (int i = 0; i < 120 && scene(p) != scene_index::kMatchLoading; ++i) p.frame();
  ASSERT_EQ(scene(p), scene_index::kMatchLoading);
  EXPECT_NE(p->find("loadme"), nullptr);
  EXPECT_EQ(p->find("LoadScene"), nullptr) << "one load, not two";
  std::vector<std::string> shown_texts;
  for (int i = 0; i < 120 && scene(p) == scene_index::kMatchLoading; ++i) {
    if (GameObject* t = p->find("LoadPercent")) shown_texts.push_back(t->get_component<engine::ui::Text>()->text());
    p.frame();
  }
  ASSERT_EQ(scene(p), scene_index::kMatch);
  // Read between frames: the last one, which reads 100%, switches the scene at its end.
  std::vector<int> percents;
  for (const std::string& t : shown_texts)
    if (!t.empty()) {
      ASSERT_EQ(t.back(), '%') << t;
      percents.push_back(std::stoi(t));
    }
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GT(percents.back(), 0);
}

TEST(SceneFlow, LeavingAMatchGoesThroughTheReturnScreenAndTheMenuDisconnects) {
  GamePhones g;
  test::Phone& p = g.browsing("ann");
  ASSERT_TRUE(press(p, "CreateRoomButton"));
  ASSERT_TRUE(g.run_until([&] { return shown(p, "room"); }));
  ASSERT_TRUE(press(p, "StartGameButton"));
  std::vector<float> fills;
  bool room_load = false, own_load = false;
  ASSERT_TRUE(g.run_until([&] {
    if (GameObject* bar = p->find("LoadBar")) fills.push_back(bar->get_component<engine::ui::Image>()->fill_amount);
    room_load = room_load || p->find("LoadScene");
    own_load = own_load || p->find("loadme");
    return scene(p) == scene_index::kMatch;
  }));
  EXPECT_FALSE(fills.empty()) << "the match loading screen showed its bar";
  EXPECT_TRUE(room_load) << "in a room the room's level load moves everybody";
  EXPECT_FALSE(own_load);
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
  g.room.frames(3);
  ASSERT_NE(RoomManager::Instance(p.world()), nullptr);

  // The end screens' menu button: MultiplayerMenu, without leaving the room first.
  GameObject* back = p->find("MultiplayerMenu");
  ASSERT_NE(back, nullptr);
  back->get_component<MultiplayerMenu>()->DisconnectPlayer();
  EXPECT_TRUE(keys::has(p.prefs(), keys::kExitSplashScreen));
  g.room.frame();
  EXPECT_EQ(RoomManager::Instance(p.world()), nullptr);
  EXPECT_EQ(scene(p), scene_index::kReturnLoading);
  g.room.frames(2);
  EXPECT_FALSE(testing::client(p).in_room()) << "the return screen leaves the room before its load";
  ASSERT_TRUE(g.run_until([&] { return scene(p) == scene_index::kMenu; }));
  g.room.frames(2);
  EXPECT_EQ(testing::client(p).state(), net::ClientState::Disconnected) << "the main menu's launcher2 disconnects";
  EXPECT_NE(RoomManager::Instance(p.world()), nullptr) << "a fresh room singleton for the next match";
}

TEST(SceneFlow, TheLobbyListLeadsBackToTheMainMenu) {
  GamePhones g;
  test::Phone& p = g.browsing("ann");
  ASSERT_TRUE(press(p, "BackToMenuButton"));
  ASSERT_TRUE(g.run_until([&] { return scene(p) == scene_index::kMenu; }));
  g.room.frames(2);
  EXPECT_EQ(testing::client(p).state(), net::ClientState::Disconnected);
  EXPECT_TRUE(shown(p, "StartButton"));
}

TEST(SceneFlow, AMissingLevelFileIsLoggedAndTheSceneStillBuilds) {
  test::Phone p;
  auto settings = testing::test_scene_settings();
  settings.assets_dir = "/nonexistent/assets";
  register_scenes(p.world(), settings);
  p->scenes().load(scene_index::kLobby);
  p.frames(2);
  EXPECT_TRUE(p.log().contains("Scene Lobby: cannot open /nonexistent/assets/levels/lobby.json"));
  // Launcher and loading have to come from the scene builder, since the level file could not be
  // opened.
  EXPECT_NE(p->find("Launcher"), nullptr);
  EXPECT_NE(p->find("loading"), nullptr);
}

TEST(SceneFlow, LevelFilesAreCheckedFieldByField) {
  struct Case {
    const char* text;
    const char* error;  // empty: parses
  };
  const Case cases[] = {
      {R"({"format":"hushwood-level","version":1,"objects":[{"name":"a","children":[{"name":"b"}]}]})", ""},
      {R"({"format":"hushwood-level","version":2})", "version is not 1"},
      {R"({"format":"other","version":1})", "format is not"},
      {R"({"format":"hushwood-level","version":1,"objects":[{"nam":"a"}]})", "objects[0]: unknown field \"nam\""},
      {R"({"format":"hushwood-level","version":1,"objects":[{"name":"a","position":[1,2]}]})",
       "position needs 3 numbers"},
      {R"({"format":"hushwood-level","version":1,"objects":[{"name":"a","layer":32}]})", "layer must be"},
      {R"({"format":"hushwood-level","version":1,"objects":[{"name":"a","primitive":"torus"}]})", "unknown primitive"},
      {R"({"format":"hushwood-level","version":1,"spawn_points":{"SpawnManager":[]}})", "needs 1 to"},
      {R"({"format":"hushwood-level","version":1,"spawn_points":{"Nowhere":[{}]}})", "unknown holder"},
      {R"({"format":"hushwood-level","version":1,"spawners":[{"kind":"SpawnG9"}]})", "unknown spawner kind"},
      {R"({"format":"hushwood-level","version":1,"objects":[{"name":"a","position":[1e300,0,0]}]})", "out of range"},
      {"{ not json", "not a JSON object"},
  };
  for (const Case& c : cases) {
    auto r = scenes::parse_level(c.text);
    if (*c.error == 0) {
      EXPECT_TRUE(r) << c.text << ": " << (r ? "" : r.error());
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
  }
}

TEST(SceneFlow, ExtensionsRunAfterTheBuilderAndSceneViewIdsFollowBuildOrder) {
  test::Phone p;
  register_scenes(p.world(), testing::test_scene_settings());
  std::vector<int> ids;
  // Added before the load, since the extension runs as part of building the scene. The Launcher's
  // view is made first and gets id 1, so the Chat view gets 2; one more view in the builder would
  // shift it.
  scenes::add_scene_extension(p.world(), scene_index::kLobby, [&](scenes::SceneContext& ctx) {
    EXPECT_NE(scenes::lobby_launcher(ctx), nullptr) << "the builder's own objects exist";
    GameObject& chat = ctx.world.create_object("Chat");
    ids.push_back(ctx.add_scene_view(chat).view_id);
  });
  p->scenes().load(scene_index::kLobby);
  p.frame();
  // Shows that the extension ran exactly once, and guards the read of ids[0] below.
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(p->find("Launcher")->get_component<engine::NetworkView>()->view_id, 1);
  EXPECT_EQ(ids[0], 2);
  EXPECT_NE(p->find("Chat"), nullptr);
}

}  // namespace
}  // namespace hw::game
