// The reference host's layout engine applying a Latin feature set to a long
// glyph string, beside HarfBuzz shaping the same text with the same font.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ZuHostFontFile.h"
#include "tests/host/HostShaping.h"
#include "zuvari/ZuOTFeatureInfo.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "tests/host/HarfBuzzOracle.h"
#endif

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint32_t> Text() {
  const char* para =
      "The office affords a fluffy, final flow of AVATAR Wave Type: Yet To LT AT. "
      "Quick brown foxes jump over lazy dogs; efficient staff fill the fjord. ";
  std::vector<uint32_t> t;
  while (t.size() < 8000)
    for (const char* p = para; *p; ++p) t.push_back(uint8_t(*p));
  return t;
}

struct HostShaper {
  std::unique_ptr<zuhost::FontFile> font = zuhost::FontFile::Open(kFont);
  std::vector<ZuOTTag> subst = hosttest::Tags(hosttest::kLatinSubstFeatures);
  std::vector<ZuOTTag> pos = hosttest::Tags(hosttest::kPosFeatures);
  std::vector<ZuRealGlyphPoint> glyphs;
  int Shape(const std::vector<uint32_t>& text) {
    glyphs.resize(text.size() * 2);
    hosttest::FillGlyphs(*font, text, glyphs);
    int count = int(text.size());
    hosttest::Substitute(*font, glyphs, &count, subst, "latn");
    ZuOTCallbacks cb{};
    _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTPosition, pos, "latn", &cb);
    int capacity = int(glyphs.size());
    float start[2] = {0, 0};
    font->Layout().Apply(glyphs.data(), &count, &capacity, &info, start);
    return count;
  }
};

#ifdef ZU_HAVE_HARFBUZZ
struct HarfBuzzShaper {
  hosttest::HarfBuzzOracle oracle{kFont};
  int Shape(const std::vector<uint32_t>& text) { return oracle.Run(text, HB_DIRECTION_LTR, HB_SCRIPT_LATIN); }
};
#endif

void BM_HostLayout(benchmark::State& state) {
  HostShaper s;
  if (!s.font) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::vector<uint32_t> text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(s.Shape(text));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HostLayout);

#ifdef ZU_HAVE_HARFBUZZ
void BM_HarfBuzzShape(benchmark::State& state) {
  HarfBuzzShaper s;
  std::vector<uint32_t> text = Text();
  for (auto _ : state) benchmark::DoNotOptimize(s.Shape(text));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HarfBuzzShape);
#endif

template <class S>
double SecondsPerRun(S& s, const std::vector<uint32_t>& text) {
  s.Shape(text);
  int runs = 0;
  auto t0 = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    s.Shape(text);
    ++runs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (elapsed < 0.3);
  return elapsed / runs;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef ZU_HAVE_HARFBUZZ
  HostShaper host;
  if (host.font) {
    HarfBuzzShaper hb;
    std::vector<uint32_t> text = Text();
    double h = SecondsPerRun(host, text), b = SecondsPerRun(hb, text);
    std::printf("host layout / HarfBuzz shaping time ratio: %.2f\n", h / b);
  }
#endif
  return 0;
}
