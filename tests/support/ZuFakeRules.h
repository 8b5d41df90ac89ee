// Per-tag substitution rules of the fake host's layout engine: what a font's
// GSUB would do, applied like the reference host does (each requested tag in
// order, only inside its range, ranges following the count changes, glyphs
// with negative IDs left alone, every substitution reported after the call).
#pragma once

#include <cstdint>
#include <vector>

#include "zuvari/ZuOTFeatureInfo.h"

namespace zutest {

// from -> to: one glyph to one (single), one to several (multiple), several
// consecutive glyphs to one (ligature). With fOther a single replacement is
// reported as event 8 instead of 1.
struct FakeRule {
  ZuOTTag fTag;
  std::vector<int32_t> fFrom;
  std::vector<int32_t> fTo;
  bool fOther = false;
};

// Applies the rules to the call. Answers 11 when the font has no rules at
// all, 6 (count and capacity written back, nothing changed, nothing
// reported) when the result would not fit, else 0.
int ApplyFakeRules(const std::vector<FakeRule>& rules, ZuRealGlyphPoint* glyphs,
                   int* count, int* capacity, const _t_ZuOTFeatureInfo* info);

}  // namespace zutest
