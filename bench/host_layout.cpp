// The reference host's layout engine shaping Latin text (character to
// glyph mapping, the substitution features, then the positioning features)
// beside HarfBuzz shaping the same text with the same font and features, at
// 80, 800 and 8,000 characters. Before timing, both must give the same
// glyphs and positions. After the runs the program prints the host's time
// over HarfBuzz's per length.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ZuHostFontFile.h"
#include "tests/host/HostShaping.h"
#include "zuvari/ZuOTFeatureInfo.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "tests/host/HarfBuzzOracle.h"
#endif

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kLengths[] = {80, 800, 8000};

std::vector<uint32_t> Text(int length) {
  return zubench::RepeatedBytes(
      "The office affords a fluffy, final flow of AVATAR Wave Type: Yet To LT AT. "
      "Quick brown foxes jump over lazy dogs; efficient staff fill the fjord. ",
      size_t(length));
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

void BM_HostLayout(benchmark::State& state) {
  HostShaper s;
  if (!s.font) return state.SkipWithError("DejaVu Sans is not installed");
  std::vector<uint32_t> text = Text(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(s.Shape(text));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

#ifdef ZU_HAVE_HARFBUZZ
// Whether the host and HarfBuzz give the same glyphs and the same positions
// for the text. The host's x is, in em, the advance changes of the glyphs
// before plus the glyph's own offset.
bool SameOutput(const std::vector<uint32_t>& text) {
  HostShaper host;
  if (!host.font) return false;
  int n = host.Shape(text);
  hosttest::Shaped hb = hosttest::ShapeHarfBuzz(kFont, text, HB_DIRECTION_LTR, HB_SCRIPT_LATIN);
  if (int(hb.glyphs.size()) != n) return false;
  const double upem = host.font->UnitsPerEm();
  long changes = 0;
  for (int i = 0; i < n; ++i) {
    const ZuRealGlyphPoint& g = host.glyphs[size_t(i)];
    const zuhost::ot::RawPosition& p = hb.pos[size_t(i)];
    if (g.fGlyphID != hb.glyphs[size_t(i)]) return false;
    if (std::abs(g.fX * upem - double(changes + p.xOffset)) > 0.5) return false;
    if (std::abs(-g.fY * upem - double(p.yOffset)) > 0.5) return false;
    changes += p.xAdvance - host.font->Layout().Advance(g.fGlyphID);
  }
  return true;
}

void BM_HarfBuzzShape(benchmark::State& state) {
  std::vector<uint32_t> text = Text(int(state.range(0)));
  if (!SameOutput(text)) return state.SkipWithError("the host and HarfBuzz differ on the text");
  hosttest::HarfBuzzOracle hb(kFont);
  for (auto _ : state) benchmark::DoNotOptimize(hb.Run(text, HB_DIRECTION_LTR, HB_SCRIPT_LATIN));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
#endif

void Lengths(benchmark::internal::Benchmark* b) {
  for (int n : kLengths) b->Arg(n);
}
BENCHMARK(BM_HostLayout)->Apply(Lengths);
#ifdef ZU_HAVE_HARFBUZZ
BENCHMARK(BM_HarfBuzzShape)->Apply(Lengths);
#endif

}  // namespace

int main(int argc, char** argv) {
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter& reporter) {
    std::printf("\nhost time / HarfBuzz time (below 1: the host is faster)\n");
    for (int n : kLengths) {
      std::string length = std::to_string(n);
      reporter.PrintRatio("GSUB+GPOS, " + length + " chars", "BM_HostLayout/" + length,
                          "BM_HarfBuzzShape/" + length);
    }
  });
}
