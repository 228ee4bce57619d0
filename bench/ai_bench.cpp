// The AI layer's frame cost on the match level.
//   ai.agents_100_frame_us     one frame and one physics step of the match level (its
//                              geometry, colliders and baked surface) with 100 crowd agents
//                              chasing four moving players: perceiving (sight cones and line
//                              casts, hearing), thinking, steering, and writing their streams
//   ai.crowd_vs_bare_detour    our crowd stepping alone (no perception, no streams) against a
//                              bare dtCrowd update of the same agents with the same targets on
//                              the same surface, measured in the same run
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/ai/agent.hpp"
#include "engine/ai/crowd.hpp"
#include "engine/ai/perception.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_surface.hpp"
#include "engine/network/net_stream.hpp"
#include "engine/physics/collider.hpp"
#include "game/match/weeper.hpp"
#include "game/scenes/level_data.hpp"
#include "game/scenes/object_description.hpp"

namespace {

using namespace hw::engine;
constexpr float kStep = 0.02f;  // one frame holding exactly one physics step
constexpr int kAgents = 100;

std::string level_path() { return std::string(HW_BENCH_ASSETS_DIR) + "/levels/match.json"; }

// The match level's objects and surface, without the rest of the scene.
struct MatchLevel {
  World world;
  bool ok = false;
  MatchLevel() {
    auto level = hw::game::scenes::load_level_file(level_path());
    if (!level) return;
    world.build([&] {
      for (const auto& d : level->objects) hw::game::scenes::build_object(world, d);
    });
    ok = static_cast<bool>(NavSurface::of(world).bake());
  }
  // A point of the surface on a ring around the clearing south of the house.
  Vec3 ring(int i, int n, float radius) const {
    float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    Vec3 p(-10 + radius * std::cos(a), 0, -10 + radius * std::sin(a));
    auto hit = NavSurface::of(const_cast<World&>(world)).sample_position(p, 6);
    return hit ? hit->position : p;
  }
};

struct Chase : MatchLevel {
  std::vector<AiTarget*> players;
  std::vector<AiAgent*> agents;
  double t = 0;
  Chase() {
    if (!ok) return;
    world.build([&] {
      for (int i = 0; i < 4; ++i) {
        auto& o = world.create_object("player" + std::to_string(i));
        o.transform().set_position(ring(i, 4, 4));
        auto& c = o.add_component<CapsuleCollider>();
        c.center = {0, 0.9f, 0};
        c.set_trigger(true);
        players.push_back(&o.add_component<AiTarget>());
      }
      for (int i = 0; i < kAgents; ++i) {
        auto& o = world.create_object("Zombie");
        o.transform().set_position(ring(i, kAgents, 22));
        o.transform().set_forward(Vec3(10, 0, 10) - o.transform().position());
        auto& a = o.add_component<AiAgent>();
        a.kind = hw::game::zombie_kind();
        a.kind.sight.range = 40;
        a.kind.lose_sight_s = 100;
        agents.push_back(&a);
      }
    });
    for (int i = 0; i < 100; ++i) frame();
  }
  void frame() {
    // The players run in a circle, so the agents keep steering and hearing them.
    t += kStep;
    for (std::size_t i = 0; i < players.size(); ++i) {
      float a = static_cast<float>(t * 0.6 + 1.57 * static_cast<double>(i));
      players[i]->transform().set_position(Vec3(-10 + 4 * std::cos(a), 0, -10 + 4 * std::sin(a)));
    }
    world.step(kStep);
    // What the owner writes for the copies each frame.
    for (AiAgent* a : agents) {
      NetStream s;
      a->on_serialize_view(s);
      benchmark::DoNotOptimize(s.count());
    }
  }
  int chasing() const {
    int n = 0;
    for (AiAgent* a : agents) n += a->state() == AiState::Chase || a->state() == AiState::Attack;
    return n;
  }
};

void BM_Agents100Frame(benchmark::State& state) {
  Chase c;
  if (!c.ok || c.chasing() < kAgents / 2) {
    state.SkipWithError("the match level did not load, or the agents are not chasing");
    return;
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    c.frame();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["chasing"] = c.chasing();
}
BENCHMARK(BM_Agents100Frame)->UseManualTime()->Repetitions(5);

// The same 100 agents and targets in our crowd and in a bare dtCrowd.
struct Crowds : MatchLevel {
  std::vector<int> ours;
  dtCrowd* bare = nullptr;
  std::vector<int> bare_idx;
  std::vector<Vec3> a_goal, b_goal;
  int steps = 0;
  Crowds() {
    if (!ok) return;
    AiCrowd& crowd = AiCrowd::of(world);
    CrowdAgentParams p;
    bare = dtAllocCrowd();
    const dtNavMesh* mesh = NavSurface::of(world).query()->getAttachedNavMesh();
    bare->init(AiCrowd::kMaxAgents, 2.0f, const_cast<dtNavMesh*>(mesh));
    dtQueryFilter* f = bare->getEditableFilter(0);
    *f = NavSurface::of(world).filter();
    const dtCrowdAgentParams d = to_detour(p);  // the same parameters as ours
    for (int i = 0; i < kAgents; ++i) {
      Vec3 at = ring(i, kAgents, 22), goal = ring(i + kAgents / 2, kAgents, 22);
      a_goal.push_back(goal);
      b_goal.push_back(at);
      if (auto h = crowd.add(world, at, p)) ours.push_back(*h);
      bare_idx.push_back(bare->addAgent(&at.x, &d));
    }
    retarget();
  }
  ~Crowds() { dtFreeCrowd(bare); }
  // Every agent heads across the ring; every 6 s they turn back.
  void retarget() {
    bool back = (steps / 300) % 2 == 1;
    AiCrowd& crowd = AiCrowd::of(world);
    const dtQueryFilter* f = bare->getFilter(0);
    const float ext[3] = {2, 4, 2};
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const Vec3& g = back ? b_goal[i] : a_goal[i];
      crowd.move_to(world, ours[i], g);
      dtPolyRef ref = 0;
      float nearest[3];
      bare->getNavMeshQuery()->findNearestPoly(&g.x, ext, f, &ref, nearest);
      bare->requestMoveTarget(bare_idx[i], ref, nearest);
    }
  }
  void tick() {
    if (++steps % 300 == 0) retarget();
  }
};

void BM_CrowdOurs(benchmark::State& state) {
  Crowds local;
  Crowds* c = &local;
  if (!c->ok || c->ours.size() != static_cast<std::size_t>(kAgents)) {
    state.SkipWithError("the crowd did not take every agent");
    return;
  }
  AiCrowd& crowd = AiCrowd::of(c->world);
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    crowd.step(c->world, kStep);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    c->tick();
  }
}
BENCHMARK(BM_CrowdOurs)->UseManualTime()->Iterations(1500)->Repetitions(5);

void BM_CrowdBareDetour(benchmark::State& state) {
  Crowds c;
  if (!c.ok) {
    state.SkipWithError("the match level did not load");
    return;
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    c.bare->update(kStep, nullptr);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    c.tick();
  }
}
BENCHMARK(BM_CrowdBareDetour)->UseManualTime()->Iterations(1500)->Repetitions(5);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  f.add("ai.agents_100_frame_us", r.real_ns("BM_Agents100Frame") / 1000.0, "us");
  f.add("ai.crowd_bare_detour_us", r.real_ns("BM_CrowdBareDetour") / 1000.0, "us");
  f.add("ai.crowd_vs_bare_detour", r.real_ns("BM_CrowdOurs") / r.real_ns("BM_CrowdBareDetour"), "x");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
