// The composer's font object on a 1,000-character DejaVu Sans line: cached
// character lookups, and the Latin feature list applied through the
// reference host, beside HarfBuzz shaping the same line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "composer/CalyraFontOT.h"
#include "fonts/ZuFontContextImpl.h"
#include "tests/composer_fonts/RunComposer.h"
#include "tests/host/HostShaping.h"
#include "zuvari/ZuFontCache.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "tests/host/HarfBuzzOracle.h"
#endif

namespace {

// Measures how fast one cached font object answers character lookups and applies substitution
// features. The two library benchmarks each build a Setup, which opens the font through the host
// access, takes the font object from the context's cache and creates a composer to hold the run. A
// null font after construction means set-up stopped early, so callers test it before going on.
// Shape() carries the text through the whole path: characters to glyphs, glyphs into the
// composer's run, features over that run. main starts the library before the first Setup is made.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint32_t> Line() {
  return zubench::RepeatedBytes(
      "The office affords a fluffy, final flow of caf\xC3\xA9 au lait; "
      "efficient staff fill the fjord while quick brown foxes jump. ",
      1000);
}

// A context on the reference host whose font cache made DejaVu Sans's
// object, and a composer whose run is the line.
struct Setup {
  // Each early return leaves font and composer null, and the destructor still runs on that
  // half-filled object; deleting a null composer does nothing.
  Setup() {
    context.Init(&access, nullptr, nullptr, nullptr, &mp);
    if (access.AddPath(kFont) != 1) return;
    ZuFontDict* dict = access.FindFont("DejaVuSans");
    if (!dict) return;
    font = context.Cache()->GetFont(dict);
    composer = new fonttest::RunComposer(&context);
    for (const char* t : hosttest::kLatinSubstFeatures) tags.push_back(t);
  }
  // The composer was built on the context, so it is deleted before the context is terminated.
  ~Setup() {
    delete composer;
    context.Terminate();
  }
  // Nominal strikes, then the features.
  int Shape(const std::vector<uint32_t>& text) {
    std::vector<int> glyphs;
    glyphs.reserve(text.size());
    for (uint32_t c : text) glyphs.push_back(font->GetCodeInfo(c)->GetNominalGlyphID());
    composer->SetRun(font, kZuScriptRoman, 0, glyphs);
    CalyraFeatureSet& set = composer->GetFeatureSet();
    // The composer outlives the call, so tags added by the previous Shape() are cleared first;
    // otherwise the set could grow with each iteration.
    set.Clear();
    // Each feature covers the whole run through its last index: a text of 1,000 characters gives
    // the range 0 to 999.
    for (const char* t : tags) set.Add(hosttest::Tag(t), -1, 0, int(text.size()) - 1);
    font->ApplyFeatures(composer, set, composer->GetLog());
    return composer->GetNumStrikes();
  }
  // The context is given the addresses of access and mp. Members are destroyed in reverse order,
  // so declaring these two first keeps them alive longer than the context.
  zuhost::HostFontAccess access;
  zuhost::HostMultiProcessing mp;
  ZuFontContextImpl context;
  CalyraFont* font = nullptr;
  fonttest::RunComposer* composer = nullptr;
  std::vector<const char*> tags;
};

void BM_CachedCodeInfo(benchmark::State& state) {
  Setup s;
  if (!s.font) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::vector<uint32_t> line = Line();
  // One untimed pass looks up each character first, so the timed loop sees only repeated lookups.
  for (uint32_t c : line) s.font->GetCodeInfo(c);
  for (auto _ : state)
    for (uint32_t c : line) benchmark::DoNotOptimize(s.font->GetCodeInfo(c));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_CachedCodeInfo);

void BM_ApplyLatinFeatures(benchmark::State& state) {
  Setup s;
  if (!s.font) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  std::vector<uint32_t> line = Line();
  for (auto _ : state) benchmark::DoNotOptimize(s.Shape(line));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_ApplyLatinFeatures);

#ifdef ZU_HAVE_HARFBUZZ
void BM_HarfBuzzShapeLine(benchmark::State& state) {
  hosttest::HarfBuzzOracle hb(kFont);
  std::vector<uint32_t> line = Line();
  for (auto _ : state) benchmark::DoNotOptimize(hb.Run(line, HB_DIRECTION_LTR, HB_SCRIPT_LATIN));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(line.size()));
}
BENCHMARK(BM_HarfBuzzShapeLine);
#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter&) {
#ifdef ZU_HAVE_HARFBUZZ
    Setup s;
    if (!s.font) return;
    // Both font objects are made outside the timed lambdas, so the ratio leaves out loading.
    hosttest::HarfBuzzOracle hb(kFont);
    std::vector<uint32_t> line = Line();
    double ours = zubench::SecondsPerRun([&] { s.Shape(line); });
    double theirs =
        zubench::SecondsPerRun([&] { hb.Run(line, HB_DIRECTION_LTR, HB_SCRIPT_LATIN); });
    std::printf("font object lookups + ApplyFeatures / HarfBuzz shaping time ratio: %.2f\n",
                ours / theirs);
#endif
  });
}
