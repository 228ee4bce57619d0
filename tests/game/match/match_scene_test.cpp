#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/ai/agent.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/core/pref_keys.hpp"
#include "game/lobby/lobby_fixture.hpp"
#include "game/lobby/scene_indices.hpp"
#include "game/match/hiding.hpp"
#include "game/match/level_triggers.hpp"
#include "game/match/local_avatar.hpp"
#include "game/match/match_end.hpp"
#include "game/match/match_level.hpp"
#include "game/match/match_names.hpp"
#include "game/match/monster.hpp"
#include "game/scenes/register_scenes.hpp"

namespace hw::game {
namespace {

using engine::GameObject;

TEST(MatchLevel, TheShippedLevelHasEverythingTheMatchNeeds) {
  std::ifstream in(testing::source_dir() + "/assets/levels/match.json");
  std::stringstream text;
  text << in.rdbuf();
  auto level = parse_match_level(text.str());
  ASSERT_TRUE(level) << level.error();
  EXPECT_EQ(level->pages.size(), 4u);
  EXPECT_EQ(level->pages_total, 4);
  EXPECT_EQ(level->hiding.size(), 3u);
  EXPECT_GE(level->ambush.size(), 2u);
  EXPECT_EQ(level->lamps.size(), 8u);
  EXPECT_TRUE(level->trap && level->easter_egg && level->painting && level->sun_and_moon && level->win_light);
  EXPECT_FALSE(parse_match_level(R"({"match": {"pages": [{"name": "P", "positon": [0, 0, 0]}]}})"));
  auto bad = parse_match_level(R"({"match": {"hiding": [{"size": [1, -1, 1]}]}})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "match.hiding[0].size must be positive");
}

// Solo play into the match: the real scenes and level.
struct SoloMatch {
  test::Phone phone;
  SoloMatch() {
    phone.log().set_capture(true);
    register_scenes(phone.world(), testing::test_scene_settings());
    phone->scenes().load(scene_index::kMenu);
    phone.frames(2);
    EXPECT_TRUE(testing::press(phone, "SoloButton"));
    for (int i = 0; i < 600 && testing::scene(phone) != scene_index::kMatch; ++i) phone.frame();
    EXPECT_EQ(testing::scene(phone), scene_index::kMatch);
    for (int i = 0; i < 300 && !find_local_avatar(phone.world()); ++i) phone.frame();
    phone.frames(5);
  }
  GameObject* me() { return find_local_avatar(phone.world()); }
  void teleport(const engine::Vec3& p) {
    GameObject* a = me();
    ASSERT_NE(a, nullptr);
    a->transform().set_position(p);
    if (auto* b = a->get_component<engine::Rigidbody>()) b->set_velocity(engine::Vec3(0));
  }
};

TEST(MatchScene, SoloMatchBuildsTheLevelAndEndsInTheWinScreenAfterTheFourPages) {
  SoloMatch m;
  engine::World& w = m.phone.world();
  ASSERT_NE(m.me(), nullptr);
  EXPECT_TRUE(engine::NavSurface::of(w).baked());
  for (const auto& l : m.phone.log().captured()) EXPECT_NE(l.level, LogLevel::Error) << l.category << ": " << l.text;
  EXPECT_EQ(w.find_all_with_tag(match_names::kLostPageTag).size(), 4u);
  EXPECT_EQ(w.find_objects_of_type<Hiding_System>().size(), 3u);
  EXPECT_NE(w.find(match_names::kWeeperInstance), nullptr) << "the SpawnG spawner brought the Weeper";
  EXPECT_EQ(w.find_all_with_tag(match_names::kZombieTag).size(), 2u);
  EXPECT_NE(m.me()->transform().find(match_names::kFpsPlayer), nullptr) << "the local avatar carries _FPSPlayer";
  gameplayCanvas* counter = gameplayCanvas::instance(w);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(testing::label(m.phone, "PagesText"), "Pages 0/4");
  keys::set(w.prefs(), keys::kCoinsFinal, 50);

  std::vector<engine::Vec3> pages;
  for (GameObject* p : w.find_all_with_tag(match_names::kLostPageTag)) pages.push_back(p->transform().position());
  int n = 0;
  for (const engine::Vec3& p : pages) {
    m.teleport(p - engine::Vec3(0, 0.9f, 0));
    m.phone.run(0.3);
    EXPECT_EQ(counter->pagesFound, ++n) << "page at " << p.x << ", " << p.z;
  }
  m.phone.frames(3);
  auto* end = w.find_object_of_type<MatchEnd>();
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->won());
  EXPECT_TRUE(testing::shown(m.phone, "WinPanel"));
  EXPECT_EQ(testing::label(m.phone, "WinPages"), "4/4");
  EXPECT_EQ(testing::label(m.phone, "WinCoins"), "+350");
  EXPECT_EQ(keys::get(w.prefs(), keys::kCoinsFinal), 400) << "stored at once: 4 pages of 50 and 150 for the win";
  EXPECT_EQ(w.find(match_names::kWeeperInstance), nullptr) << "the Weeper is gone for good";
  EXPECT_TRUE(w.find_all_with_tag(match_names::kZombieTag).empty());
  EXPECT_NE(w.find("Dawn"), nullptr) << "the light comes on";
  for (monster* mo : w.find_objects_of_type<monster>()) EXPECT_TRUE(mo->dead_for_good());
}

TEST(MatchScene, EveryPageRestsOnSomething) {
  SoloMatch m;
  auto& physics = engine::PhysicsWorld::of(m.phone.world());
  const std::vector<GameObject*> pages = m.phone->find_all_with_tag(match_names::kLostPageTag);
  ASSERT_EQ(pages.size(), 4u);
  for (GameObject* page : pages) {
    // Down from just above the sheet's lower edge (0.42 m high, standing on its centre):
    // ground, a shelf or a stone is right under it, not a gap a hand could pass through.
    const engine::Vec3 lower_edge = page->transform().position() - engine::Vec3(0, 0.21f, 0);
    auto hit = physics.raycast(lower_edge + engine::Vec3(0, 0.05f, 0), engine::Vec3(0, -1, 0), 1.0f,
                               engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore);
    ASSERT_TRUE(hit) << page->name() << ": nothing under it";
    EXPECT_LT(hit->distance, 0.08f) << page->name() << " hangs " << hit->distance - 0.05f << " m over "
                                    << hit->game_object()->name();
  }
}

TEST(MatchScene, TheTrapZoneSendsTheLocalAvatarToThePitWhereItStands) {
  SoloMatch m;
  engine::World& w = m.phone.world();
  auto* trap = w.find_object_of_type<BoxColliderT>();
  ASSERT_NE(trap, nullptr);
  m.teleport(trap->transform().position() - engine::Vec3(0, 0.9f, 0));
  m.phone.run(6.5);
  engine::Vec3 at = m.me()->transform().position();
  EXPECT_NEAR(at.x, 65.0f, 0.5f);
  EXPECT_NEAR(at.z, -167.0f, 0.5f);
  m.phone.run(1.0);
  EXPECT_GT(m.me()->transform().position().y, -18.5f) << "it stands on the pit floor";
}

TEST(MatchScene, TheLevelMonsterSeesTheLocalAvatarThroughItsEyesVolume) {
  SoloMatch m;
  engine::World& w = m.phone.world();
  monster* slender = w.find_objects_of_type<monster>().front();
  ASSERT_TRUE(slender);
  slender->alive = false;  // hold it still while it is placed
  slender->transform().set_position({40, 0, 30});
  slender->transform().set_euler_angles({0, 0, 0});
  m.teleport({40, 0.1f, 38});
  m.phone.frames(2);
  slender->alive = true;
  slender->state = "search";
  slender->wait = 5;
  m.phone.run(0.3);
  EXPECT_TRUE(slender->state == "hunt" || slender->state == "chase" || slender->state == "kill") << slender->state;
  EXPECT_FLOAT_EQ(slender->nav->speed, 1.5f);
}

}  // namespace
}  // namespace hw::game
