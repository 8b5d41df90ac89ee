// The encoding map's speed, beside ICU converting the same text to UTF-32:
// about 1 MB of UTF-8 (and its UTF-16) of mixed text, mostly ASCII words
// with accented Latin, CJK and astral characters among them. The map does
// more than a conversion (two index maps and the run map), so the ratio
// printed at the end says what that costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "zuvari/ZuEncodingMap.h"

#if ZU_HAVE_ICU
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#endif

namespace {

// Generates one pseudo-random text in two encodings and times how fast each side converts it.
// TheText() builds the text once and the benchmarks share it by const reference, so both libraries
// read the same data. The conversion objects and output buffers are set up before each timed loop
// and reused in it. main registers the benchmarks under "form/library" names, and the closing
// report looks up the same names to pair the results.
constexpr size_t kTextBytes = 1 << 20;

// Appends one code point in the shortest UTF-8 form, six low bits to each trailing byte. For
// U+00E9, 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give 0xA9. Surrogates and values
// past U+10FFFF are not checked for; the ranges drawn in TheText() contain neither.
void PutUTF8(std::string& out, unsigned int c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | c >> 6));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | c >> 12));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xF0 | c >> 18));
    out.push_back(char(0x80 | (c >> 12 & 0x3F)));
    out.push_back(char(0x80 | (c >> 6 & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// Both strings hold the same characters. chars counts code points, so an astral character adds one
// here but two units to utf16 and four bytes to utf8.
struct Text {
  std::string utf8;
  std::vector<unsigned short> utf16;
  size_t chars = 0;
};

const Text& TheText() {
  // The static is filled on the first call. The fixed seed makes the text the same on each run,
  // which keeps timings comparable.
  static Text t = [] {
    Text t;
    uint32_t seed = 4242;
    // A linear congruential step modulo 2^32. The upper 16 bits are returned because the low bits
    // of such a generator repeat with short periods.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    // The size is tested only between words, so the text can pass the target by up to 36 bytes:
    // nine four-byte characters and a space added at one byte short.
    while (t.utf8.size() < kTextBytes) {
      int len = 3 + int(next() % 7);
      for (int i = 0; i < len; ++i) {
        // r picks the class: 80% ASCII letters, 12% two-byte, 6% three-byte and 2% four-byte
        // characters.
        unsigned int r = next() % 100, c;
        if (r < 80) c = 'a' + next() % 26;
        else if (r < 92) c = 0xC0 + next() % 0x40;      // two bytes
        else if (r < 98) c = 0x4E00 + next() % 0x5000;  // three bytes
        else c = 0x1F600 + next() % 0x40;               // four bytes, a pair
        PutUTF8(t.utf8, c);
        if (c > 0xFFFF) {
          // For U+1F600, 0xF600 >> 10 is 0x3D, giving 0xD83D. The low ten bits are 0x200, giving
          // 0xDE00; subtracting 0x10000 would not change them.
          t.utf16.push_back((unsigned short)(0xD800 | (c - 0x10000) >> 10));
          t.utf16.push_back((unsigned short)(0xDC00 | (c & 0x3FF)));
        } else {
          t.utf16.push_back((unsigned short)c);
        }
        ++t.chars;
      }
      t.utf8.push_back(' ');
      t.utf16.push_back(' ');
      ++t.chars;
    }
    return t;
  }();
  return t;
}

void ZuvariUTF8(benchmark::State& state) {
  const Text& t = TheText();
  ZuEncodingMap map;
  for (auto _ : state) {
    if (map.SetUTF8(t.utf8.data(), int(t.utf8.size())) != 0) {
      state.SkipWithError("SetUTF8 failed");
      break;
    }
    benchmark::DoNotOptimize(map.Text().PeekArray());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.utf8.size()));
}

void ZuvariUTF16(benchmark::State& state) {
  const Text& t = TheText();
  ZuEncodingMap map;
  for (auto _ : state) {
    if (map.SetUTF16(t.utf16.data(), int(t.utf16.size())) != 0) {
      state.SkipWithError("SetUTF16 failed");
      break;
    }
    benchmark::DoNotOptimize(map.Text().PeekArray());
  }
  // Counts two bytes per UTF-16 unit, so this rate is not in the same measure as the UTF-8 one.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.utf16.size() * 2));
}

#if ZU_HAVE_ICU
void IcuUTF8(benchmark::State& state) {
  const Text& t = TheText();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* from = ucnv_open("UTF-8", &status);
  UConverter* to = ucnv_open("UTF-32LE", &status);
  // UTF-32 takes four bytes per code point, and this buffer is counted in bytes.
  std::vector<char> out(t.chars * 4 + 16);
  std::vector<UChar> pivot(4096);
  for (auto _ : state) {
    // ICU functions return at once when given a failure status, so it is reset for each
    // conversion.
    status = U_ZERO_ERROR;
    char* target = out.data();
    const char* source = t.utf8.data();
    // Both pivot pointers start at the buffer's beginning, meaning that no UTF-16 is pending from
    // the last pass.
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    ucnv_convertEx(to, from, &target, out.data() + out.size(), &source,
                   source + t.utf8.size(), pivot.data(), &pivotSource, &pivotTarget,
                   pivot.data() + pivot.size(), true, true, &status);
    if (U_FAILURE(status)) {
      state.SkipWithError("ICU failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  ucnv_close(from);
  ucnv_close(to);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.utf8.size()));
}

void IcuUTF16(benchmark::State& state) {
  const Text& t = TheText();
  // Counted in code points rather than bytes; the spare slots leave room for the terminator.
  std::vector<UChar32> out(t.chars + 16);
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = 0;
    u_strToUTF32(out.data(), int32_t(out.size()), &n,
                 reinterpret_cast<const UChar*>(t.utf16.data()), int32_t(t.utf16.size()),
                 &status);
    if (U_FAILURE(status)) {
      state.SkipWithError("ICU failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.utf16.size() * 2));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  zubench::StartLibrary();
  auto add = [] {
    // The names must keep the form "utf8/zuvari", since the report below rebuilds them from the
    // form and the library.
    benchmark::RegisterBenchmark("utf8/zuvari", ZuvariUTF8);
    benchmark::RegisterBenchmark("utf16/zuvari", ZuvariUTF16);
#if ZU_HAVE_ICU
    benchmark::RegisterBenchmark("utf8/icu", IcuUTF8);
    benchmark::RegisterBenchmark("utf16/icu", IcuUTF16);
#endif
  };
  return zubench::RunBenchmarks(argc, argv, add, [](const zubench::RatioReporter& reporter) {
    std::printf("\nencoding map time / ICU's conversion to UTF-32 (below 1: the map is faster)\n");
    for (const char* form : {"utf8", "utf16"})
      reporter.PrintRatio(form, std::string(form) + "/zuvari", std::string(form) + "/icu");
  });
}
