// Bone evaluation and blending of a match's bodies: four player avatars walking (the walk
// and the run blended by their ground speed, one of them fading from idle into the walk
// each time round) and the Weeper blending its search, walk and chase, each posed and its
// skinning matrices made once per iteration, as the late step and the renderer do every
// frame (a pose is sampled when it is read).
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/anim/animator.hpp"
#include "engine/anim/skeletal_animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"
#include "game/avatar/humanoid.hpp"
#include "game/match/match_bodies.hpp"

namespace {

using namespace hw::engine;

anim::ControllerRef states(std::vector<std::string> names) {
  auto c = std::make_shared<anim::AnimatorController>();
  for (auto& n : names) c->states.push_back(anim::make_clip(n, 1.0f, true));
  c->default_state = c->states.front()->name;
  return c;
}

void BM_SkinnedBodiesFourPlayersAndWeeper(benchmark::State& state) {
  WorldSettings ws;
  ws.name = "bench";
  World w(ws);
  std::vector<anim::Animator*> animators;
  std::vector<anim::SkeletalAnimator*> bodies;
  w.build([&] {
    for (int i = 0; i < 5; ++i) {
      GameObject& o = w.create_object(i < 4 ? "Avatar" : "Weeper");
      auto& a = o.add_component<anim::Animator>();
      a.controller = states({"Walk", "Idle", "Kill", "Dead"});
      auto& s = o.add_component<anim::SkeletalAnimator>();
      if (i < 4) {
        auto body = hw::game::humanoid_body(w, i);
        s.set_body(body->skeleton, body->motions);
        a.set_float(hw::game::body_params::kGroundSpeed, 1.5f + 1.1f * static_cast<float>(i));
      } else {
        auto body = std::make_shared<hw::game::WeeperBodyData>(hw::game::generate_weeper(hw::game::kWeeperSeed));
        s.set_body(body->skeleton, hw::game::weeper_motions("velocity", 0.5f, 1.5f, "Kill"));
        a.set_float("velocity", 0.9f);
      }
      animators.push_back(&a);
      bodies.push_back(&s);
    }
  });
  w.step(0.02f);
  int frame = 0;
  for (auto _ : state) {
    // One avatar starts its walk again now and then: a fade is part of a normal frame.
    if (++frame % 30 == 0) {
      animators[0]->play("Idle");
      bodies[0]->evaluate(0.0f);
      animators[0]->play("Walk");
    }
    for (anim::Animator* a : animators) a->set_float("velocity", a->get_float("velocity"));
    // Each body's pose is sampled when its skinning matrices are read, as the renderer does.
    for (anim::SkeletalAnimator* s : bodies) {
      s->evaluate(1.0f / 60.0f);
      benchmark::DoNotOptimize(s->skin_matrices().data());
    }
  }
}
BENCHMARK(BM_SkinnedBodiesFourPlayersAndWeeper)->Repetitions(5);

// Making every body the game shows: the four characters (skeleton, meshes and clips) and
// the Weeper. Cheap enough to make at start rather than load from the content cache.
void BM_GenerateEveryBody(benchmark::State& state) {
  for (auto _ : state) {
    for (int c = 0; c < 4; ++c) {
      auto body = hw::game::generate_humanoid(hw::game::character_look(c), hw::game::kBodySeed);
      benchmark::DoNotOptimize(body.parts[0].get());
    }
    auto weeper = hw::game::generate_weeper(hw::game::kWeeperSeed);
    auto motions = hw::game::weeper_motions("velocity", 0.5f, 1.5f, "Kill");
    benchmark::DoNotOptimize(weeper.parts[0].get());
    benchmark::DoNotOptimize(motions.data());
  }
}
BENCHMARK(BM_GenerateEveryBody)->Unit(benchmark::kMillisecond)->Repetitions(3);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  f.add("anim.skinned_4_players_us", r.real_ns("BM_SkinnedBodiesFourPlayersAndWeeper") / 1000.0, "us");
  f.add("anim.generate_bodies_ms", r.real_ns("BM_GenerateEveryBody") / 1e6, "ms");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
