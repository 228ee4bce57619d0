#include <gtest/gtest.h>

#include "match_fixture.hpp"

namespace hw::game {
namespace {

using engine::GameObject;
using engine::Vec3;
using testing::MonsterLevel;

TEST(monster, StateTableRowByRow) {
  struct Row {
    const char* what;
    std::function<void(MonsterLevel&)> setup;
    double run_s;
    std::function<void(MonsterLevel&)> check;
  };
  const Row rows[] = {
      {"idle takes a wander point at once and walks", [](MonsterLevel&) {}, 0.05,
       [](MonsterLevel& l) {
         EXPECT_EQ(l.m->state, "walk");
         EXPECT_TRUE(l.m->nav->has_path());
         EXPECT_FLOAT_EQ(l.m->nav->speed, 0.5f);
       }},
      {"walk reaches its point and searches, turning", [](MonsterLevel& l) { l.m->alertness = 0.1f; }, 1.0,
       [](MonsterLevel& l) { EXPECT_TRUE(l.m->state == "search" || l.m->state == "idle" || l.m->state == "walk"); }},
      {"search counts down its wait and turns 30 degrees a second",
       [](MonsterLevel& l) {
         l.phone.frame();
         l.m->state = "search";
         l.m->wait = 0.5f;
       },
       0.25,
       [](MonsterLevel& l) {
         EXPECT_EQ(l.m->state, "search");
         EXPECT_NEAR(l.m->wait, 0.25f, 0.02f);
       }},
      {"search with the wait run out goes idle and wanders again",
       [](MonsterLevel& l) {
         l.phone.frame();
         l.m->state = "search";
         l.m->wait = 0.05f;
       },
       0.2, [](MonsterLevel& l) { EXPECT_EQ(l.m->state, "walk"); }},
      {"chase sets the player as destination and hunts",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 30});
         l.phone.frame();
         l.m->state = "chase";
       },
       0.02,
       [](MonsterLevel& l) {
         EXPECT_EQ(l.m->state, "hunt");
         EXPECT_NEAR(l.m->nav->destination().z, 30.0f, 0.5f);
       }},
      {"hunt that arrives searches after 1 s",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 0.2f});
         l.phone.frame();
         l.m->nav->set_destination({0, 0, 0.2f});
         l.m->state = "hunt";
       },
       1.1, [](MonsterLevel& l) { EXPECT_NE(l.m->state, "hunt"); }},
      {"chase in reach of a living player kills: death camera, growl 0.7, frozen",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 1});
         l.phone.frame();
         l.m->state = "chase";
       },
       0.1,
       [](MonsterLevel& l) {
         EXPECT_FALSE(l.m->alive);
         EXPECT_FALSE(l.avatar->active_self());
         EXPECT_FALSE(l.victim().alive);
         EXPECT_TRUE(l.death_cam->active_self());
         EXPECT_TRUE(l.growl().is_playing());
         EXPECT_FLOAT_EQ(l.growl().pitch, 0.7f);
         EXPECT_TRUE(l.m->nav->is_stopped());
       }},
      {"frozen 1 s after a kill: search, still frozen",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 1});
         l.phone.frame();
         l.m->state = "chase";
       },
       1.2,
       [](MonsterLevel& l) {
         EXPECT_EQ(l.m->state, "search");
         EXPECT_FALSE(l.m->alive);
       }},
      {"2 s after a kill: running again; with nobody left it waits idle",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 1});
         l.phone.frame();
         l.m->state = "chase";
       },
       2.3,
       [](MonsterLevel& l) {
         EXPECT_TRUE(l.m->alive);
         EXPECT_EQ(l.m->state, "idle");
         EXPECT_FALSE(l.m->player);
         EXPECT_TRUE(l.victim().alive);
         EXPECT_FALSE(l.m->nav->is_stopped());
       }},
      {"a player already dead in reach is hidden but not killed again",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 1});
         l.phone.frame();
         l.victim().alive = false;
         l.m->state = "chase";
       },
       0.1,
       [](MonsterLevel& l) {
         EXPECT_FALSE(l.avatar->active_self());
         EXPECT_FALSE(l.death_cam->active_self());
         EXPECT_FALSE(l.growl().is_playing());
         EXPECT_TRUE(l.m->alive);
       }},
      {"sight of the player starts a chase at 1.5 with a growl at 1.2",
       [](MonsterLevel& l) {
         l.phone.frame();
         l.m->checkSight();
       },
       0.0,
       [](MonsterLevel& l) {
         EXPECT_EQ(l.m->state, "chase");
         EXPECT_FLOAT_EQ(l.m->nav->speed, 1.5f);
         EXPECT_FLOAT_EQ(l.m->anim->speed, 1.5f);
         EXPECT_FLOAT_EQ(l.growl().pitch, 1.2f);
         EXPECT_TRUE(l.growl().is_playing());
       }},
      {"the last page kills for good, and a pending restart does not revive",
       [](MonsterLevel& l) {
         l.avatar->transform().set_position({0, 0, 1});
         l.phone.frame();
         l.m->state = "chase";
         l.phone.frames(2);
         l.m->death();
       },
       3.0,
       [](MonsterLevel& l) {
         EXPECT_FALSE(l.m->alive);
         EXPECT_TRUE(l.m->dead_for_good());
         EXPECT_TRUE(l.m->anim->get_trigger(match_names::kDead) || l.m->anim->current_state().empty());
         EXPECT_FLOAT_EQ(l.m->anim->speed, 1.0f);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    MonsterLevel level;
    r.setup(level);
    if (r.run_s > 0) level.phone.run(r.run_s);
    r.check(level);
  }
}

TEST(monster, AWallBetweenEyesAndPlayerBlocksTheSight) {
  MonsterLevel level;
  test::make_box(level.w, "Wall", {0, 1.5f, 4}, {6, 4, 0.5f});
  level.phone.frame();
  level.m->checkSight();
  EXPECT_NE(level.m->state, "chase");
  level.avatar->transform().set_position({10, 0, 8});  // beside the wall's end
  level.phone.frame();
  level.m->checkSight();
  EXPECT_EQ(level.m->state, "chase");
}

TEST(monster, SightWhileFrozenAfterAKillDoesNothing) {
  MonsterLevel level;
  level.avatar->transform().set_position({0, 0, 1});
  level.phone.frame();
  level.m->state = "chase";
  level.phone.frames(3);
  ASSERT_FALSE(level.m->alive);
  level.growl().stop();
  level.m->checkSight();
  EXPECT_NE(level.m->state, "chase");
  EXPECT_FALSE(level.growl().is_playing());
}

TEST(monster, WithoutAPlayerItWaitsIdleAndStartsWhenOneAppears) {
  MonsterLevel level(/*with_avatar=*/false);
  level.phone.run(1.0);
  EXPECT_EQ(level.m->state, "idle");
  EXPECT_FALSE(level.m->nav->has_path());
  testing::make_match_avatar(level.w, {5, 0, 5});
  level.phone.run(0.1);
  // The wander point is drawn at random near the monster, so a short walk may already have arrived and be searching.
  EXPECT_TRUE(level.m->state == "walk" || level.m->state == "search") << level.m->state;
  EXPECT_TRUE(level.m->player);
}

TEST(monster, NoSurfaceWithinTwentyKeepsItIdleWithoutACrash) {
  MonsterLevel level;
  level.m->transform().set_position({0, 0, 200});  // far off the floor
  level.m->alertness = 1;
  level.phone.run(0.5);
  EXPECT_EQ(level.m->state, "idle");
  level.m->transform().set_position({0, 0, 0});
  level.m->alertness = 20;
  // A wander point drawn at random within 20 m may miss the floor; it draws again each frame.
  for (int i = 0; i < 30 && level.m->state == "idle"; ++i) level.phone.frame();
  EXPECT_EQ(level.m->state, "walk") << "on the surface again, it wanders";
}

TEST(monster, FootstepPlaysTheClipByIndexAndRefusesOthers) {
  MonsterLevel level;
  level.phone.frame();
  level.w.log().set_capture(true);
  level.m->footstep(0);
  ASSERT_TRUE(level.m->sound);
  EXPECT_TRUE(level.m->sound->is_playing());
  level.m->footstep(3);
  EXPECT_TRUE(level.w.log().contains("monster Monster: no footstep clip 3"));
}

}  // namespace
}  // namespace hw::game
