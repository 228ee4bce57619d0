// Per-frame cost of the component loop, of delayed calls, of routines and of a scene
// switch, each against the bare limit measured beside it where there is one: a plain loop
// of the same virtual calls, a bare priority queue of callbacks, plain deletes.
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/core/world.hpp"

// Outside the anonymous namespace on purpose: classes the compiler can see all of can be
// devirtualised, and the bare loop would then measure no virtual call at all.
namespace hw::bench::engine_bare {

struct Base {
  virtual ~Base() = default;
  virtual void update() = 0;
};
struct LeafA : Base {
  int ticks = 0;
  void update() override { ++ticks; }
};
struct LeafB : Base {
  int ticks = 0;
  void update() override { ticks += 2; }
};
struct LeafC : Base {
  int ticks = 0;
  void update() override { ticks += 3; }
};
struct LeafD : Base {
  int ticks = 0;
  void update() override { ticks += 4; }
};

// A plain object of about a scene object's shape: a name and owned parts.
struct PlainPart {
  virtual ~PlainPart() = default;
  int ticks = 0;
};
struct PlainObject {
  std::string name;
  std::vector<std::unique_ptr<PlainPart>> parts;
};

}  // namespace hw::bench::engine_bare

namespace {

using namespace hw::engine;
namespace bare = hw::bench::engine_bare;
constexpr int kComponents = 10000;
constexpr int kCalls = 100000;
constexpr int kSceneObjects = 10000;
constexpr int kRoutines = 1000;

// Four component classes, made in turn, like the bare loop's four leaf classes.
struct TickA : Component {
  int ticks = 0;
  void update() override { ++ticks; }
  void Fire() { ++ticks; }
  static void declare_methods(MethodTable& t) { t.add("Fire", &TickA::Fire); }
};
struct TickB : Component {
  int ticks = 0;
  void update() override { ticks += 2; }
};
struct TickC : Component {
  int ticks = 0;
  void update() override { ticks += 3; }
};
struct TickD : Component {
  int ticks = 0;
  void update() override { ticks += 4; }
};

void add_tick(GameObject& o, int i) {
  switch (i % 4) {
    case 0: o.add_component<TickA>(); break;
    case 1: o.add_component<TickB>(); break;
    case 2: o.add_component<TickC>(); break;
    default: o.add_component<TickD>(); break;
  }
}

void BM_WorldFrame10k(benchmark::State& state) {
  World world;
  world.build([&] {
    for (int i = 0; i < kComponents; ++i) add_tick(world.create_object("o"), i);
  });
  world.step(0.001f);                       // first frame runs the starts
  for (auto _ : state) world.step(0.001f);  // below the fixed step: frame steps only, mostly
}
BENCHMARK(BM_WorldFrame10k)->Repetitions(5);

// What a frame costs with nothing in it: the fixed part of the figures above.
void BM_EmptyWorldFrame(benchmark::State& state) {
  World world;
  for (auto _ : state) world.step(0.001f);
}
BENCHMARK(BM_EmptyWorldFrame)->Repetitions(5);

// The same virtual calls through base pointers to separately allocated objects of four
// classes. The pointers pass through DoNotOptimize, so the optimiser knows nothing of
// their types (objdump -d shows an indirect call through the vtable in the loop).
void BM_BareVirtualLoop10k(benchmark::State& state) {
  std::vector<std::unique_ptr<bare::Base>> items;
  for (int i = 0; i < kComponents; ++i) {
    switch (i % 4) {
      case 0: items.push_back(std::make_unique<bare::LeafA>()); break;
      case 1: items.push_back(std::make_unique<bare::LeafB>()); break;
      case 2: items.push_back(std::make_unique<bare::LeafC>()); break;
      default: items.push_back(std::make_unique<bare::LeafD>()); break;
    }
  }
  std::vector<bare::Base*> raw;
  for (auto& p : items) raw.push_back(p.get());
  benchmark::DoNotOptimize(raw.data());
  for (auto _ : state) {
    for (bare::Base* b : raw) b->update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareVirtualLoop10k)->Repetitions(5);

void BM_DelayedCalls100k(benchmark::State& state) {
  World world;
  auto& c = world.create_object("o").add_component<TickA>();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) c.invoke("Fire", static_cast<float>(i % 100) * 0.001f);
    world.delayed_calls().flush(world.time().time() + 1.0);
  }
  benchmark::DoNotOptimize(c.ticks);
}
BENCHMARK(BM_DelayedCalls100k)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_BareHeap100k(benchmark::State& state) {
  struct E {
    double due;
    std::uint64_t seq;
    std::function<void()> fn;
    bool operator<(const E& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  int ticks = 0;
  for (auto _ : state) {
    std::priority_queue<E> q;
    for (int i = 0; i < kCalls; ++i)
      q.push(E{static_cast<double>(i % 100) * 0.001, static_cast<std::uint64_t>(i), [&ticks] { ++ticks; }});
    while (!q.empty()) {
      q.top().fn();
      q.pop();
    }
  }
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_BareHeap100k)->Repetitions(5)->Unit(benchmark::kMillisecond);

// ---- scene switch: a scene of 10,000 objects, each with a component, unloaded for an
// empty one.

void BM_SceneSwitch10k(benchmark::State& state) {
  World world;
  world.scenes().add(0, "Full", [](World& w) {
    for (int i = 0; i < kSceneObjects; ++i) add_tick(w.create_object("o"), i);
  });
  world.scenes().add(1, "Empty", [](World&) {});
  for (auto _ : state) {
    state.PauseTiming();
    world.scenes().load(0);
    world.step(0.001f);
    world.step(0.001f);  // the full scene has started and stepped
    state.ResumeTiming();
    world.scenes().load(1);
    world.step(0.001f);  // switches at the end of this frame
  }
  if (world.object_count() != 0) state.SkipWithError("the empty scene kept objects");
}
BENCHMARK(BM_SceneSwitch10k)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_PlainDeletes10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<bare::PlainObject*> objects;
    objects.reserve(kSceneObjects);
    for (int i = 0; i < kSceneObjects; ++i) {
      auto* o = new bare::PlainObject{"o", {}};
      o->parts.push_back(std::make_unique<bare::PlainPart>());
      objects.push_back(o);
    }
    benchmark::DoNotOptimize(objects.data());
    state.ResumeTiming();
    for (bare::PlainObject* o : objects) delete o;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainDeletes10k)->Repetitions(5)->Unit(benchmark::kMillisecond);

// ---- routines: one frame with 1,000 live routines, every one of them waiting.

struct Waiter : Component {
  Routine wait_long() {
    for (;;) co_await wait_seconds(3600.0f);
  }
  void on_first_active() override { start_routine(wait_long()); }
};

void BM_Routines1000Waiting(benchmark::State& state) {
  World world;
  world.build([&] {
    for (int i = 0; i < kRoutines; ++i) world.create_object("w").add_component<Waiter>();
  });
  world.step(0.001f);  // the routines start
  if (world.routines().size() != static_cast<std::size_t>(kRoutines)) state.SkipWithError("routines did not start");
  for (auto _ : state) world.step(0.001f);
}
BENCHMARK(BM_Routines1000Waiting)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  double frame = r.real_ns("BM_WorldFrame10k");
  double bare_loop = r.real_ns("BM_BareVirtualLoop10k");
  f.add("engine.update_ns_per_component", frame / kComponents, "ns");
  f.add("engine.update_vs_virtual_loop", frame / bare_loop, "x");
  f.add("engine.empty_frame_ns", r.real_ns("BM_EmptyWorldFrame"), "ns");
  double delayed = r.real_ns("BM_DelayedCalls100k");
  double heap = r.real_ns("BM_BareHeap100k");
  f.add("engine.delayed_call_ns", delayed / kCalls, "ns");
  f.add("engine.delayed_vs_heap", delayed / heap, "x");
  double scene = r.real_ns("BM_SceneSwitch10k");
  f.add("engine.scene_switch_10k_ms", scene / 1e6, "ms");
  f.add("engine.scene_switch_vs_delete", scene / r.real_ns("BM_PlainDeletes10k"), "x");
  f.add("engine.routines_1000_us", r.real_ns("BM_Routines1000Waiting") / 1e3, "us");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
