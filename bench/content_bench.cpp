// Generated content: a first start makes everything the game generates (sounds, textures,
// meshes) and writes it to the content cache; a later start loads it back. The first start
// is held to its goal (content.generate_all_ms); the warm load is what every later start
// pays (content.warm_load_ms).
//
// Files go to $HW_BENCH_DIR (bench/report points it into the build folder).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "bench/bench_figures.hpp"
#include "engine/content/content_cache.hpp"
#include "game/content/generated_content.hpp"

namespace {

namespace fs = std::filesystem;
using hw::engine::content::ContentCache;
using hw::engine::content::ContentCatalog;

fs::path scratch_dir() {
  const char* base = std::getenv("HW_BENCH_DIR");
  fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
  fs::create_directories(root);
  std::string templ = (root / "content-bench-XXXXXX").string();
  if (!::mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  return templ;
}

ContentCatalog catalog() {
  ContentCatalog c;
  hw::game::add_generated_content(c);
  return c;
}

// A first start: an empty cache folder, everything generated and written.
void BM_GenerateAll(benchmark::State& state) {
  ContentCatalog all = catalog();
  for (auto _ : state) {
    state.PauseTiming();
    fs::path dir = scratch_dir();
    state.ResumeTiming();
    ContentCache cache(dir.string());
    int made = all.prepare_all(cache);
    benchmark::DoNotOptimize(made);
    state.PauseTiming();
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.counters["products"] = double(all.size());
}
BENCHMARK(BM_GenerateAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A later start: the same folder, everything loaded and checked.
void BM_WarmLoad(benchmark::State& state) {
  ContentCatalog all = catalog();
  fs::path dir = scratch_dir();
  {
    ContentCache first(dir.string());
    all.prepare_all(first);
  }
  for (auto _ : state) {
    ContentCache cache(dir.string());
    int made = all.prepare_all(cache);
    if (made != 0) state.SkipWithError("a warm start generated content");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_WarmLoad)->Unit(benchmark::kMillisecond)->Repetitions(5);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  f.add("content.generate_all_ms", r.real_ns("BM_GenerateAll") / 1e6, "ms");
  f.add("content.warm_load_ms", r.real_ns("BM_WarmLoad") / 1e6, "ms");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
