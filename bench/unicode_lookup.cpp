// Bidi-class and name lookups over every code point, the library's beside
// ICU's, with the ratio of their times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "zuvari/ZuUnicodeData.h"

#if ZU_HAVE_ICU
#include <unicode/uchar.h>
#endif

namespace {

constexpr unsigned kLastCodePoint = 0x10FFFF;

void BM_ZuBidiClass(benchmark::State& state) {
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c = 0; c <= kLastCodePoint; ++c) {
      uint16_t cls = 0;
      int size = 2;
      ZuUDGetCharacterProperty(c, ZuUDBidiClass, &cls, &size);
      sum += cls;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kLastCodePoint + 1));
}
BENCHMARK(BM_ZuBidiClass)->Unit(benchmark::kMillisecond);

void BM_ZuName(benchmark::State& state) {
  char name[128];
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c = 0; c <= kLastCodePoint; ++c) {
      int size = sizeof name;
      ZuUDGetCharacterProperty(c, ZuUDName, name, &size);
      sum += size;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kLastCodePoint + 1));
}
BENCHMARK(BM_ZuName)->Unit(benchmark::kMillisecond);

#if ZU_HAVE_ICU
void BM_ICUBidiClass(benchmark::State& state) {
  for (auto _ : state) {
    unsigned sum = 0;
    for (UChar32 c = 0; c <= UChar32(kLastCodePoint); ++c) sum += u_charDirection(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kLastCodePoint + 1));
}
BENCHMARK(BM_ICUBidiClass)->Unit(benchmark::kMillisecond);

void BM_ICUName(benchmark::State& state) {
  char name[128];
  for (auto _ : state) {
    unsigned sum = 0;
    for (UChar32 c = 0; c <= UChar32(kLastCodePoint); ++c) {
      UErrorCode err = U_ZERO_ERROR;
      sum += u_charName(c, U_UNICODE_CHAR_NAME, name, sizeof name, &err);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (kLastCodePoint + 1));
}
BENCHMARK(BM_ICUName)->Unit(benchmark::kMillisecond);
#endif

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.iterations > 0) fTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* what, const char* ours, const char* theirs) {
    auto a = fTimes.find(ours), b = fTimes.find(theirs);
    if (a == fTimes.end() || b == fTimes.end() || a->second <= 0) return;
    std::printf("%s: ICU time / library time = %.2f\n", what, b->second / a->second);
  }

 private:
  std::map<std::string, double> fTimes;
};

}  // namespace

int main(int argc, char** argv) {
  ZuUDInitialize();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("bidi class", "BM_ZuBidiClass", "BM_ICUBidiClass");
  reporter.PrintRatio("name", "BM_ZuName", "BM_ICUName");
  benchmark::Shutdown();
  return 0;
}
