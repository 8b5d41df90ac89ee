// Tab stops: the host's stops and grid of automatic tabs, and the pass of
// full positioning that widens each tab glyph to reach the stop it serves
// by shifting the ideal pen positions of everything after it. Each tab
// handled leaves an effective stop, read by the tab-area pass and the
// leaders.
#include <cmath>

#include "composer/CalyraImpl.h"
#include "zuvari/ZuBidi.h"

namespace {

constexpr int kBadArgument = 3;
// A stop must lie this far beyond the pen to serve a tab.
constexpr float kMinStopDistance = 0.1f;

bool IsAlignSeparator(unsigned int c) { return c == '.' || c == ',' || c == 0x060C; }
bool IsAsciiDigit(unsigned int c) { return c >= '0' && c <= '9'; }

}  // namespace

int CalyraImpl::AddTabStop(ZuTabStopType type, float position, unsigned int alignChar,
                           const unsigned int* leader) {
  if (type < kZuTabLeft || type > kZuTabAlign || !std::isfinite(position)) return kBadArgument;
  int at = fTabStops.Size();
  while (at > 0 && fTabStops[at - 1].GetPosition() > position) --at;
  return fTabStops.Insert(CalyraTabStop(type, position, alignChar, leader), at);
}

void CalyraImpl::SetAutoTabs(float interval, float offset) {
  if (!std::isfinite(interval) || !std::isfinite(offset)) {
    fAutoTabInterval = 0;
    fAutoTabOffset = std::isfinite(offset) ? offset : 0;
    return;
  }
  fAutoTabInterval = interval;
  fAutoTabOffset = offset;
  // A negative interval is kept and leaves automatic tabs off.
  if (interval <= 0) return;
  // The remainder brings any offset into (-interval, 0] in one step, where
  // repeated steps of the interval would stall on a large offset.
  float r = std::fmod(offset, interval);
  if (r > 0) r -= interval;
  if (r <= -interval || r == 0) r = 0;
  fAutoTabOffset = r;
}

int CalyraImpl::NextTabIndex(int from) const {
  int n = fStrikes.Size();
  if (from < 0) from = 0;
  for (int i = from; i < n; ++i)
    if (i < fJustificationData.Size() && fJustificationData[i].IsTabLike()) return i;
  return n;
}

int CalyraImpl::GetTabStopIndexAfter(float x) const {
  float wanted = x + kMinStopDistance;
  for (int i = 0; i < fTabStops.Size(); ++i)
    if (fTabStops[i].GetPosition() - fLeftOpticalMargin >= wanted) return i;
  return -1;
}

float CalyraImpl::GetTabWidth(float x, float stop, ZuTabStopType type,
                              float followingWidth) const {
  float d = stop - x;
  float w = followingWidth;
  if (type != kZuTabLeft && w > 0) {
    if (type == kZuTabCenter) w = w / 2;
    d = w > d ? 0 : d - w;
  }
  return d > 0 ? d : 0;
}

float CalyraImpl::RealWidthBetweenTabs(int tab, int nextTab) const {
  int n = fStrikes.Size();
  if (nextTab > n) nextTab = n;
  for (int last = nextTab - 1; last > tab; --last) {
    uint8_t type = last < fJustificationData.Size() ? fJustificationData[last].fCharType
                                                     : uint8_t(kCalyraCharNormal);
    if (type == kCalyraCharWordSpace || type == kCalyraCharTrailingSpace) continue;
    return GetIdealXPosition(last + 1) - GetIdealXPosition(tab + 1);
  }
  return 0;
}

float CalyraImpl::AlignOnCharBeforeTab(unsigned int alignChar, int tab, int nextTab) {
  int end = nextTab;
  int n = fStrikes.Size();
  if (end > n - fTrailingCount) end = n - fTrailingCount;
  int first = tab + 1;
  int m = end - first;
  if (m <= 0 || first < 0) return 0;
  // Scratch: the text's levels (reordered in place) and its visual map.
  ZuVector<uint8_t>& levels = GetTempChangeAttribs(m);
  ZuVector<int>& map = GetTempRanges(m);
  if (levels.Size() != m || map.Size() != m) {
    Fail(kZuErrNoMemory);
    return 0;
  }
  auto kind = [&](int g) {
    unsigned int c = g < fUnicodes.Size() ? fUnicodes[g] : 0;
    return c == alignChar ? 1 : IsAsciiDigit(c) ? 2 : 0;
  };
  bool hasChar = false, hasDigit = false;
  for (int k = 0; k < m; ++k) {
    int g = first + k;
    levels[k] = g < fLevels.Size() ? fLevels[g] : 0;
    int what = kind(g);
    hasChar = hasChar || what == 1;
    hasDigit = hasDigit || what == 2;
  }
  ZuDSReorder(levels.PeekArray(), map.PeekArray(), m);

  bool onDigits = !hasChar && hasDigit && IsAlignSeparator(alignChar);
  bool passed = !hasChar && !onDigits;
  float before = 0, after = 0;
  for (int v = m - 1; v >= 0; --v) {
    int g = first + map[v];
    float w = GetIdealXPosition(g + 1) - GetIdealXPosition(g);
    int what = kind(g);
    if (hasChar && what == 1) {
      // The point is the left edge of the visually leftmost character.
      after += before + w;
      before = 0;
      passed = true;
    } else if (onDigits && !passed && what == 2) {
      passed = true;
      before += w;
    } else if (passed) {
      before += w;
    } else {
      after += w;
    }
  }
  return fBaseLevel == 0 ? before : after;
}

int CalyraImpl::ComputeTabWidths() {
  fEffectiveTabStops.Resize(0);
  if (fEffectiveTabStops.Append(EffectiveTabStop(kZuTabLeft, 0, 0, nullptr, -1)) != 0) {
    Fail(kZuErrNoMemory);
    return -1;
  }
  int n = fStrikes.Size();
  float previous = 0;
  int last = -1;
  for (int t = NextTabIndex(0); t < n; t = NextTabIndex(t + 1)) {
    int next = NextTabIndex(t + 1);
    float x = GetIdealXPosition(t + 1);
    float pen = x > 0 ? x : 0;
    float w = 0, stop = 0;
    ZuTabStopType type = kZuTabLeft;
    EffectiveTabStop applied;
    uint8_t charType = t < fJustificationData.Size() ? fJustificationData[t].fCharType
                                                      : uint8_t(kCalyraCharNormal);
    if (charType == kCalyraCharMarginTab) {
      stop = fJustificationWidth;
      type = kZuTabRight;
      w = RealWidthBetweenTabs(t, next);
      applied = EffectiveTabStop(kZuTabRight, stop, 0, nullptr, t);
    } else if (charType == kCalyraCharIndentTab) {
      stop = pen;
      w = RealWidthBetweenTabs(t, next);
      applied = EffectiveTabStop(kZuTabLeft, stop, 0, nullptr, t);
    } else {
      if (pen < previous) pen = previous;
      int i = GetTabStopIndexAfter(pen);
      if (i < 0) {
        // No stop beyond the pen and no grid: this tab and the later ones
        // keep their widths.
        if (!(fAutoTabInterval > 0)) return t;
        float interval = fAutoTabInterval, offset = fAutoTabOffset;
        stop = offset + interval * std::floor((pen - offset) / interval + 1);
        // A composed-only line (width 0) keeps its grid.
        if (fJustificationWidth != 0 && stop > fJustificationWidth) stop = fJustificationWidth;
        applied = EffectiveTabStop(kZuTabLeft, stop, 0, nullptr, t);
      } else {
        applied = EffectiveTabStop(fTabStops[i], t);
        stop = fTabStops[i].GetPosition() - fLeftOpticalMargin;
        type = fTabStops[i].GetType();
        if (stop > fJustificationWidth && fJustificationWidth != 0) {
          stop = fJustificationWidth;
          type = kZuTabRight;
          applied.SetType(kZuTabRight);
        }
      }
    }
    applied.SetAlignPosition(stop);
    if (fEffectiveTabStops.Append(applied) != 0) {
      Fail(kZuErrNoMemory);
      return t;
    }
    last = t;
    if (charType == kCalyraCharTab && type == kZuTabAlign) {
      float a = AlignOnCharBeforeTab(applied.GetAlignChar(), t, next);
      float shift = stop - x - a;
      IdealHorizontalShift(t + 1, shift > 0 ? shift : 0);
      previous = stop;
      continue;
    }
    if (charType == kCalyraCharTab && (type == kZuTabRight || type == kZuTabCenter))
      w = RealWidthBetweenTabs(t, next);
    IdealHorizontalShift(t + 1, GetTabWidth(x, stop, type, w));
    previous = stop;
  }
  return last;
}
