// Bidirectional level resolution and visual reordering.
#pragma once

#include "zuvari/ZuTypes.h"

// Flags of ZuDSResolveDirections.
constexpr unsigned int kZuDSRightToLeft = 1u << 0;    // paragraph level 1
constexpr unsigned int kZuDSLevelFromText = 1u << 1;  // UC24: level from text
constexpr unsigned int kZuDSAutoDigits = 1u << 2;     // UC24: EN after AL -> AN
constexpr unsigned int kZuDSWhitespaceOnly = 1u << 3; // UC24: rule L1 only

// Resolves the embedding levels and classes of one paragraph.
//   flags      see above; the hand-written resolvers read bit 0 only
//   classes    n ZuDSType values
//   levels     n levels out (in and out with kZuDSWhitespaceOnly)
//   resolved   n resolved ZuDSType classes out
//   languages  n ZuLanguageCode values, or null (read by Lv1 and Lv2)
//   algorithm  ZuDSAlgorithm; any other value writes nothing
// A count of 0 or less, or a null classes, levels or resolved array, does
// nothing.
ZU_EXPORT void ZuDSResolveDirections(unsigned int flags, short const* classes,
                                     unsigned char* levels, short* resolved,
                                     int n, unsigned short const* languages,
                                     ZuDSAlgorithm algorithm);

// Visual order of a line from its final levels: map[visual] = logical
// index. The caller applies the trailing-whitespace rule to the levels
// first. A count of 0 or less, or a null array, does nothing.
ZU_EXPORT void ZuDSReorder(unsigned char* levels, int* map, int n);
