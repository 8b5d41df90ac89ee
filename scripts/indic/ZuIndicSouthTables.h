// The generated tables of the Tamil, Telugu, Kannada, Malayalam, Sinhala,
// Tibetan and Myanmar engines, and the split tables built on them.
#pragma once

#include <cstdint>

#include "scripts/indic/ZuIndicScript.h"
#include "scripts/indic/ZuIndicTables.h"

namespace zuindic {
#include "scripts/indic/generated/ZuIndicSouthTables.inc"

constexpr IndicMatraTable kTamilSplit{kTamilMatras, 0x3E, 15, nullptr};
constexpr IndicMatraTable kTeluguSplit{kTeluguMatras, 0x3E, 15, nullptr};
constexpr IndicMatraTable kKannadaSplit{kKannadaMatras, 0x3E, 15, kKannadaMatrasEx};
constexpr IndicMatraTable kMalayalamSplit{kMalayalamMatras, 0x3E, 15, nullptr};
constexpr IndicMatraTable kSinhalaSplit{kSinhalaMatras, 0x4F, 37, nullptr};
constexpr IndicMatraTable kTibetanSplit{kTibetanMatras, 0x71, 13, nullptr};
constexpr IndicMatraTable kMyanmarSplit{kMyanmarMatras, 0x2C, 7, nullptr};

// The Tibetan categories, U+0F00..U+0FFF.
inline short TibetanCategoryOf(int offset) {
  return offset >= 0 && offset < 256 ? short(kTibetanLetterCategories[offset]) : 0;
}

// A Telugu consonant's below-base form goes before a cluster-final virama:
// 0 outside U+0C15..U+0C3B.
inline bool TeluguBelowFirst(uint32_t consonant) {
  return consonant >= 0x0C15 && consonant < 0x0C15 + 39 && kTeluguBelowFirst[consonant - 0x0C15];
}
}  // namespace zuindic
