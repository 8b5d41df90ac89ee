// Fuzz target: bidi resolution with every algorithm value (and values
// beyond them), any flags, any classes and languages, then reordering of
// the resolved levels and of any levels.
#include <vector>

#include "FuzzInput.h"
#include "zuvari/ZuBidi.h"

namespace {

// The visual order must be a permutation of the logical indices.
void CheckReorder(std::vector<unsigned char> levels) {
  const int n = int(levels.size());
  std::vector<int> map(levels.size());
  map.shrink_to_fit();
  ZuDSReorder(levels.data(), map.data(), n);
  std::vector<bool> seen(levels.size());
  for (int v : map) {
    ZU_FUZZ_CHECK(v >= 0 && v < n && !seen[size_t(v)]);
    seen[size_t(v)] = true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Start();
  zufuzz::Input in(data, size);
  const unsigned flags = in.U8();
  const int algorithm = in.Below(8);
  const int mode = in.U8();
  // Classes mostly from the defined ones, now and then any 16-bit value.
  std::vector<short> classes;
  std::vector<unsigned short> languages;
  std::vector<unsigned char> given;
  while (!in.Empty() && classes.size() < 4096) {
    const uint8_t b = in.U8();
    classes.push_back((mode & 1) && b >= 0xF0 ? short(in.U16()) : short(b % 26));
    languages.push_back((mode & 2) ? uint16_t(b * 7) : uint16_t(b % 78));
    given.push_back(uint8_t(b >> 3));
  }
  classes.shrink_to_fit();
  languages.shrink_to_fit();
  const size_t n = classes.size();
  // Levels in and out (read as the given levels by the whitespace-only mode).
  std::vector<unsigned char> levels(given);
  levels.shrink_to_fit();
  std::vector<short> resolved(n, -1);
  resolved.shrink_to_fit();
  ZuDSResolveDirections(flags, n ? classes.data() : nullptr, n ? levels.data() : nullptr,
                        n ? resolved.data() : nullptr, int(n),
                        (mode & 4) && n ? languages.data() : nullptr, ZuDSAlgorithm(algorithm));
  if (algorithm <= ZuDSUC24Current && !(flags & kZuDSWhitespaceOnly)) {
    for (size_t i = 0; i < n; ++i) ZU_FUZZ_CHECK(levels[i] <= 125);
  }
  // The reference resolver answers bidi classes, whatever it was given.
  if (algorithm == ZuDSUC24 || algorithm == ZuDSUC24Current) {
    for (short c : resolved) ZU_FUZZ_CHECK(c >= kZuDSNone && c <= kZuDSON);
  }
  CheckReorder(levels);
  CheckReorder(given);
  return 0;
}
