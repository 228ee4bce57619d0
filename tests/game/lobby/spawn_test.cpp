#include <gtest/gtest.h>

#include <cmath>

#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/menu_loader.hpp"
#include "game/lobby/player_manager.hpp"
#include "game/lobby/room_manager.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/lobby/spawn_g.hpp"
#include "game/lobby/spawn_holders.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::World;
using testing::avatars;
using testing::GamePhones;
using testing::scene;

TEST(Spawning, FirstEnabledHolderRegistersAndADestroyedOneReadsAsAbsent) {
  World w;
  GameObject& off = w.create_object("off");
  // Switched off before the component is added, so this holder cannot register although it is
  // created first.
  off.set_active(false);
  auto& late = off.add_component<SpawnManager>();
  GameObject& a = w.create_object("a");
  auto& first = a.add_component<SpawnManager>();
  auto& second = w.create_object("b").add_component<SpawnManager>();
  auto& other_class = w.create_object("c").add_component<SpawnGameManager>();
  EXPECT_EQ(SpawnManager::Instance(w), &first);
  EXPECT_EQ(SpawnGameManager::Instance(w), &other_class) << "each class registers on its own";
  off.set_active(true);
  EXPECT_EQ(SpawnManager::Instance(w), &first) << "a later holder leaves the registration alone";
  w.destroy(a);
  // The destruction is carried out during the step. The second holder is enabled all along, yet
  // the registration does not pass to it by itself.
  w.step(0.016f);
  EXPECT_EQ(SpawnManager::Instance(w), nullptr);
  // Enabling is the moment a holder tries to register, and now the place is free, so toggling it
  // is enough.
  second.set_enabled(false);
  second.set_enabled(true);
  EXPECT_EQ(SpawnManager::Instance(w), &second);
  (void)late;
}

// A world with the game's scenes, solo: offline mode, the room "test".
struct Solo {
  test::Phone phone;
  // Only registers the scenes. Nothing is loaded until a test does so.
  Solo() { register_scenes(phone.world(), testing::test_scene_settings()); }
  // The main menu, started (its components have run their first frame).
  void in_menu() {
    phone->scenes().load(scene_index::kMenu);
    phone.frames(2);
  }
};

TEST(Spawning, OnlyTheMatchSceneMakesAPlayerManager) {
  for (int index : {scene_index::kMenu, scene_index::kLobby, scene_index::kMatchLoading, scene_index::kReturnLoading}) {
    SCOPED_TRACE(index);
    Solo s;
    World& w = s.phone.world();
    // The menu goes first because it brings the room manager, which outlives later loads. The
    // check is thus made with a manager present that could have created something.
    s.phone->scenes().load(scene_index::kMenu);
    s.phone.frame();
    ASSERT_NE(RoomManager::Instance(w), nullptr);
    // Loaded directly (not through the room), so no loading screen moves on.
    if (index != scene_index::kMenu) {
      w.scenes().load(index == scene_index::kMatchLoading ? scene_index::kReturnLoading : index);
      s.phone.frame();
    }
    EXPECT_EQ(w.find_object_of_type<PlayerManager>(), nullptr);
  }
}

TEST(Spawning, ASecondRoomManagerDestroysItselfAndTheFirstKeepsWorking) {
  Solo s;
  World& w = s.phone.world();
  s.in_menu();
  RoomManager* first = RoomManager::Instance(w);
  ASSERT_NE(first, nullptr);
  GameObject& extra = w.create_object("RoomManager 2");
  extra.add_component<RoomManager>();
  // The flag is set before any frame has run, so the duplicate is detected while the component is
  // being added.
  EXPECT_TRUE(extra.destroy_pending()) << "destroyed at once";
  s.phone.frame();
  EXPECT_EQ(RoomManager::Instance(w), first);
  EXPECT_EQ(w.find_objects_of_type<RoomManager>().size(), 1u);

  // Solo play: the first one still creates the player manager in the match.
  ASSERT_TRUE(testing::press(s.phone, "SoloButton"));
  // Bounded at 240 frames, so a load that never finishes fails the assertion below instead of
  // hanging.
  for (int i = 0; i < 240 && scene(s.phone) != scene_index::kMatch; ++i) s.phone.frame();
  ASSERT_EQ(scene(s.phone), scene_index::kMatch);
  s.phone.frames(2);
  EXPECT_EQ(w.find_objects_of_type<PlayerManager>().size(), 1u);
  EXPECT_EQ(RoomManager::Instance(w), first) << "it lived through the loads";
}

TEST(Spawning, SoloPlayReachesTheMatchWithOneAvatar) {
  Solo s;
  World& w = s.phone.world();
  s.in_menu();
  ASSERT_TRUE(testing::press(s.phone, "SoloButton"));
  EXPECT_TRUE(w.log().contains("Connected to Master"));
  // This run and the next stop at 0.9 s and 1.1 s, on either side of the one-second delay.
  s.phone.run(0.9);
  EXPECT_EQ(scene(s.phone), scene_index::kMenu) << "the loading screen comes 1 s after the button";
  s.phone.run(0.2);
  EXPECT_EQ(scene(s.phone), scene_index::kMatchLoading);
  EXPECT_EQ(testing::client(s.phone).current_room()->name, "test");
  for (int i = 0; i < 60 && scene(s.phone) != scene_index::kMatch; ++i) s.phone.frame();
  ASSERT_EQ(scene(s.phone), scene_index::kMatch);
  s.phone.run(1.0);
  EXPECT_TRUE(testing::client(s.phone).in_room()) << net::to_string(testing::client(s.phone).state());
  auto seen = avatars(s.phone);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].mine);
  // The first player to enter a room is actor 1, offline as well.
  EXPECT_EQ(seen[0].owner, 1);
  // It was placed on one of the level's spawn points; its body has since settled under
  // gravity, so only the ground position is compared.
  SpawnManager* holder = SpawnManager::Instance(w);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->spawnPoints.size(), 4u);
  engine::Vec3 at = w.find_with_tag(tags::kPlayer)->transform().position();
  bool on_point = false;
  for (auto& p : holder->spawnPoints) {
    engine::Vec3 d = p->position() - at;
    // Leaves height out and accepts any of the four points, since the test does not control which
    // one is chosen.
    on_point = on_point || std::hypot(d.x, d.z) < 0.05f;
  }
  EXPECT_TRUE(on_point);
  // The level's ground holds it up.
  s.phone.run(2.0);
  // Without ground, two seconds of falling would take the avatar far beyond this tolerance.
  EXPECT_NEAR(w.find_with_tag(tags::kPlayer)->transform().position().y, 0.0f, 0.3f);
}

TEST(Spawning, SoloLeaveEndsTheOfflineRoomAndItsListenersHearIt) {
  Solo s;
  World& w = s.phone.world();
  s.in_menu();
  ASSERT_TRUE(testing::press(s.phone, "SoloButton"));
  // Past the one-second delay, so the offline room exists and there is something to leave.
  s.phone.run(1.5);
  struct Ear : net::RoomListener {
    int left = 0;
    void on_left_room() override { ++left; }
  } ear;
  testing::client(s.phone).add_listener(&ear);
  auto* solo = w.find_object_of_type<launcher2>();
  // The menu's launcher2 is gone with the menu; a match screen would hold its own.
  if (!solo) solo = &w.create_object("leave").add_component<launcher2>();
  solo->DisconnectPlayer();
  s.phone.frame();
  // Exactly one call, so leaving is neither missed nor reported twice.
  EXPECT_EQ(ear.left, 1);
  EXPECT_FALSE(testing::client(s.phone).in_room());
  EXPECT_FALSE(testing::client(s.phone).offline_mode());
  // The client was given a bare pointer, and the listener is destroyed before the phone because it
  // was declared later. It has to be taken off the list first.
  testing::client(s.phone).remove_listener(&ear);
}

// ---- the SpawnG family ----

struct Crate : engine::NetworkBehaviour {};

// Each client needs this template in its own world, because a networked object is built locally
// from its name.
void add_crate_template(World& w) {
  w.templates().add("Crate", [](World& w) -> GameObject& {
    GameObject& o = w.create_object("Crate");
    o.add_component<engine::NetworkView>();
    o.add_component<Crate>();
    return o;
  });
}

// The same spawner scene on every client: a holder with two points and a SpawnG3 with
// the scene view id 5.
void build_spawner_scene(World& w) {
  GameObject& h = w.create_object("SpawnGameManager2");
  auto& holder = h.add_component<SpawnGameManager2>();
  for (int i = 0; i < 2; ++i) {
    GameObject& p = w.create_object("p", &h);
    // Puts the points at x = 10 and x = 20, away from the origin, so an object that was never
    // placed is noticed.
    p.transform().set_position(engine::Vec3(10.0f * static_cast<float>(i + 1), 0, 0));
    holder.spawnPoints.push_back(transform_ref(p));
  }
  GameObject& s = w.create_object("Spawner");
  s.add_component<engine::NetworkView>().view_id = 5;
  auto& sp = s.add_component<SpawnG3>();
  // Only "Crate" has a template, so a crate appears just when the second name is the one used.
  sp.AllCharacters = {"Nothing", "Crate"};
  sp.i = 1;
}

TEST(Spawning, TheMasterAloneCreatesEachSpawnersObjectOnce) {
  test::RoomFixture room;
  test::Phone& a = room.add_phone("ann");
  test::Phone& b = room.add_phone("bob");
  for (test::Phone* p : {&a, &b}) {
    add_crate_template(p->world());
    (*p)->scenes().add(7, "Spawners", &build_spawner_scene);
  }
  ASSERT_TRUE(room.gather({&a, &b}, "40404"));
  // bob's spawner starts first: not the master, it sends nothing.
  b->scenes().load(7);
  room.run(0.5);
  EXPECT_EQ(b->find_objects_of_type<Crate>().size(), 0u);
  a->scenes().load(7);
  ASSERT_TRUE(room.run_until([&] { return b->find_objects_of_type<Crate>().size() == 1; }));
  room.run(0.5);
  for (test::Phone* p : {&a, &b}) {
    auto crates = (*p)->find_objects_of_type<Crate>();
    ASSERT_EQ(crates.size(), 1u) << (*p)->name();
    auto* v = crates[0]->game_object().get_component<engine::NetworkView>();
    EXPECT_EQ(v->owner_actor(), room.client(a).actor_number());
    float x = crates[0]->transform().position().x;
    EXPECT_TRUE(x == 10.0f || x == 20.0f) << x;
  }
  // A non-master's call of its own copy creates nothing.
  b->find_object_of_type<SpawnG3>()->SpawnGg();
  room.run(0.3);
  EXPECT_EQ(a->find_objects_of_type<Crate>().size(), 1u);
}

// Both calls log and return, leaving the world usable. The holder is created between them, so the
// spawner must look it up at each call and not keep an earlier result.
TEST(Spawning, MissingHolderOrEmptyListIsALoggedFault) {
  test::Phone phone;
  World& w = phone.world();
  GameObject& s = w.create_object("Spawner");
  s.add_component<engine::NetworkView>();
  auto& sp = s.add_component<SpawnG>();
  sp.SpawnGg();
  EXPECT_TRUE(w.log().contains("SpawnG: the scene has no holder for its spawn points"));
  w.create_object("h").add_component<SpawnGameManager>();
  sp.SpawnGg();
  EXPECT_TRUE(w.log().contains("SpawnG: the spawn-point list is empty"));
}

}  // namespace
}  // namespace hw::game
