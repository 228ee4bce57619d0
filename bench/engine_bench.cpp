// Per-frame cost of the component loop and of delayed calls, each against the bare limit
// measured beside it: a plain loop of the same virtual calls, and a bare priority queue
// of callbacks.
#include <functional>
#include <memory>
#include <queue>
#include <vector>

#include "bench/bench_figures.hpp"
#include "engine/core/world.hpp"

namespace {

using namespace hw::engine;
constexpr int kComponents = 10000;
constexpr int kCalls = 100000;

struct Trivial : Component {
  int ticks = 0;
  void update() override { ++ticks; }
  void Fire() { ++ticks; }
  static void declare_methods(MethodTable& t) { t.add("Fire", &Trivial::Fire); }
};

void BM_WorldFrame10k(benchmark::State& state) {
  World world;
  world.build([&] {
    for (int i = 0; i < kComponents; ++i) world.create_object("o").add_component<Trivial>();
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

struct Base {
  virtual ~Base() = default;
  virtual void update() = 0;
};
struct Leaf : Base {
  int ticks = 0;
  void update() override { ++ticks; }
};

void BM_BareVirtualLoop10k(benchmark::State& state) {
  std::vector<std::unique_ptr<Base>> items;
  for (int i = 0; i < kComponents; ++i) items.push_back(std::make_unique<Leaf>());
  std::vector<Base*> raw;
  for (auto& p : items) raw.push_back(p.get());
  for (auto _ : state) {
    for (Base* b : raw) b->update();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareVirtualLoop10k)->Repetitions(5);

void BM_DelayedCalls100k(benchmark::State& state) {
  World world;
  auto& c = world.create_object("o").add_component<Trivial>();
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

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  double frame = r.real_ns("BM_WorldFrame10k");
  double bare = r.real_ns("BM_BareVirtualLoop10k");
  f.add("engine.update_ns_per_component", frame / kComponents, "ns");
  f.add("engine.update_vs_virtual_loop", frame / bare, "x");
  f.add("engine.empty_frame_ns", r.real_ns("BM_EmptyWorldFrame"), "ns");
  double delayed = r.real_ns("BM_DelayedCalls100k");
  double heap = r.real_ns("BM_BareHeap100k");
  f.add("engine.delayed_call_ns", delayed / kCalls, "ns");
  f.add("engine.delayed_vs_heap", delayed / heap, "x");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
