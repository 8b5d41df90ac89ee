// Character-property lookups through the shared library beside ICU: per
// character of real text in several scripts (bidi class, script, mirror
// presence), then a sweep over the repertoire that both sides know (bidi
// class and name). After the runs the program prints the library's time
// over ICU's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "zuvari/ZuUnicodeData.h"

#if ZU_HAVE_ICU
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#endif

namespace {

// A few sentences in Latin, Greek, Cyrillic, Hebrew, Arabic, Devanagari,
// Thai and Japanese script, with their spaces, digits and punctuation.
const char* const kSamples[] = {
    "The quick brown fox jumps over the lazy dog, twice (2x) before noon. ",
    "Η γρήγορη καφέ αλεπού πηδά πάνω από τον τεμπέλη σκύλο. ",
    "Съешь же ещё этих мягких французских булок, да выпей чаю. ",
    "דג סקרן שט בים מאוכזב ולפתע מצא חברה, 3 פעמים. ",
    "نص عربي قصير للتجربة: الخط العربي جميل جداً ١٢٣. ",
    "यह एक छोटा सा हिंदी वाक्य है, जो परीक्षण के लिए है। ",
    "ภาษาไทยเป็นภาษาที่สวยงามมาก และมีวรรณยุกต์ ",
    "日本語の文章を少しだけ書いてみました。「かな」とカナ。 ",
};

// Expects well-formed UTF-8 ended by a zero byte: the lead byte alone decides how many bytes
// belong to a character.
std::vector<unsigned> Decode(const char* s) {
  std::vector<unsigned> out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p;) {
    unsigned c = *p++;
    // Counts the continuation bytes from the lead byte's high bits: 0xD0 gives 1, 0xE3 gives 2, an
    // ASCII byte 0.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // Strips the length bits and keeps the payload, to which each continuation byte adds six bits.
    // For the Cyrillic letter stored as D0 A1, 0xD0 & 0x1F is 0x10, and 0x10 << 6 | 0x21 gives
    // 0x421.
    c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
    while (more-- > 0 && *p) c = c << 6 | (*p++ & 0x3F);
    out.push_back(c);
  }
  return out;
}

// The samples one after the other, 16,000 characters.
const std::vector<unsigned>& RealText() {
  // Built once, on the first call. The benchmarks fetch the text before their loops start, so
  // decoding is not part of the measured time.
  static std::vector<unsigned> text = [] {
    std::vector<unsigned> t;
    while (t.size() < 16000)
      for (const char* s : kSamples)
        for (unsigned c : Decode(s)) t.push_back(c);
    // The last round of samples overshoots, so the text is cut to the exact count, if need be in
    // the middle of a sentence.
    t.resize(16000);
    return t;
  }();
  return text;
}

// Code points that have a record in the library and are assigned for ICU.
const std::vector<unsigned>& Repertoire() {
  // Walks all code points once and keeps the result. Both sweeps of either side run over this one
  // list, so their times cover the same characters.
  static std::vector<unsigned> list = [] {
    std::vector<unsigned> l;
    char name[128];
    for (unsigned c = 0; c <= 0x10FFFF; ++c) {
      // The size goes in as the buffer's capacity and comes back as the length of the answer, so
      // it has to be set again before each query.
      int size = sizeof name;
      if (ZuUDGetCharacterProperty(c, ZuUDName, name, &size) != kZuUDOK || size == 0) continue;
#if ZU_HAVE_ICU
      // Without ICU this test drops out and the list rests on the library's records alone.
      if (u_charType(UChar32(c)) == U_UNASSIGNED) continue;
#endif
      l.push_back(c);
    }
    return l;
  }();
  return list;
}

// Reports iterations times characters as the item count, which makes the benchmark's rate a rate
// per character.
void Items(benchmark::State& state, size_t n) {
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

// T must have the width of the selected property's value, because its size is passed as the
// capacity. The selector is a template argument, so it is a constant in the measured call.
template <unsigned short Selector, class T>
void ZuOneValue(benchmark::State& state, const std::vector<unsigned>& text) {
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c : text) {
      // Zeroed for each character, so that a query that writes nothing adds 0 and not an
      // indeterminate value; the result code is not looked at.
      T v = 0;
      int size = sizeof v;
      ZuUDGetCharacterProperty(c, Selector, &v, &size);
      sum += unsigned(v);
    }
    // Gives the sum a use, without which the compiler could drop the lookups as dead code.
    benchmark::DoNotOptimize(sum);
  }
  Items(state, text.size());
}

void BM_ZuBidiClass(benchmark::State& s) { ZuOneValue<ZuUDBidiClass, uint16_t>(s, RealText()); }
void BM_ZuScript(benchmark::State& s) { ZuOneValue<ZuUDScript, int16_t>(s, RealText()); }
void BM_ZuMirror(benchmark::State& state) {
  const std::vector<unsigned>& text = RealText();
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c : text) {
      uint32_t m[2];
      int size = sizeof m;
      ZuUDGetCharacterProperty(c, ZuUDMirror, m, &size);
      // Counts the characters whose answer is a single 32-bit value. Only the returned size is
      // read, so the array needs no initial value.
      sum += size == 4;
    }
    benchmark::DoNotOptimize(sum);
  }
  Items(state, text.size());
}
void BM_ZuSweepBidiClass(benchmark::State& s) {
  ZuOneValue<ZuUDBidiClass, uint16_t>(s, Repertoire());
}
void BM_ZuSweepName(benchmark::State& state) {
  const std::vector<unsigned>& list = Repertoire();
  char name[128];
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c : list) {
      int size = sizeof name;
      ZuUDGetCharacterProperty(c, ZuUDName, name, &size);
      // Adds the answered length; the text of the name itself is not read.
      sum += size;
    }
    benchmark::DoNotOptimize(sum);
  }
  Items(state, list.size());
}
BENCHMARK(BM_ZuBidiClass);
BENCHMARK(BM_ZuScript);
BENCHMARK(BM_ZuMirror);
BENCHMARK(BM_ZuSweepBidiClass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZuSweepName)->Unit(benchmark::kMicrosecond);

#if ZU_HAVE_ICU
// Counterpart of ZuOneValue for ICU: f takes a code point, and its result, whether enum or flag,
// is turned into a number and summed.
template <class F>
void ICUEach(benchmark::State& state, const std::vector<unsigned>& text, F f) {
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c : text) sum += unsigned(f(UChar32(c)));
    benchmark::DoNotOptimize(sum);
  }
  Items(state, text.size());
}
void BM_ICUBidiClass(benchmark::State& s) { ICUEach(s, RealText(), u_charDirection); }
void BM_ICUScript(benchmark::State& s) {
  ICUEach(s, RealText(), [](UChar32 c) {
    // ICU functions return at once when the error code passed in already holds a failure, so each
    // character starts with a fresh one.
    UErrorCode err = U_ZERO_ERROR;
    return uscript_getScript(c, &err);
  });
}
// Asks for the mirrored property, whereas the library's side counts answers of one value. The two
// sums need not agree; the times are what is compared.
void BM_ICUMirror(benchmark::State& s) { ICUEach(s, RealText(), u_isMirrored); }
void BM_ICUSweepBidiClass(benchmark::State& s) { ICUEach(s, Repertoire(), u_charDirection); }
void BM_ICUSweepName(benchmark::State& state) {
  const std::vector<unsigned>& list = Repertoire();
  char name[128];
  for (auto _ : state) {
    unsigned sum = 0;
    for (unsigned c : list) {
      UErrorCode err = U_ZERO_ERROR;
      sum += u_charName(UChar32(c), U_UNICODE_CHAR_NAME, name, sizeof name, &err);
    }
    benchmark::DoNotOptimize(sum);
  }
  Items(state, list.size());
}
BENCHMARK(BM_ICUBidiClass);
BENCHMARK(BM_ICUScript);
BENCHMARK(BM_ICUMirror);
BENCHMARK(BM_ICUSweepBidiClass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ICUSweepName)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  // Comes ahead of the lookups, both the one below and those made while the benchmarks run.
  zubench::StartLibrary();
  // The first per-character query builds the compact property table.
  long before = zubench::PrivateKilobytes();
  uint16_t bidi = 0;
  int size = sizeof bidi;
  // Has to stay the first query after the start and between the two memory readings: an earlier
  // one would build the table before the first reading, and the difference would miss it.
  ZuUDGetCharacterProperty(0x41, ZuUDBidiClass, &bidi, &size);
  long after = zubench::PrivateKilobytes();
  // A negative reading counts as no measurement, and the line is left out.
  if (before >= 0 && after >= 0)
    std::printf("first per-character query: %ld kB more (the property table)\n", after - before);
  // The function passed here prints the summary from the reporter's collected times. If the sweeps
  // did not run, the call of Repertoire in it builds the list at that point.
  return zubench::RunBenchmarks(argc, argv, [](const zubench::RatioReporter& reporter) {
    std::printf("\nzuvari time / ICU time per character (below 1: the library is faster)\n");
    std::printf("  (real text: %zu characters; sweep: %zu code points both sides know)\n",
                RealText().size(), Repertoire().size());
    // The names must match the registered benchmark functions letter for letter; they are plain
    // strings that the compiler does not check.
    reporter.PrintRatio("real text, bidi class", "BM_ZuBidiClass", "BM_ICUBidiClass");
    reporter.PrintRatio("real text, script", "BM_ZuScript", "BM_ICUScript");
    reporter.PrintRatio("real text, mirror presence", "BM_ZuMirror", "BM_ICUMirror");
    reporter.PrintRatio("sweep, bidi class", "BM_ZuSweepBidiClass", "BM_ICUSweepBidiClass");
    reporter.PrintRatio("sweep, name", "BM_ZuSweepName", "BM_ICUSweepName");
  });
}
