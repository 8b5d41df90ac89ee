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

// The form-matrix entry of a consonant offset: 0 outside offsets
// 0x15..0x39.
inline uint8_t FormOf(const uint8_t (&matrix)[47], unsigned int offset) {
  return offset >= 0x15 && offset <= 0x39 ? matrix[offset - 0x15] : 0;
}
}  // namespace zuindic
