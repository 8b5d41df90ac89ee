// The generated tables of the North Indian engines, and the split tables
// built on them.
#pragma once

#include <cstdint>

#include "scripts/indic/ZuIndicScript.h"

namespace zuindic {
#include "scripts/indic/generated/ZuIndicTables.inc"

constexpr IndicMatraTable kDevanagariSplit{kDevanagariMatras, 0x3E, 15, kDevanagariMatrasEx};
constexpr IndicMatraTable kBengaliSplit{kBengaliMatras, 0x3E, 15, kBengaliMatrasEx};
constexpr IndicMatraTable kGurmukhiSplit{kGurmukhiMatras, 0x3E, 15, nullptr};
constexpr IndicMatraTable kGujaratiSplit{kGujaratiMatras, 0x3E, 15, kGujaratiMatrasEx};
constexpr IndicMatraTable kOriyaSplit{kOriyaMatras, 0x3E, 15, nullptr};

inline short CategoryOf(const uint16_t (&table)[128], int offset) {
  return offset >= 0 && offset < 128 ? short(table[offset]) : 0;
}

// A matra without a row that stands as itself in one column.
struct LoneMatra {
  uint32_t fMatra;
  int fColumn;
};

// Part part of the matra's split: its row's entry; for one of the lone
// matras, itself in its column; else 0.
inline unsigned int SplitPart(const IndicMatraTable& table, int blockBase, int matra, int part,
                              const LoneMatra* lone = nullptr, int loneCount = 0) {
  if (part < 0 || part >= 5) return 0;
  if (const uint32_t* row = IndicMatraRow(table, blockBase, matra)) return row[part];
  for (int k = 0; k < loneCount; ++k)
    if (uint32_t(matra) == lone[k].fMatra) return part == lone[k].fColumn ? lone[k].fMatra : 0;
  return 0;
}

// The form-matrix entry of a consonant offset: 0 outside offsets
// 0x15..0x39.
inline uint8_t FormOf(const uint8_t (&matrix)[47], unsigned int offset) {
  return offset >= 0x15 && offset <= 0x39 ? matrix[offset - 0x15] : 0;
}
}  // namespace zuindic
