// One frame of 500 localised labels re-reading the language, against the same world with
// 500 plain labels (the frame's fixed part: clock, input, the interface event system).
// Allocations are counted by replacing the global operator new in this program only:
// the labels' figure is the count per frame of the settled localised world minus the
// plain one, divided by 500.
#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/bench_figures.hpp"
#include "engine/core/game_object.hpp"
#include "engine/ui/ui_factory.hpp"
#include "game/core/localised_label.hpp"
#include "game/core/pref_keys.hpp"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// GCC cannot see that these pair with the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace hw;
constexpr int kLabels = 500;
constexpr float kFrame_s = 1.0f / 60.0f;

// Texts long enough to live on the heap, so a needless reassignment would show.
const game::FourTexts kTexts{"Подключение к серверу региона", "Connecting to the region server",
                             "Conectando ao servidor da região", "Підключення до сервера регіону"};

void build_labels(engine::World& w, bool localised) {
  w.build([&] {
    engine::GameObject& canvas = engine::ui::make_canvas(w, "Canvas");
    for (int i = 0; i < kLabels; ++i) {
      bool rich = i % 2 == 1;
      engine::GameObject& o = engine::ui::make_text(w, canvas, "Label", {}, "",
                                                    rich ? engine::ui::TextKind::Rich : engine::ui::TextKind::Plain);
      if (!localised) continue;
      switch (i % 4) {
        case 0: game::localise<game::TextLanguage>(o, kTexts); break;
        case 1: game::localise<game::TextLanguageMultiplayer>(o, kTexts); break;
        case 2: game::localise<game::TextLanguagePing>(o, kTexts); break;
        default: game::localise<game::texttmpstore>(o, kTexts); break;
      }
    }
  });
  game::keys::set(w.prefs(), game::keys::kLanguage, "Eng");
  w.run_frames(3, kFrame_s);  // starts, then settled texts
}

void run_frames(benchmark::State& state, bool localised) {
  engine::World w;
  build_labels(w, localised);
  long frames = 0;
  long before = g_allocations.load();
  for (auto _ : state) {
    w.step(kFrame_s);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames);
}

void BM_LocalisedLabels500(benchmark::State& state) { run_frames(state, true); }
void BM_PlainLabels500(benchmark::State& state) { run_frames(state, false); }
BENCHMARK(BM_LocalisedLabels500)->Repetitions(5);
BENCHMARK(BM_PlainLabels500)->Repetitions(5);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  f.add("ui.localised_labels_500_us", r.real_ns("BM_LocalisedLabels500") / 1000.0, "us");
  f.add("ui.plain_labels_500_us", r.real_ns("BM_PlainLabels500") / 1000.0, "us");
  f.add("ui.localised_label_allocs_per_frame",
        (r.counter("BM_LocalisedLabels500", "allocs_per_frame") - r.counter("BM_PlainLabels500", "allocs_per_frame")) /
            kLabels,
        "allocs");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
