// Persisting a store of 10 000 keys, against the bare limit: one write and one fsync of
// the same number of bytes to a file in the same folder. The difference is the encoding,
// the temp-file rename and the folder sync that make a persist crash-safe.
//
// Files go to $HW_BENCH_DIR (bench/report points it into the build folder, so the syncs
// hit the disk the game's data would live on), else the system temp folder.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_figures.hpp"
#include "engine/core/log_categories.hpp"
#include "engine/prefs/prefs_store.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kKeys = 10000;

// A scratch folder for one benchmark, removed when it ends.
class ScratchDir {
 public:
  ScratchDir() {
    const char* base = std::getenv("HW_BENCH_DIR");
    fs::path root = base && *base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(root);
    std::string templ = (root / "prefs-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = templ;
  }
  ~ScratchDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A store shaped like a player's: keys of game-like length, a third each ints, floats and
// short strings.
void fill(hw::engine::PrefsStore& s) {
  char key[32];
  for (int i = 0; i < kKeys; ++i) {
    std::snprintf(key, sizeof key, "SettingKey%05d", i);
    switch (i % 3) {
      case 0: s.set_int(key, i * 7); break;
      case 1: s.set_float(key, static_cast<float>(i) * 0.25f); break;
      default: s.set_string(key, "value of " + std::to_string(i)); break;
    }
  }
}

std::size_t persisted_size() {
  ScratchDir dir;
  hw::Logger log;
  auto s = hw::engine::PrefsStore::open((dir.path() / "prefs.bin").string(), log);
  if (!s) std::abort();
  fill(*s);
  if (!s->persist()) std::abort();
  return static_cast<std::size_t>(fs::file_size(dir.path() / "prefs.bin"));
}

void BM_PrefsPersist10k(benchmark::State& state) {
  ScratchDir dir;
  hw::Logger log;
  auto opened = hw::engine::PrefsStore::open((dir.path() / "prefs.bin").string(), log);
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  auto& s = *opened;
  fill(s);
  std::int32_t n = 0;
  for (auto _ : state) {
    s.set_int("SettingKey00000", ++n);  // a frame's worth of change, so there is work to do
    if (auto r = s.persist(); !r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(fs::file_size(dir.path() / "prefs.bin"));
}

void BM_RawWriteSync(benchmark::State& state) {
  ScratchDir dir;
  const std::string bytes(persisted_size(), 'x');
  const std::string path = (dir.path() / "raw.bin").string();
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("raw write failed");
      if (fd >= 0) ::close(fd);
      break;
    }
    ::close(fd);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_PrefsPersist10k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_RawWriteSync)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5);

void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
  const double persist_ns = r.real_ns("BM_PrefsPersist10k");
  const double raw_ns = r.real_ns("BM_RawWriteSync");
  f.add("prefs.persist_10k_ms", persist_ns / 1e6, "ms");
  f.add("prefs.persist_vs_raw_write", persist_ns / raw_ns, "x");
}

}  // namespace

HW_BENCH_MAIN_WITH_FIGURES(figures)
