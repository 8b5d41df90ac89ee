// Letter tables written as the code point ranges that share a value.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

struct ZuTableRange {
  uint32_t fFirst, fLast;  // inclusive
  int fValue;
};

// A table of N entries for base..base + N - 1; code points outside get 0.
template <typename T, int N>
constexpr std::array<T, N> ZuBuildRangeTable(uint32_t base,
                                             std::initializer_list<ZuTableRange> ranges) {
  std::array<T, N> table{};
  for (const ZuTableRange& r : ranges)
    for (uint32_t c = r.fFirst; c <= r.fLast; ++c)
      if (c >= base && c < base + N) table[c - base] = T(r.fValue);
  return table;
}
