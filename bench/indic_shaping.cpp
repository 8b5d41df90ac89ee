// Composed Devanagari (Noto Sans Devanagari: the node-model engine),
// Bengali (Noto Sans Bengali: the cluster-model engine), Tamil, Malayalam,
// Sinhala and Tibetan lines on the reference host, beside HarfBuzz's
// hb_shape of the same line. After the runs the ratio of the two times is
// printed per line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchHostComposer.h"
#include "BenchSupport.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "tests/host/HarfBuzzOracle.h"
#endif

namespace {

// Times the composition of one line per script and, where HarfBuzz is available, its shaping of
// the same line. Each row of kLines ties a font to its sample words, and a benchmark's argument is
// the index of a row. Composer and Peer are both built from a row and both take their text from
// Line(), so the two sides get the same characters. The script field exists only with HarfBuzz and
// comes last, because the rows leave out their last initializer under the same condition.
struct LineFont {
  const char* fName;
  const char* fPostScript;
  const char* fPath;
  std::u32string fWords;
#ifdef ZU_HAVE_HARFBUZZ
  hb_script_t fScript;
#endif
};
// Both benchmarks reach rows 0 to 5 through DenseRange(0, 5), so a new row is measured only once
// those ranges are widened. Each word string ends in a space, which keeps the last word apart from
// the first when the string is repeated.
const LineFont kLines[] = {
    {"Devanagari", "NotoSansDevanagari-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
     U"नमस्ते हिन्दी कर्म प्रकाश क्षत्रिय श्री विद्यालय संस्कृत राष्ट्र महत्त्वपूर्ण ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_DEVANAGARI
#endif
    },
    {"Bengali", "NotoSansBengali-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf",
     U"বাংলা ভাষা কর্ম প্রকাশ ক্ষমা স্কুল বিদ্যালয় রাষ্ট্র শ্রী কৌশল ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_BENGALI
#endif
    },
    {"Tamil", "NotoSansTamil-Regular", "/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf",
     U"தமிழ் மொழி கொண்டு வேண்டும் க்ஷேத்திரம் பொருள் நாட்டு ஸ்ரீ கோயில் ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_TAMIL
#endif
    },
    {"Malayalam", "NotoSansMalayalam-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansMalayalam-Regular.ttf",
     U"മലയാളം ഭാഷ ക്രമം പ്രകാശം കേരളം വിദ്യാലയം രാഷ്ട്രം കൊണ്ടു ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_MALAYALAM
#endif
    },
    {"Sinhala", "NotoSansSinhala-Regular",
     "/usr/share/fonts/truetype/noto/NotoSansSinhala-Regular.ttf",
     U"සිංහල භාෂාව ශ්‍රී ලංකාව කොළඹ ප්‍රකාශ විද්‍යාලය ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_SINHALA
#endif
    },
    {"Tibetan", "NotoSerifTibetan-Regular",
     "/usr/share/fonts/truetype/noto/NotoSerifTibetan-Regular.ttf",
     U"བོད་ཡིག་ བཀྲ་ཤིས་ བདེ་ལེགས། སྒྲུབ་ རྒྱལ་ཁབ་ ",
#ifdef ZU_HAVE_HARFBUZZ
     HB_SCRIPT_TIBETAN
#endif
    },
};

std::vector<uint32_t> Line(const LineFont& f) { return zubench::Repeated(f.fWords, 200); }

// The composer on the reference host with the line's font, left to right.
struct Composer : zubench::HostComposer {
  explicit Composer(const LineFont& f) : HostComposer(f.fPath, f.fPostScript, Line(f)) {}
  // This hides the base method of the same name, so the call must be qualified; unqualified,
  // Compose(0) would not find the base version.
  int Compose() { return HostComposer::Compose(0); }
};

void BM_ComposeIndicLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  Composer c(f);
  zubench::ComposeLineBench(state, c.composer, f.fName, f.fPostScript, c.text.size(),
                            [&] { return c.Compose(); });
}
BENCHMARK(BM_ComposeIndicLine)->DenseRange(0, 5);

#ifdef ZU_HAVE_HARFBUZZ
// The HarfBuzz side of a row. It keeps its text and font as members, so Shape() repeats only the
// shaping.
struct Peer {
  explicit Peer(const LineFont& f) : fText(Line(f)), fScript(f.fScript), fFont(f.fPath) {}
  int Shape() { return fFont.Run(fText, HB_DIRECTION_LTR, fScript); }
  std::vector<uint32_t> fText;
  hb_script_t fScript;
  hosttest::HarfBuzzOracle fFont;
};

void BM_HarfBuzzIndicLine(benchmark::State& state) {
  const LineFont& f = kLines[state.range(0)];
  // Built before the loop, so decoding the row and opening the font are not timed.
  Peer p(f);
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape());
  // The benchmark's own name shows only the row index, so the label says which script was shaped.
  state.SetLabel(f.fName);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.fText.size()));
}
BENCHMARK(BM_HarfBuzzIndicLine)->DenseRange(0, 5);
#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter&) {
#ifdef ZU_HAVE_HARFBUZZ
    // Both types can be built from a row of kLines; Composer offers Compose() and Peer offers
    // Shape() as the work to time. Without HarfBuzz the callback does nothing.
    zubench::PrintLineRatios<Composer, Peer>(kLines, "hb_shape");
#endif
  });
}
