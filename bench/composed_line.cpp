// Whole lines composed the way a host composes them (the library's levels,
// DoShaping with mark offsets, visual glyph runs) over the reference host,
// beside FriBidi's levels plus HarfBuzz shaping each level run of the same
// text with the same font.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ZuShapeLine.h"

#if defined(ZU_HAVE_HARFBUZZ) && defined(ZU_HAVE_FRIBIDI)
#include <fribidi.h>

#include "tests/host/HarfBuzzOracle.h"
// Turns the same 200-character lines into glyphs in two ways and times both. The line functions
// build the text, and each benchmark loads its font and makes its line before the timed loop, so
// that loop covers resolving the levels and shaping. Composer does this through the library's
// session, Peers through FriBidi and HarfBuzz, and both return a glyph count that keeps the work
// from being optimised away. The peers exist only when both of their libraries are present; main
// then times the two sides once more, on the same text, for the ratios.
#define ZU_HAVE_PEERS 1
#endif

namespace {

// Serves both the Latin and the Latin-Hebrew line, and is the default path on both sides.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kThaiFont = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
const char* kKhmerFont = "/usr/share/fonts/truetype/noto/NotoSansKhmer-Regular.ttf";

// The length counts code points, not UTF-8 bytes, so an accented letter written as two bytes
// counts once. The cut may fall inside a word.
std::vector<uint32_t> Repeat(const char* utf8, size_t length) {
  std::vector<uint32_t> para;
  zushape::DecodeUtf8(utf8, &para);
  // Repeated takes a view of this temporary string, which lives until the call has returned.
  return zubench::Repeated(std::u32string(para.begin(), para.end()), length);
}

std::vector<uint32_t> LatinLine() {
  // A hex escape takes in every hex digit that follows it. The space after \xA9 is what keeps the
  // "a" of "au" out of the escape.
  return Repeat("The office affords a fluffy, final flow of AVATAR T.V. caf\xC3\xA9 au lait; ", 200);
}

// Begins with a Latin letter, so a direction taken from the text is left to right. Under the
// Unicode bidi rules the Hebrew words then get level 1 and the number 2026 after the first of them
// level 2, which breaks the line into several level runs.
std::vector<uint32_t> MixedLine() {
  return Repeat("Shalom \xD7\xA9\xD7\x81\xD7\xB8\xD7\x9C\xD7\x95\xD7\x9D 2026 to the office, "
                "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA abc 123; ",
                200);
}

// Thai words with tone marks and SARA AM, spaces between phrases.
std::vector<uint32_t> ThaiLine() {
  return Repeat("\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3\xE0\xB8\x82\xE0\xB8\xB6"
                "\xE0\xB9\x89\xE0\xB8\x99\xE0\xB9\x83\xE0\xB8\xAB\xE0\xB9\x89"
                "\xE0\xB8\xA3\xE0\xB8\xB5\xE0\xB8\x9A\xE0\xB8\x95\xE0\xB8\xB1"
                "\xE0\xB8\x81 \xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\xA9\xE0\xB8\xB2"
                "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2 ",
                200);
}

// Khmer words with subscripts, COENG + RO and pre-base vowels.
std::vector<uint32_t> KhmerLine() {
  return Repeat("\xE1\x9E\x97\xE1\x9E\xB6\xE1\x9E\x9F\xE1\x9E\xB6\xE1\x9E\x81"
                "\xE1\x9F\x92\xE1\x9E\x98\xE1\x9F\x82\xE1\x9E\x9A \xE1\x9E\x80"
                "\xE1\x9E\x98\xE1\x9F\x92\xE1\x9E\x96\xE1\x9E\xBB\xE1\x9E\x87"
                "\xE1\x9E\xB6 \xE1\x9E\x9F\xE1\x9F\x92\xE1\x9E\x8F\xE1\x9F\x92"
                "\xE1\x9E\x9A\xE1\x9E\xB8 ",
                200);
}

struct Composer {
  zushape::Session session;
  // Obtained from `session`, so it is used only together with it. Null tells ComposeBench to skip.
  ZuFontDict* font = nullptr;
  explicit Composer(const char* path = kFont) {
    font = session.Ok() ? session.AddFontFile(path) : nullptr;
  }
  size_t Compose(const std::vector<uint32_t>& text) {
    zushape::LineSpec line;
    line.text = text;
    // Resolved on each call, so that the time includes the levels just as Peers::Shape includes
    // FriBidi's. The call also fills in the base level.
    line.levels = zushape::ResolveLevels(text, 2, &line.baseLevel);
    // A single run covers the whole text whatever its levels; Peers::Shape has to split the text
    // itself.
    line.runs.push_back({0, int(text.size()), font, {}});
    zushape::ShapedLine shaped;
    std::string error;
    session.Compose(line, &shaped, &error);
    return shaped.glyphs.size();
  }
};

void ComposeBench(benchmark::State& state, std::vector<uint32_t> (*make)(),
                  const char* path = kFont) {
  // Made once, outside the timed loop, so loading the font is not measured.
  Composer c(path);
  if (!c.font) {
    state.SkipWithError("the line's font is not installed (fonts-dejavu-core, fonts-noto-core)");
    return;
  }
  std::vector<uint32_t> text = make();
  for (auto _ : state) benchmark::DoNotOptimize(c.Compose(text));
  // Items are characters of text, not glyphs, so both sides report the same unit even where their
  // glyph counts differ.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_ComposeLatin(benchmark::State& s) { ComposeBench(s, LatinLine); }
void BM_ComposeLatinHebrew(benchmark::State& s) { ComposeBench(s, MixedLine); }
void BM_ComposeThai(benchmark::State& s) { ComposeBench(s, ThaiLine, kThaiFont); }
void BM_ComposeKhmer(benchmark::State& s) { ComposeBench(s, KhmerLine, kKhmerFont); }
BENCHMARK(BM_ComposeLatin);
BENCHMARK(BM_ComposeLatinHebrew);
BENCHMARK(BM_ComposeThai);
BENCHMARK(BM_ComposeKhmer);

#ifdef ZU_HAVE_PEERS
// FriBidi's levels, then hb_shape over each level run with the defaults
// hb-shape applies.
struct Peers {
  explicit Peers(const char* path = kFont) : font(path) {}
  hosttest::HarfBuzzOracle font;
  size_t Shape(const std::vector<uint32_t>& text) {
    FriBidiStrIndex n = FriBidiStrIndex(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> levels(text.size());
    fribidi_get_bidi_types(text.data(), n, types.data());
    // Bracket types let FriBidi resolve paired brackets as units; they are derived from the bidi
    // types, which must be filled first.
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    // Leaves the paragraph direction to the first strong character; FriBidi writes the resolved
    // direction back here.
    FriBidiParType base = FRIBIDI_PAR_ON;
    // FriBidi returns the highest level plus one, so zero means failure and not a line whose
    // levels are all 0.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base,
                                             levels.data()))
      return {};
    size_t glyphs = 0;
    // Cuts the line into the longest stretches of equal level: levels 0 0 1 1 1 0 give the runs
    // [0,2), [2,5) and [5,6). Each run holds at least one character, so the loop always advances.
    for (FriBidiStrIndex i = 0; i < n;) {
      FriBidiStrIndex j = i;
      while (j < n && levels[j] == levels[i]) ++j;
      // Odd levels run right to left. The runs are shaped in text order and only their glyphs are
      // counted; nothing here puts them in visual order.
      glyphs += size_t(font.Run(text, (levels[i] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR,
                                HB_SCRIPT_INVALID, nullptr, size_t(i), int(j - i)));
      i = j;
    }
    return glyphs;
  }
};

void PeerBench(benchmark::State& state, std::vector<uint32_t> (*make)(),
               const char* path = kFont) {
  // Peers offers no check like Composer's null font, so the file is looked for before one is made.
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("the line's font is not installed (fonts-dejavu-core, fonts-noto-core)");
    return;
  }
  Peers p(path);
  std::vector<uint32_t> text = make();
  for (auto _ : state) benchmark::DoNotOptimize(p.Shape(text));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
void BM_FriBidiHarfBuzzLatin(benchmark::State& s) { PeerBench(s, LatinLine); }
void BM_FriBidiHarfBuzzLatinHebrew(benchmark::State& s) { PeerBench(s, MixedLine); }
void BM_FriBidiHarfBuzzThai(benchmark::State& s) { PeerBench(s, ThaiLine, kThaiFont); }
void BM_FriBidiHarfBuzzKhmer(benchmark::State& s) { PeerBench(s, KhmerLine, kKhmerFont); }
BENCHMARK(BM_FriBidiHarfBuzzLatin);
BENCHMARK(BM_FriBidiHarfBuzzLatinHebrew);
BENCHMARK(BM_FriBidiHarfBuzzThai);
BENCHMARK(BM_FriBidiHarfBuzzKhmer);
#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  // The reporter goes unused because the ratios are timed afresh below. A benchmark filter
  // therefore does not limit them, and without the peers nothing is printed here.
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter&) {
#ifdef ZU_HAVE_PEERS
    struct Kind {
      const char* name;
      std::vector<uint32_t> (*make)();
      const char* font;
    } kinds[] = {{"Latin", LatinLine, kFont},
                 {"Latin-Hebrew", MixedLine, kFont},
                 {"Thai", ThaiLine, kThaiFont},
                 {"Khmer", KhmerLine, kKhmerFont}};
    for (const Kind& k : kinds) {
      if (!std::filesystem::exists(k.font)) continue;
      Composer c(k.font);
      Peers p(k.font);
      std::vector<uint32_t> text = k.make();
      // Averages over about 0.3 s after a warm-up run, so one-time costs of the first call stay
      // out of the ratio.
      double ours = zubench::SecondsPerRun([&] { c.Compose(text); });
      double theirs = zubench::SecondsPerRun([&] { p.Shape(text); });
      // Below 1 the library is faster: 2 ms against 4 ms prints 0.50.
      std::printf("%s line: composer / FriBidi + HarfBuzz time ratio: %.2f\n", k.name,
                  ours / theirs);
    }
#endif
  });
}
