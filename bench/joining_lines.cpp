// Composed Arabic (Noto Naskh Arabic) and Urdu (Noto Nastaliq Urdu) lines:
// the library's bidi resolution and composition on the reference host,
// beside GNU FriBidi's levels plus HarfBuzz's hb_shape of the same line.
// After the runs the ratio of the two times is printed per line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchHostComposer.h"
#include "BenchSupport.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuUnicodeData.h"

#if defined(ZU_HAVE_HARFBUZZ) && defined(ZU_HAVE_FRIBIDI)
#include <fribidi.h>

#include "tests/host/HarfBuzzOracle.h"
#define ZU_HAVE_PEERS 1
#endif

namespace {

struct LineFont {
  const char* fName;
  const char* fPostScript;
  const char* fPath;
  unsigned short fLanguage;  // the composer's language row
  const char* fHbLanguage;
  std::u32string fWords;
};
const LineFont kLines[] = {
    {"Arabic", "NotoNaskhArabic-Regular",
     "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", 1, "ar",
     U"\u0628\u0650\u0633\u0652\u0645\u0650 \u0627\u0644\u0644\u0651\u064E\u0647\u0650 "
     U"\u0627\u0644\u0631\u0651\u064E\u062D\u0652\u0645\u064E\u0646\u0650 \u0644\u0627 "
     U"\u0643\u062A\u0627\u0628 \u0645\u0624\u0645\u0646 \u0633\u0644\u0627\u0645 "},
    {"Urdu", "NotoNastaliqUrdu-Regular",
     "/usr/share/fonts/truetype/noto/NotoNastaliqUrdu-Regular.ttf", 62, "ur",
     U"\u0627\u0631\u062F\u0648 \u06C1\u06D2 \u067E\u0627\u06A9\u0633\u062A\u0627\u0646 "
     U"\u06A9\u06CC \u0642\u0648\u0645\u06CC \u0632\u0628\u0627\u0646 "},
};

std::vector<uint32_t> Line(const LineFont& f) { return zubench::Repeated(f.fWords, 200); }

// The composer on the reference host with the line's font and language,
// the levels the library resolves first.
struct Composer : zubench::HostComposer {
  explicit Composer(const LineFont& f) : HostComposer(f.fPath, f.fPostScript, Line(f)) {
    if (!composer) return;
    info.fScripts[dict] = {-1, 0, 4};
    style.fKashidas = true;
    style.fLanguage = f.fLanguage;
    for (uint32_t c : text) {
      uint16_t cls = 0;
      int size = int(sizeof cls);
      ZuUDGetCharacterProperty(c, ZuUDBidiClass, &cls, &size);
      classes.push_back(short(cls));
    }
    resolved.resize(text.size());
  }
  int Compose() {
    ZuDSResolveDirections(1, classes.data(), levels.data(), resolved.data(), int(text.size()),
                          nullptr, ZuDSUC24Current);
    return HostComposer::Compose(1);
  }
  std::vector<short> classes, resolved;
};

void BM_ComposeLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  Composer c(f);
  zubench::ComposeLineBench(state, c.composer, f.fName, f.fPostScript, c.text.size(),
                            [&] { return c.Compose(); });
}
BENCHMARK(BM_ComposeLine)->Arg(0)->Arg(1);

#ifdef ZU_HAVE_PEERS
// FriBidi's levels, then hb_shape of the line in its direction.
struct Peers {
  explicit Peers(const LineFont& f) : fText(Line(f)), font(f.fPath), language(f.fHbLanguage) {
    types.resize(fText.size());
    levels.resize(fText.size());
    fribidi_get_bidi_types(fText.data(), FriBidiStrIndex(fText.size()), types.data());
  }
  int Shape() {
    FriBidiParType dir = FRIBIDI_PAR_RTL;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), nullptr,
                                             FriBidiStrIndex(fText.size()), &dir, levels.data()))
      return 0;
    return font.Run(fText, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC, language);
  }
  std::vector<uint32_t> fText;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiLevel> levels;
  hosttest::HarfBuzzOracle font;
  const char* language;
};

void BM_FriBidiHarfBuzzLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  Peers p(f);
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape());
  state.SetLabel(f.fName);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.fText.size()));
}
BENCHMARK(BM_FriBidiHarfBuzzLine)->Arg(0)->Arg(1);

#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter&) {
#ifdef ZU_HAVE_PEERS
    zubench::PrintLineRatios<Composer, Peers>(kLines, "FriBidi + hb_shape");
#endif
  });
}
