#include "game/scenes/night_look.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_settings.hpp"
#include "game/match/monster.hpp"
#include "game/scenes/outdoors.hpp"
#include "support/phone.hpp"

namespace hw::game::scenes {
namespace {

using hw::test::Phone;

// A lamp wavers around its brightness, now and then stutters (blinks and may go dark), and two lamps with
// other seeds do not move in step.
TEST(NightLook, LampsFlickerEachInItsOwnWay) {
  LampFlicker a, b;
  a.seed = 1;
  b.seed = 2;
  int dark = 0, differ = 0;
  float lo = 10, hi = 0;
  for (int i = 0; i < 180 * 60; ++i) {
    double t = i / 60.0;
    float la = a.level_at(t);
    lo = std::min(lo, la);
    hi = std::max(hi, la);
    dark += la < 0.3f;
    differ += std::abs(la - b.level_at(t)) > 0.05f;
    EXPECT_EQ(la, a.level_at(t)) << "the same time gives the same level";
  }
  EXPECT_GT(hi - lo, 0.15f);
  EXPECT_GT(dark, 0) << "three minutes without a single stutter";
  EXPECT_LT(dark, 180 * 60 / 10) << "mostly lit";
  EXPECT_GT(differ, 180 * 60 / 4);

  Phone phone;
  auto& lamp = phone.world().create_object("Lamp");
  auto& light = lamp.add_component<engine::Light>();
  light.intensity = 2;
  auto& flicker = lamp.add_component<LampFlicker>();
  std::set<float> seen;
  for (int i = 0; i < 30; ++i) {
    phone.world().run_frames(1, 0.1f);
    seen.insert(light.intensity);
    EXPECT_LE(light.intensity, 2.0f * 1.2f);
  }
  EXPECT_EQ(flicker.base_intensity, 2.0f);
  EXPECT_GT(seen.size(), 5u);
}

TEST(NightLook, TheVignetteClosesInWhileAMonsterChasesAndOpensSlowlyAfter) {
  Phone phone;
  engine::World& w = phone.world();
  add_night(w);
  auto& m = w.create_object("Monster").add_component<monster>();
  m.set_enabled(false);  // its own hunt is not under test; its state is set by hand
  auto& dread = w.create_object("ChaseDread").add_component<ChaseDread>();
  dread.monsters.push_back(m.ref<monster>());
  w.run_frames(2, 0.1f);
  const auto& look = w.shared<engine::RenderSettings>();
  EXPECT_FLOAT_EQ(look.vignette, dread.calm_vignette);
  m.state = "chase";
  w.run_frames(10, 0.1f);
  EXPECT_FLOAT_EQ(look.vignette, dread.chase_vignette);
  m.state = "search";
  w.run_frames(5, 0.1f);
  EXPECT_GT(look.vignette, dread.calm_vignette + 0.3f) << "it opens slowly";
  w.run_frames(40, 0.1f);
  EXPECT_FLOAT_EQ(look.vignette, dread.calm_vignette);
  // A destroyed monster counts as not chasing.
  m.state = "chase";
  w.destroy(m.game_object());
  w.run_frames(20, 0.1f);
  EXPECT_FLOAT_EQ(look.vignette, dread.calm_vignette);
}

// The outdoors keep what the level places on flat ground and trees off paths and areas.
TEST(NightLook, OutdoorsLieFlatWhereTheLevelPlacesThingsAndTreesKeepClear) {
  auto plan = parse_outdoors(nlohmann::json::parse(R"({"seed": 3, "size": 120, "cells": 48, "play_half": 50,
      "bumps": 0.6, "hills": 8, "flat": [{"center": [10, 10], "half": [5, 4]}, {"center": [-20, 0], "radius": 6}],
      "paths": [{"width": 3, "points": [[-50, -30], [50, -30]]}], "trees": {"inner": 80, "outer": 40}})"));
  ASSERT_TRUE(plan) << plan.error();
  plan->keep_clear.push_back({30, 30});
  for (engine::Vec2 p :
       {engine::Vec2(10, 10), engine::Vec2(14, 13), engine::Vec2(-20, 0), engine::Vec2(0, -30), engine::Vec2(30, 30)})
    EXPECT_NEAR(outdoors_height(*plan, p.x, p.y), 0.0f, 1e-4f) << p.x << "," << p.y;
  EXPECT_GT(outdoors_height(*plan, 58, 58), 1.0f) << "hills beyond the play area";
  Phone phone;
  auto built = build_outdoors(phone.world(), *plan, 0.5f);
  EXPECT_EQ(built.tree_colliders, 80);
  EXPECT_EQ(built.trees, 80 + 20) << "half the outer ring at density 0.5";
  for (engine::Transform* c : built.forest->transform().children()) {
    if (c->game_object().name().rfind("Tree (", 0) != 0) continue;
    engine::Vec3 p = c->position();
    EXPECT_FALSE(std::abs(p.x - 10) < 5 + 3 && std::abs(p.z - 10) < 4 + 3) << "a tree in a flat area";
    EXPECT_GT(std::abs(p.z + 30), 1.5f + 2.0f - 0.01f) << "a tree on the path";
  }
  EXPECT_FALSE(parse_outdoors(nlohmann::json::parse(R"({"cells": 100000})")));
  EXPECT_FALSE(parse_outdoors(nlohmann::json::parse(R"({"trees": {"many": 3}})")));
}

}  // namespace
}  // namespace hw::game::scenes
