#include <gtest/gtest.h>

#include "../physics/physics_fixture.hpp"
#include "engine/ai/agent.hpp"
#include "engine/ai/crowd.hpp"
#include "engine/ai/health.hpp"
#include "engine/ai/perception.hpp"
#include "engine/nav/nav_surface.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// A 60 x 60 floor with a wall from x = -8 to 8 across z = 0, 3 high.
struct Field {
  hw::test::Phone phone;
  World& w = phone.world();
  explicit Field(bool wall = true) {
    hw::test::make_ground(w, 60);
    if (wall) hw::test::make_box(w, "Wall", {0, 1.5f, 0}, {16, 3, 1});
    auto baked = NavSurface::of(w).bake();
    EXPECT_TRUE(baked) << (baked ? "" : baked.error());
  }
  AiTarget& player(Vec3 p, float health = 100) {
    AiTarget* t = nullptr;
    w.build([&] {
      auto& o = w.create_object("player1");
      o.transform().set_position(p);
      auto& c = o.add_component<CapsuleCollider>();
      c.center = {0, 1, 0};
      auto& h = o.add_component<Health>();
      h.current = h.maximum = health;
      o.add_component<DamageReceiver>();
      t = &o.add_component<AiTarget>();
    });
    return *t;
  }
  AiAgent& agent(Vec3 p, Vec3 facing = vec::forward) {
    AiAgent* a = nullptr;
    w.build([&] {
      auto& o = w.create_object("Zombie");
      o.transform().set_position(p);
      o.transform().set_forward(facing);
      a = &o.add_component<AiAgent>();
    });
    return *a;
  }
};

AiSenses senses(bool target, bool sees, float distance, bool heard = false, bool arrived = false, float in_state = 0,
                float unseen = 0) {
  AiSenses s;
  s.has_target = target;
  s.sees_target = sees;
  s.target_distance = distance;
  s.heard_noise = heard;
  s.arrived = arrived;
  s.time_in_state = in_state;
  s.unseen_s = unseen;
  return s;
}

}  // namespace

TEST(AiStateTable, EachRowGoesWhereItShould) {
  AiKind k;  // reach 1.6, lose sight 4 s, look 3 s, pause 2 s
  struct Row {
    const char* what;
    AiState from;
    AiSenses in;
    AiState to;
  } rows[] = {
      {"patrol, nothing", AiState::Patrol, senses(false, false, 0), AiState::Patrol},
      {"patrol hears a step", AiState::Patrol, senses(false, false, 0, true), AiState::Investigate},
      {"patrol sees far", AiState::Patrol, senses(true, true, 10), AiState::Chase},
      {"patrol sees in reach", AiState::Patrol, senses(true, true, 1), AiState::Attack},
      {"investigate walking", AiState::Investigate, senses(false, false, 0, false, false, 5), AiState::Investigate},
      {"investigate looking", AiState::Investigate, senses(false, false, 0, false, true, 1), AiState::Investigate},
      {"investigate done", AiState::Investigate, senses(false, false, 0, false, true, 3), AiState::Patrol},
      {"investigate sees", AiState::Investigate, senses(true, true, 6), AiState::Chase},
      {"chase keeps on unseen", AiState::Chase, senses(true, false, 6, false, false, 0, 3.9f), AiState::Chase},
      {"chase loses it", AiState::Chase, senses(true, false, 6, false, false, 0, 4), AiState::GiveUp},
      {"chase target gone", AiState::Chase, senses(false, false, 0), AiState::GiveUp},
      {"chase reaches unseen", AiState::Chase, senses(true, false, 1.5f), AiState::Attack},
      {"attack holds near", AiState::Attack, senses(true, false, 1.9f), AiState::Attack},
      {"attack target runs", AiState::Attack, senses(true, true, 2.5f), AiState::Chase},
      {"attack target dead", AiState::Attack, senses(false, false, 0), AiState::GiveUp},
      {"give up pauses", AiState::GiveUp, senses(false, false, 0, false, false, 1), AiState::GiveUp},
      {"give up over", AiState::GiveUp, senses(false, false, 0, false, false, 2), AiState::Patrol},
      {"give up hears", AiState::GiveUp, senses(false, false, 0, true), AiState::Investigate},
      {"give up sees", AiState::GiveUp, senses(true, true, 5), AiState::Chase},
  };
  for (const Row& r : rows) EXPECT_EQ(next_ai_state(r.from, r.in, k), r.to) << r.what;
}

TEST(AiSight, ConeRangeAndAWallDecide) {
  Field f;
  AiTarget& behind_wall = f.player({6, 0, 5});
  SightCone cone;
  Vec3 eyes(6, 1.6f, -5);
  EXPECT_FALSE(can_see(f.w, eyes, vec::forward, cone, behind_wall, nullptr)) << "the wall is in between";
  behind_wall.transform().set_position({14, 0, 5});  // the line passes the wall's end at x = 10
  f.phone.frame();
  EXPECT_TRUE(can_see(f.w, eyes, {8, 0, 10}, cone, behind_wall, nullptr)) << "past the wall's end";
  EXPECT_FALSE(can_see(f.w, eyes, vec::back, cone, behind_wall, nullptr)) << "behind the looker";
  cone.range = 10;
  EXPECT_FALSE(can_see(f.w, eyes, {8, 0, 10}, cone, behind_wall, nullptr)) << "out of range";
}

TEST(AiHearing, RunningCarriesTwiceAsFarAsWalking) {
  Field f(false);
  AiTarget& t = f.player({0, 0, 0});
  f.phone.frame();
  EXPECT_EQ(t.noise_radius(8), 0.0f);
  for (int i = 0; i < 3; ++i) {
    t.transform().set_position(t.transform().position() + Vec3(0, 0, 1.5f * f.phone.frame_time()));
    f.phone.frame();
  }
  EXPECT_EQ(t.noise_radius(8), 8.0f);
  for (int i = 0; i < 3; ++i) {
    t.transform().set_position(t.transform().position() + Vec3(0, 0, 5.0f * f.phone.frame_time()));
    f.phone.frame();
  }
  EXPECT_EQ(t.noise_radius(8), 16.0f);
}

TEST(AiAgent, ChasesAroundTheWallAndHitsOncePerCooldown) {
  Field f;
  AiTarget& t = f.player({20, 0, 6});  // the sight line passes the wall's end at x = 10
  auto* receiver = t.game_object().get_component<DamageReceiver>();
  int deaths = 0;
  auto c = receiver->died.connect([&] { ++deaths; });
  AiAgent& a = f.agent({0, 0, -6}, {20, 0, 12});
  a.kind.attack_damage = 40;
  a.kind.sight.range = 30;
  f.phone.run(0.3);
  EXPECT_EQ(a.state(), AiState::Chase) << "it sees past the wall's end";
  ASSERT_TRUE(a.in_crowd());
  ASSERT_TRUE(f.w.time().time() < 20);
  bool attacked = false;
  for (int i = 0; i < 1200 && !attacked; ++i) {
    f.phone.frame();
    attacked = a.state() == AiState::Attack;
  }
  ASSERT_TRUE(attacked) << "never came in reach; at " << a.transform().position().x << ", "
                        << a.transform().position().z;
  f.phone.run(0.1);
  auto* h = t.game_object().get_component<Health>();
  EXPECT_FLOAT_EQ(h->current, 60.0f);
  f.phone.run(1.0);
  EXPECT_FLOAT_EQ(h->current, 60.0f) << "the cool-down holds the next hit";
  f.phone.run(2.5);
  EXPECT_FLOAT_EQ(h->current, 0.0f);
  EXPECT_TRUE(receiver->dead);
  EXPECT_EQ(deaths, 1);
  f.phone.run(0.5);
  EXPECT_EQ(a.state(), AiState::GiveUp) << "a dead target is given up";
}

TEST(AiAgent, LosesSightBehindTheWallAndGivesUp) {
  Field f;
  AiTarget& t = f.player({0, 0, -2});
  AiAgent& a = f.agent({0, 0, -12});
  a.kind.run_speed = 0.5f;  // slow: the target gets away
  f.phone.run(0.3);
  ASSERT_EQ(a.state(), AiState::Chase);
  t.transform().set_position({0, 0, 6});  // behind the wall, far from both ends
  f.phone.run(a.kind.lose_sight_s + 0.5);
  EXPECT_EQ(a.state(), AiState::GiveUp);
  f.phone.run(a.kind.give_up_pause_s + 0.3);
  EXPECT_EQ(a.state(), AiState::Patrol);
}

TEST(AiAgent, WalksToANoiseItHears) {
  Field f(false);
  AiAgent& a = f.agent({0, 0, 0});
  f.phone.run(0.2);
  emit_noise(f.w, {0, 0, -6}, 10);  // behind it: heard, not seen
  f.phone.run(0.2);
  EXPECT_EQ(a.state(), AiState::Investigate);
  a.kind.investigate_look_s = 20;
  f.phone.run(5);
  EXPECT_EQ(a.state(), AiState::Investigate);
  EXPECT_LT(glm::length(a.transform().position() - Vec3(0, 0, -6)), 0.8f);
}

TEST(AiCrowd, ManyAgentsReachTheirGoalsWithoutStacking) {
  Field f(false);
  AiCrowd& crowd = AiCrowd::of(f.w);
  std::vector<int> handles;
  for (int i = 0; i < 10; ++i) {
    auto h = crowd.add(f.w, {-10.0f + 2.0f * i, 0, -10}, {});
    ASSERT_TRUE(h);
    ASSERT_TRUE(crowd.move_to(f.w, *h, {0, 0, 10}));
    handles.push_back(*h);
  }
  for (int i = 0; i < 1200; ++i) crowd.step(f.w, 1.0f / 60.0f);
  for (int a : handles) {
    EXPECT_LT(glm::length(crowd.position(a) - Vec3(0, 0, 10)), 4.0f);
    for (int b : handles)
      if (a < b) { EXPECT_GT(glm::length(crowd.position(a) - crowd.position(b)), 0.5f) << "agents pushed apart"; }
  }
  EXPECT_FALSE(crowd.add(f.w, {200, 0, 200}, {})) << "off the surface";
}

TEST(DamageReceiver, OwnerAppliesAndBadAmountsAreRefused) {
  Field f(false);
  AiTarget& t = f.player({0, 0, 0}, 50);
  auto* r = t.game_object().get_component<DamageReceiver>();
  auto* h = t.game_object().get_component<Health>();
  int deaths = 0;
  auto c = r->died.connect([&] { ++deaths; });
  r->damage(-5);
  r->damage(std::nanf(""));
  EXPECT_FLOAT_EQ(h->current, 50);
  r->damage(30);
  EXPECT_FLOAT_EQ(h->current, 20);
  r->damage(30);
  r->damage(30);
  EXPECT_FLOAT_EQ(h->current, 0);
  EXPECT_EQ(deaths, 1) << "one death notice per death";
}
