// What the benchmark programs share: starting the shared library as a host
// does (reporting the private memory its pre-initialisation takes), their
// main's running of the benchmarks, the repeated texts they measure, and
// the ratio lines printed after the runs: the time of a library run over
// the time of its peer's run, both in seconds per iteration. With
// --benchmark_repetitions the median of the repetitions counts (the
// reported median when only aggregates are reported).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "zuvari/Zuvari.h"

namespace zubench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.iterations <= 0) continue;
      std::string key = r.run_name.function_name;
      if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
      double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_type == Run::RT_Iteration) {
        fSamples[key].push_back(seconds);
      } else if (r.aggregate_name == "median") {
        fMedians[key] = seconds;
      }
    }
  }

  // Seconds per iteration of a run; negative when it did not run.
  double Seconds(const std::string& key) const {
    auto m = fMedians.find(key);
    if (m != fMedians.end()) return m->second;
    auto s = fSamples.find(key);
    if (s == fSamples.end() || s->second.empty()) return -1;
    std::vector<double> v = s->second;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  // Prints "label  ratio" for ours / theirs when both ran.
  void PrintRatio(const std::string& label, const std::string& ours,
                  const std::string& theirs) const {
    double a = Seconds(ours), b = Seconds(theirs);
    if (a < 0 || b <= 0) return;
    std::printf("  %-40s %6.2f\n", label.c_str(), a / b);
  }

 private:
  std::map<std::string, std::vector<double>> fSamples;
  std::map<std::string, double> fMedians;
};

// Anonymous memory of this process in kB (the pages it wrote that no file
// backs: the library's tables and heap), or -1 where the system does not
// tell. Pages of the library file are left out: they are private or shared,
// clean or dirty according to the page cache, not to the library.
inline long PrivateKilobytes() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string key;
  long total = 0;
  bool seen = false;
  while (in >> key) {
    if (key == "Anonymous:") {
      long kb = 0;
      in >> kb;
      total += kb;
      seen = true;
    }
    in.ignore(1 << 12, '\n');
  }
  return seen ? total : -1;
}

// Pre-initialises the library with malloc hooks and prints the private
// memory that took.
inline void StartLibrary() {
  static _t_ZuMemObj hooks = {[](unsigned int n, void*) { return std::malloc(n ? n : 1); },
                              [](void* p, void*) { std::free(p); }, nullptr};
  long before = PrivateKilobytes();
  ZuvariPreInitialize(&hooks);
  long after = PrivateKilobytes();
  if (before >= 0 && after >= 0)
    std::printf("pre-initialisation: %ld kB of private (anonymous) memory\n", after - before);
}

// A benchmark program's main once the library is started: reads the
// benchmark flags (1 on one it does not know), lets `add` register the
// benchmarks made at run time, runs those the flags select and hands the
// reporter to `report` for the ratio lines.
template <class Add, class Report>
int RunBenchmarks(int argc, char** argv, Add add, Report report) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  add();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  report(reporter);
  benchmark::Shutdown();
  return 0;
}

template <class Report>
int RunBenchmarks(int argc, char** argv, Report report) {
  return RunBenchmarks(argc, argv, [] {}, report);
}

// The time of one run of a piece of work, measured over about 0.3 s after
// one warm-up run, for the ratios of peers that are not benchmarks of their
// own.
template <class F>
double SecondsPerRun(F run) {
  run();
  int runs = 0;
  auto t0 = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    run();
    ++runs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (elapsed < 0.3);
  return elapsed / runs;
}

// `unit` again and again, cut at `length` characters.
inline std::vector<uint32_t> Repeated(std::u32string_view unit, size_t length) {
  std::vector<uint32_t> t;
  while (t.size() < length && !unit.empty())
    for (char32_t c : unit)
      if (t.size() < length) t.push_back(uint32_t(c));
  return t;
}

// The same with each byte of `bytes` a character of its own.
inline std::vector<uint32_t> RepeatedBytes(std::string_view bytes, size_t length) {
  std::vector<uint32_t> t;
  while (t.size() < length && !bytes.empty())
    for (char c : bytes)
      if (t.size() < length) t.push_back(uint8_t(c));
  return t;
}

}  // namespace zubench
