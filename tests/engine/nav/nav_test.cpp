#include <gtest/gtest.h>

#include "../physics/physics_fixture.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_surface.hpp"
#include "support/phone.hpp"

using namespace hw::engine;

namespace {

// A 40 x 40 floor with a wall from x = -8 to 8 across z = 0, 3 high.
struct WallLevel {
  // Declared before the surface reference, whose initialiser calls phone.world(); members are
  // initialised in this order.
  hw::test::Phone phone;
  NavSurface& surface = NavSurface::of(phone.world());
  WallLevel() {
    hw::test::make_ground(phone.world(), 40);
    hw::test::make_box(phone.world(), "Wall", {0, 1.5f, 0}, {16, 3, 1});
    auto baked = surface.bake();
    EXPECT_TRUE(baked) << (baked ? "" : baked.error());
  }
  // Places the object before adding the agent, so the agent already finds itself at its starting
  // point. The world owns the object, and the reference lasts as long as it does. Objects made
  // here share the name "Agent", which the log check below relies on.
  NavMeshAgent& agent_at(Vec3 p) {
    NavMeshAgent* a = nullptr;
    phone.world().build([&] {
      auto& o = phone.world().create_object("Agent");
      o.transform().set_position(p);
      a = &o.add_component<NavMeshAgent>();
    });
    return *a;
  }
};

TEST(NavSurface, NearestPointSucceedsWithinTheDistanceAndFailsBeyond) {
  WallLevel level;
  auto above = level.surface.sample_position({5, 1, 5}, 2);
  ASSERT_TRUE(above);
  // Height gets a loose tolerance because the baked surface can lie slightly above the real floor;
  // x has no such offset and is held to a millimetre.
  EXPECT_NEAR(above->position.y, 0.0f, 0.25f);
  EXPECT_NEAR(above->position.x, 5.0f, 1e-3f);
  EXPECT_NEAR(above->distance, 1.0f, 0.25f);
  EXPECT_FALSE(level.surface.sample_position({5, 10, 5}, 2));
  // The wall's middle is off the surface by more than half its thickness plus the radius.
  EXPECT_FALSE(level.surface.sample_position({0, 0, 0}, 0.5f));
  auto beside = level.surface.sample_position({0, 0, 0}, 3);
  ASSERT_TRUE(beside);
  // The wall's face is at 0.5, so 0.95 means the point found also keeps an agent's width clear of
  // it.
  EXPECT_GE(std::fabs(beside->position.z), 0.95f);
  // The floor ends at 20 in x and z, so its nearest corner is about 113 away, far beyond the reach
  // of 20.
  EXPECT_FALSE(level.surface.sample_position({100, 0, 100}, 20));
}

TEST(NavSurface, PathGoesAroundTheWall) {
  WallLevel level;
  NavPath path = level.surface.calculate_path({0, 0, -5}, {0, 0, 5});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_GT(path.length(), 2 * std::sqrt(8.5f * 8.5f + 5 * 5) - 0.5f);
  for (const Vec3& c : path.corners) {
    if (std::fabs(c.z) < 1.0f) { EXPECT_GT(std::fabs(c.x), 8.0f); }
  }
  // A goal inside a closed box is reachable only in part.
  hw::test::Phone phone;
  hw::test::make_ground(phone.world(), 40);
  for (Vec3 p : {Vec3(10, 1.5f, 6), Vec3(10, 1.5f, 14), Vec3(6, 1.5f, 10), Vec3(14, 1.5f, 10)})
    hw::test::make_box(phone.world(), "Pen", p, p.x == 10 ? Vec3(9, 3, 1) : Vec3(1, 3, 9));
  auto& s = NavSurface::of(phone.world());
  ASSERT_TRUE(s.bake());
  NavPath partial = s.calculate_path({-10, 0, -10}, {10, 0, 10});
  EXPECT_EQ(partial.status, NavPathStatus::Partial);
  EXPECT_GT(glm::length(partial.corners.back() - Vec3(10, 0, 10)), 3.0f);
}

TEST(NavSurface, BakeWithoutGeometryFailsAndSaysWhy) {
  hw::test::Phone phone;
  phone.log().set_capture(true);
  auto r = NavSurface::of(phone.world()).bake();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no level geometry");
  EXPECT_TRUE(phone.log().contains("Navigation bake failed: no level geometry"));
  // A failed bake leaves no surface behind, so even a reach of 100 finds nothing.
  EXPECT_FALSE(NavSurface::of(phone.world()).sample_position({0, 0, 0}, 100));
}

TEST(NavMeshAgent, WalksAroundTheWallToItsGoalAndReportsArrival) {
  WallLevel level;
  NavMeshAgent& agent = level.agent_at({0, 0, -5});
  agent.speed = 3.5f;
  agent.stopping_distance = 0.5f;
  ASSERT_TRUE(agent.set_destination({0, 0, 5}));
  EXPECT_FALSE(agent.path_pending());
  float first = agent.remaining_distance();
  EXPECT_GT(first, 19.0f);
  bool crossed = false;
  float halfway = 0;
  // Twelve seconds at 60 frames a second. At 3.5 m/s that would cover 42 m, about twice the path,
  // so the agent has time to arrive and settle.
  for (int i = 0; i < 60 * 12; ++i) {
    level.phone.frame();
    Vec3 p = agent.transform().position();
    // Inside the wall's footprint, which the agent must not enter on any frame.
    if (std::fabs(p.z) < 0.5f && std::fabs(p.x) < 8.0f) crossed = true;
    float r = agent.remaining_distance();
    EXPECT_GE(p.y, -0.01f);
    EXPECT_LT(p.y, 0.05f);  // on the floor, not on the voxel tops above it
    if (i == 60 * 3) halfway = r;
  }
  EXPECT_FALSE(crossed);
  // Three seconds at 3.5 m/s cover about ten metres of the path.
  EXPECT_NEAR(halfway, first - 3 * agent.speed, 1.5f);
  Vec3 p = agent.transform().position();
  EXPECT_NEAR(glm::length(p - Vec3(0, p.y, 5)), 0.5f, 0.1f);  // arrived at the stopping distance
  EXPECT_LE(agent.remaining_distance(), agent.stopping_distance + 1e-3f);
  EXPECT_LT(glm::length(agent.velocity()), 0.05f);
  // Facing the way it last walked: towards the goal, roughly +Z at the end.
  EXPECT_GT(agent.transform().forward().z, 0.0f);
}

TEST(NavMeshAgent, StopsWhenToldWarpsAndRefusesOffSurfaceStarts) {
  WallLevel level;
  NavMeshAgent& agent = level.agent_at({-15, 0, -15});
  ASSERT_TRUE(agent.set_destination({15, 0, -15}));
  level.phone.run(1.0);
  float moved = agent.transform().position().x + 15;
  EXPECT_GT(moved, 1.0f);
  agent.set_stopped(true);
  // This second lets the agent come to rest; only the next one is measured for drift.
  level.phone.run(1.0);
  float stopped_at = agent.transform().position().x;
  level.phone.run(1.0);
  EXPECT_NEAR(agent.transform().position().x, stopped_at, 1e-3f);
  EXPECT_TRUE(agent.warp({10, 0, 10}));
  // A warp drops the old path, so the agent does not walk back towards its former goal.
  EXPECT_FALSE(agent.has_path());
  EXPECT_NEAR(agent.transform().position().x, 10, 1e-3f);
  EXPECT_FALSE(agent.warp({100, 0, 100}));

  level.phone.log().set_capture(true);
  NavMeshAgent& lost = level.agent_at({0, 50, 0});
  EXPECT_FALSE(lost.is_on_nav_mesh());
  EXPECT_FALSE(lost.set_destination({5, 0, 5}));
  EXPECT_TRUE(level.phone.log().contains("Navigation agent is not on the surface: Agent"));
}

}  // namespace
