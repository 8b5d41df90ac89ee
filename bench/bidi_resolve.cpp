// Resolving the levels of paragraphs of mixed Latin, Arabic and Hebrew
// text through the shared library, beside ICU (ubidi_setPara +
// ubidi_getLevels) and GNU FriBidi (fribidi_get_par_embedding_levels_ex) on
// the same text. Two pairs with ICU: both sides look the classes up
// (the library through its character database, ICU itself), or neither
// does (the library resolves classes it is given, ICU reads them from a
// flat array through its class callback). FriBidi resolves classes looked
// up beforehand. After the runs the library's time over each peer's is
// printed per paragraph length.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuUnicodeData.h"

#if defined(ZU_HAVE_ICU)
#include <unicode/ubidi.h>
#endif
#if defined(ZU_HAVE_FRIBIDI)
#include <fribidi.h>
#endif

namespace {

struct Paragraph {
  std::vector<char16_t> text;
  std::vector<short> classes;
  int level;  // paragraph level from the first strong character
};

// A deterministic paragraph of words in the three scripts, with European
// and Arabic-Indic numbers and punctuation between them. Every character
// comes from a small set whose bidi class is known here.
Paragraph MakeParagraph(int length) {
  Paragraph p;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % m;
  };
  auto put = [&p](char16_t c, short cls) {
    p.text.push_back(c);
    p.classes.push_back(cls);
  };
  while (int(p.text.size()) < length) {
    const uint32_t kind = next(10);
    const int len = 2 + int(next(7));
    for (int i = 0; i < len; ++i) {
      if (kind < 4)
        put(char16_t(u'a' + next(26)), kZuDSL);
      else if (kind < 6)
        put(char16_t(0x05D0 + next(27)), kZuDSR);  // Hebrew letters
      else if (kind < 8)
        put(char16_t(0x0627 + next(20)), kZuDSAL);  // Arabic letters
      else if (kind < 9)
        put(char16_t(u'0' + next(10)), kZuDSEN);
      else
        put(char16_t(0x0660 + next(10)), kZuDSAN);  // Arabic-Indic digits
    }
    switch (next(8)) {
      case 0: put(u',', kZuDSCS); break;
      case 1: put(u'.', kZuDSCS); break;
      case 2: put(u'%', kZuDSET); break;
      case 3: put(u'-', kZuDSES); break;
      case 4: put(u'!', kZuDSON); break;
      default: break;
    }
    put(u' ', kZuDSWS);
  }
  p.text.resize(length);
  p.classes.resize(length);
  p.level = 0;
  for (short c : p.classes) {
    if (c == kZuDSL) break;
    if (c == kZuDSR || c == kZuDSAL) {
      p.level = 1;
      break;
    }
  }
  return p;
}

const Paragraph& ParagraphOf(int length) {
  static std::map<int, Paragraph> cache;
  auto it = cache.find(length);
  if (it == cache.end()) it = cache.emplace(length, MakeParagraph(length)).first;
  return it->second;
}

void SetCounters(benchmark::State& state, int n) {
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// The composer's default: the current reference resolver, level from the
// text, automatic digits, then the trailing-whitespace rule.
void BM_Zuvari_UC24(benchmark::State& state) {
  const Paragraph& p = ParagraphOf(int(state.range(0)));
  const int n = int(p.classes.size());
  std::vector<unsigned char> levels(n);
  std::vector<short> resolved(n);
  for (auto _ : state) {
    ZuDSResolveDirections(kZuDSLevelFromText | kZuDSAutoDigits, p.classes.data(),
                          levels.data(), resolved.data(), n, nullptr,
                          ZuDSUC24Current);
    ZuDSResolveDirections(kZuDSWhitespaceOnly | unsigned(p.level), p.classes.data(),
                          levels.data(), resolved.data(), n, nullptr,
                          ZuDSUC24Current);
    benchmark::DoNotOptimize(levels.data());
  }
  SetCounters(state, n);
}

// The same with the classes looked up in the character database on every
// run, as a host does that starts from text.
void BM_Zuvari_UC24_Lookup(benchmark::State& state) {
  const Paragraph& p = ParagraphOf(int(state.range(0)));
  const int n = int(p.classes.size());
  std::vector<unsigned char> levels(n);
  std::vector<short> resolved(n), classes(n);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      uint16_t cls = 0;
      int size = 2;
      ZuUDGetCharacterProperty(p.text[size_t(i)], ZuUDBidiClass, &cls, &size);
      classes[size_t(i)] = short(cls);
    }
    ZuDSResolveDirections(kZuDSLevelFromText | kZuDSAutoDigits, classes.data(), levels.data(),
                          resolved.data(), n, nullptr, ZuDSUC24Current);
    ZuDSResolveDirections(kZuDSWhitespaceOnly | unsigned(p.level), classes.data(), levels.data(),
                          resolved.data(), n, nullptr, ZuDSUC24Current);
    benchmark::DoNotOptimize(levels.data());
  }
  SetCounters(state, n);
}

void ResolveHandWritten(benchmark::State& state, ZuDSAlgorithm algorithm) {
  const Paragraph& p = ParagraphOf(int(state.range(0)));
  const int n = int(p.classes.size());
  std::vector<unsigned char> levels(n);
  std::vector<short> resolved(n);
  for (auto _ : state) {
    ZuDSResolveDirections(unsigned(p.level), p.classes.data(), levels.data(),
                          resolved.data(), n, nullptr, algorithm);
    ZuDSResolveDirections(kZuDSWhitespaceOnly | unsigned(p.level), p.classes.data(),
                          levels.data(), resolved.data(), n, nullptr, ZuDSUC24);
    benchmark::DoNotOptimize(levels.data());
  }
  SetCounters(state, n);
}
void BM_Zuvari_Lv2(benchmark::State& state) { ResolveHandWritten(state, ZuDSLv2); }
void BM_Zuvari_Pk2(benchmark::State& state) { ResolveHandWritten(state, ZuDSPk2); }

void BM_Zuvari_Reorder(benchmark::State& state) {
  const Paragraph& p = ParagraphOf(int(state.range(0)));
  const int n = int(p.classes.size());
  std::vector<unsigned char> levels(n);
  std::vector<short> resolved(n);
  std::vector<int> map(n);
  ZuDSResolveDirections(kZuDSLevelFromText | kZuDSAutoDigits, p.classes.data(),
                        levels.data(), resolved.data(), n, nullptr, ZuDSUC24);
  for (auto _ : state) {
    ZuDSReorder(levels.data(), map.data(), n);
    benchmark::DoNotOptimize(map.data());
  }
  SetCounters(state, n);
}

#if defined(ZU_HAVE_ICU)
// ICU with the classes given: its class callback reads them from a flat
// array by code point, filled beforehand.
UCharDirection FlatClass(const void* context, UChar32 c) {
  return UCharDirection(static_cast<const uint8_t*>(context)[c & 0xFFFF]);
}

// ubidi_setPara + ubidi_getLevels, ICU looking the classes up itself or,
// with given classes, through the flat array.
void ResolveICU(benchmark::State& state, bool givenClasses) {
  const Paragraph& p = ParagraphOf(int(state.range(0)));
  const int n = int(p.text.size());
  static std::vector<uint8_t> flat = [] {
    std::vector<uint8_t> f(0x10000);
    for (UChar32 c = 0; c < 0x10000; ++c) f[size_t(c)] = uint8_t(u_charDirection(c));
    return f;
  }();
  UErrorCode err = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(n, 0, &err);
  if (givenClasses) ubidi_setClassCallback(bidi, FlatClass, flat.data(), nullptr, nullptr, &err);
  const UChar* text = reinterpret_cast<const UChar*>(p.text.data());
  for (auto _ : state) {
    err = U_ZERO_ERROR;
    ubidi_setPara(bidi, text, n, UBIDI_DEFAULT_LTR, nullptr, &err);
    const UBiDiLevel* levels = ubidi_getLevels(bidi, &err);
    benchmark::DoNotOptimize(levels);
  }
  if (U_FAILURE(err)) state.SkipWithError(u_errorName(err));
  ubidi_close(bidi);
  SetCounters(state, n);
}
void BM_ICU_ubidi(benchmark::State& state) { ResolveICU(state, false); }
void BM_ICU_ubidi_GivenClasses(benchmark::State& state) { ResolveICU(state, true); }
#endif

#if defined(ZU_HAVE_FRIBIDI)
void BM_FriBidi(benchmark::State& state) {
  const Paragraph& p = ParagraphOf(int(state.range(0)));
  const int n = int(p.text.size());
  std::vector<FriBidiChar> text(p.text.begin(), p.text.end());
  std::vector<FriBidiCharType> types(n);
  fribidi_get_bidi_types(text.data(), n, types.data());
  std::vector<FriBidiLevel> levels(n);
  for (auto _ : state) {
    FriBidiParType dir = FRIBIDI_PAR_ON;
    FriBidiLevel max = fribidi_get_par_embedding_levels_ex(
        types.data(), nullptr, n, &dir, levels.data());
    benchmark::DoNotOptimize(max);
    benchmark::DoNotOptimize(levels.data());
  }
  SetCounters(state, n);
}
#endif

void Lengths(benchmark::internal::Benchmark* b) {
  for (int n : {64, 1024, 16384}) b->Arg(n);
}

BENCHMARK(BM_Zuvari_UC24)->Apply(Lengths);
BENCHMARK(BM_Zuvari_UC24_Lookup)->Apply(Lengths);
BENCHMARK(BM_Zuvari_Lv2)->Apply(Lengths);
BENCHMARK(BM_Zuvari_Pk2)->Apply(Lengths);
BENCHMARK(BM_Zuvari_Reorder)->Apply(Lengths);
#if defined(ZU_HAVE_ICU)
BENCHMARK(BM_ICU_ubidi)->Apply(Lengths);
BENCHMARK(BM_ICU_ubidi_GivenClasses)->Apply(Lengths);
#endif
#if defined(ZU_HAVE_FRIBIDI)
BENCHMARK(BM_FriBidi)->Apply(Lengths);
#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter& reporter) {
    std::printf("\nzuvari time / peer time (below 1: the library is faster)\n");
    for (int n : {64, 1024, 16384}) {
      const std::string count = std::to_string(n);
      const std::string len = "/" + count, chars = " " + count + " chars";
      reporter.PrintRatio("with class look-ups / ICU" + chars, "BM_Zuvari_UC24_Lookup" + len,
                          "BM_ICU_ubidi" + len);
      reporter.PrintRatio("classes given / ICU" + chars, "BM_Zuvari_UC24" + len,
                          "BM_ICU_ubidi_GivenClasses" + len);
      reporter.PrintRatio("classes given / FriBidi" + chars, "BM_Zuvari_UC24" + len,
                          "BM_FriBidi" + len);
      reporter.PrintRatio("Lv2 / UC24 (same library)" + chars, "BM_Zuvari_Lv2" + len,
                          "BM_Zuvari_UC24" + len);
      reporter.PrintRatio("Pk2 / UC24 (same library)" + chars, "BM_Zuvari_Pk2" + len,
                          "BM_Zuvari_UC24" + len);
    }
  });
}
