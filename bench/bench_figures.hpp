#pragma once
// The shared main of the bench programs. It runs the registered benchmarks with the usual
// table on stderr, then lets the program turn the measured runs into figures, printed on
// stdout one per line as "<name> <value> <unit>". bench/report forwards exactly those
// lines, so a new bench program needs no change to the script.
//
//   static void figures(const hw::bench::Results& r, hw::bench::Figures& f) {
//     f.add("engine.update_ns_per_component", r.real_ns("BM_Update") / 10000, "ns");
//   }
//   HW_BENCH_MAIN_WITH_FIGURES(figures)
//
// Figures are medians over repetitions, so give ratio benchmarks ->Repetitions(n). Runs are
// randomly interleaved by default (a figure and its baseline then share the machine's
// noisy moments); pass --benchmark_enable_random_interleaving=false to turn that off.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hw::bench {

class Results {
 public:
  // Median real time of one iteration, in nanoseconds, over the repetitions of the named
  // benchmark: its function name plus "/args" when it has arguments, as in the table but
  // without the "/repeats:", "/real_time" and similar suffixes. NaN when it did not run.
  double real_ns(std::string_view name) const { return median(name, ""); }

  // Median of a user counter (as reported, after its flags are applied). NaN when absent.
  double counter(std::string_view name, std::string_view counter_name) const { return median(name, counter_name); }

  void add(const benchmark::BenchmarkReporter::Run& run) {
    if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred) return;
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    auto& entry = runs_[name];
    if (run.iterations > 0) entry[""].push_back(run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations));
    for (const auto& [k, c] : run.counters) entry[k].push_back(c.value);
  }

 private:
  double median(std::string_view name, std::string_view key) const {
    auto it = runs_.find(std::string(name));
    if (it == runs_.end()) return NAN;
    auto jt = it->second.find(std::string(key));
    if (jt == it->second.end() || jt->second.empty()) return NAN;
    std::vector<double> v = jt->second;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::map<std::string, std::map<std::string, std::vector<double>>> runs_;
};

class Figures {
 public:
  // A figure whose inputs did not run (filtered out, or failed) is left out, with a note.
  void add(std::string_view name, double value, std::string_view unit) {
    if (!std::isfinite(value)) {
      std::fprintf(stderr, "figure %.*s: not measured\n", static_cast<int>(name.size()), name.data());
      return;
    }
    std::printf("%.*s %.4g %.*s\n", static_cast<int>(name.size()), name.data(), value, static_cast<int>(unit.size()),
                unit.data());
    std::fflush(stdout);
  }
};

using FigureFn = std::function<void(const Results&, Figures&)>;

// The benchmark table goes to stderr so that stdout carries figure lines only.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(Results& results) : ConsoleReporter(OO_Tabular), results_(results) {
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) results_.add(r);
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  Results& results_;
};

inline int main_with_figures(int argc, char** argv, const FigureFn& figures) {
  std::vector<char*> args(argv, argv + argc);
  bool interleave_given = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with("--benchmark_enable_random_interleaving")) interleave_given = true;
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (!interleave_given) args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  Results results;
  CollectingReporter reporter(results);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Figures out;
  figures(results, out);
  return 0;
}

}  // namespace hw::bench

#define HW_BENCH_MAIN_WITH_FIGURES(fn) \
  int main(int argc, char** argv) { return ::hw::bench::main_with_figures(argc, argv, fn); }
