// Per-tag substitution rules of the fake host's layout engine: what a font's
// GSUB would do, applied like the reference host does (each requested tag in
// order, only inside its range, ranges following the count changes, glyphs
// with negative IDs left alone, every substitution reported after the call).
#pragma once

#include <algorithm>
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
// reported) when the result would not fit, else 0. Inline, so that every
// program built from the fake host's sources has it.
inline int ApplyFakeRules(const std::vector<FakeRule>& rules, ZuRealGlyphPoint* glyphs,
                   int* count, int* capacity, const _t_ZuOTFeatureInfo* info) {
  if (rules.empty()) return kZuOTNoTable;
  if (!glyphs || !count || !capacity || !info || *count < 0 || *capacity < *count)
    return 1;
  struct Event {
    int index, event, count;
  };
  std::vector<int32_t> buf;
  for (int i = 0; i < *count; ++i) buf.push_back(glyphs[i].fGlyphID);
  int n = info->fCount > 0 ? info->fCount : 0;
  std::vector<std::pair<int, int>> ranges;
  for (int k = 0; k < n; ++k) {
    int first = 0, last = int(buf.size()) - 1;
    if (info->fRanges) {
      first = std::max(info->fRanges[2 * k], 0);
      last = std::min(info->fRanges[2 * k + 1], int(buf.size()) - 1);
    }
    ranges.push_back({first, last});
  }
  // Glyph i became m glyphs: every range moves with it.
  auto replaced = [&](int i, int m) {
    int d = m - 1;
    for (auto& r : ranges) {
      if (r.first > i) r.first += d;
      if (r.second >= i) r.second += d;
      if (d < 0 && r.second < r.first - 1) r.second = r.first - 1;
    }
  };
  std::vector<Event> events;
  for (int k = 0; k < n; ++k) {
    for (const FakeRule& rule : rules) {
      if (rule.fTag != info->fTags[k] || rule.fFrom.empty() || rule.fTo.empty()) continue;
      int len = int(rule.fFrom.size());
      for (int i = ranges[size_t(k)].first; i <= ranges[size_t(k)].second; ++i) {
        if (i + len - 1 > ranges[size_t(k)].second) break;
        bool match = true;
        for (int j = 0; j < len && match; ++j)
          match = buf[size_t(i + j)] >= 0 && buf[size_t(i + j)] == rule.fFrom[size_t(j)];
        if (!match) continue;
        if (len == 1 && rule.fTo.size() == 1) {
          buf[size_t(i)] = rule.fTo[0];
          events.push_back({i, rule.fOther ? kZuOTEventSingleOther : kZuOTEventSingle, 1});
        } else if (len == 1) {
          int m = int(rule.fTo.size());
          buf.erase(buf.begin() + i);
          buf.insert(buf.begin() + i, rule.fTo.begin(), rule.fTo.end());
          events.push_back({i, kZuOTEventMultiple, m});
          replaced(i, m);
          i += m - 1;
        } else {
          events.push_back({i, kZuOTEventLigatureStart, len});
          for (int j = 1; j < len - 1; ++j) events.push_back({i + j, kZuOTEventLigatureStart, 0});
          events.push_back({i + len - 1, kZuOTEventLigatureEnd, len});
          buf[size_t(i)] = rule.fTo[0];
          for (int j = 1; j < len; ++j) {
            buf.erase(buf.begin() + i + 1);
            replaced(i + 1, 0);
          }
        }
      }
    }
  }
  int out = int(buf.size());
  if (out > *capacity) {
    *count = out;
    *capacity = out;
    return kZuOTArrayTooSmall;
  }
  for (int i = 0; i < out; ++i) {
    if (i >= *count) glyphs[i].fX = glyphs[i].fY = 0;
    glyphs[i].fGlyphID = buf[size_t(i)];
  }
  *count = out;
  ZuOTCallbacks* cb = info->fCallbacks;
  if (cb && cb->fSubstitutionProc)
    for (const Event& e : events) cb->fSubstitutionProc(cb->fClientData, e.index, e.event, e.count);
  return kZuOTOk;
}


}  // namespace zutest
