// The tab-area pass: a line with tabs is justified piece by piece. Each
// area (the glyphs between one tab glyph and the next) is measured, moved
// onto its ideal position and justified by itself; right and centre tabs
// are then re-aligned on their stops, since justification changed the
// width of the text they align.
#include "composer/CalyraImpl.h"

namespace {

constexpr int kTabAreaRunFlags = 12;

uint8_t LevelAt(const ZuVector<uint8_t>& levels, int i) {
  return i >= 0 && i < levels.Size() ? levels[i] : 0;
}

}  // namespace

void CalyraImpl::LayoutTabAreas() {
  int n = fStrikes.Size();
  int first = fTabAreaStart;
  while (!Failed() && fTabAreaStart < n) {
    DetermineTabArea();
    CollectJustificationData();
    AlignActualOnIdeal();
    ApplyJustification();
    SyncInput(0);
    n = fStrikes.Size();
    int next = fTabAreaStart + fTabAreaLength + 1;
    // The area before the first tab has no tab to align on.
    if (fTabAreaStart != first && n > next) AdjustTabGlyphWidth();
    fTabAreaStart = next;
    ++fTabAreaIndex;
  }
  if (fTabAreaStart > n) fTabAreaStart = n;
  AlignActualOnIdeal();
}

void CalyraImpl::DetermineTabArea() {
  fTabAreaLength = 0;
  fTabAreaTrailing = 0;
  int n = fStrikes.Size();
  if (!IsComposing()) {
    CalyraOutputRun run;
    InitOutputRunEnum(fTabAreaStart);
    while (NextOutputRun(run, kTabAreaRunFlags)) fTabAreaLength += run.fCount;
  } else {
    int i = fTabAreaStart;
    while (i < n && !(i < fJustificationData.Size() && fJustificationData[i].IsTabLike())) ++i;
    fTabAreaLength = i - fTabAreaStart;
  }
  for (int i = fTabAreaStart + fTabAreaLength - 1;
       i >= fTabAreaStart && i >= 0 && i < fJustificationData.Size(); --i) {
    uint8_t& type = fJustificationData[i].fCharType;
    if (type != kCalyraCharWordSpace && type != kCalyraCharTrailingSpace) break;
    type = kCalyraCharTrailingSpace;
    ++fTabAreaTrailing;
  }
}

int CalyraImpl::GetFirstGlyphIndexInTabArea() const {
  int s = fTabAreaStart, e = s + fTabAreaLength - fTabAreaTrailing - 1;
  int i;
  if (fBaseLevel != 0) {
    i = e;
    while (i > s && !(LevelAt(fLevels, i) & 1) && !(LevelAt(fLevels, i - 1) & 1)) --i;
  } else {
    i = s;
    while (i < e && (LevelAt(fLevels, i) & 1) && (LevelAt(fLevels, i + 1) & 1)) ++i;
  }
  while (i >= s && i >= 0 && i < fJustificationData.Size() &&
         fJustificationData[i].fCharType == kCalyraCharMark)
    --i;
  return i;
}

int CalyraImpl::GetLastGlyphIndexInTabArea() const {
  int s = fTabAreaStart, e = s + fTabAreaLength - fTabAreaTrailing - 1;
  int i;
  if (fBaseLevel == 0) {
    i = e;
    while (i > s && (LevelAt(fLevels, i) & 1) && (LevelAt(fLevels, i - 1) & 1)) --i;
  } else {
    i = s;
    while (i < e && !(LevelAt(fLevels, i) & 1) && !(LevelAt(fLevels, i + 1) & 1)) ++i;
  }
  while (i >= s && i >= 0 && i < fJustificationData.Size() &&
         fJustificationData[i].fCharType == kCalyraCharMark)
    --i;
  return i;
}

void CalyraImpl::AlignActualOnIdeal() {
  if (fTabAreaStart < 0 || fTabAreaStart >= fIdealX.Size()) return;
  float d = fIdealX[fTabAreaStart] - GetXPosition(fTabAreaStart);
  if (d != 0) HorizontalShift(fTabAreaStart, d);
}

void CalyraImpl::AdjustTabGlyphWidth() {
  int s = fTabAreaStart, L = fTabAreaLength, T = fTabAreaTrailing;
  int n = fStrikes.Size();
  if (s < 1 || L <= 0 || s + L > n) return;
  float full = GetWidth(s, L);
  float text = GetWidth(s, L - T);
  float tabX = GetXPosition(s - 1);
  float delta = 0;
  if (!IsComposing()) {
    // Areas after a tab the stops did not serve keep their natural tabs.
    if (fTabAreaIndex < 0 || fTabAreaIndex >= fEffectiveTabStops.Size()) return;
    const EffectiveTabStop& stop = fEffectiveTabStops[fTabAreaIndex];
    ZuTabStopType type = stop.GetType();
    if (type != kZuTabRight && type != kZuTabCenter) return;
    // Where the positioning pass aligned it, not the host's raw position.
    float target = type == kZuTabRight ? stop.GetAlignPosition() - text
                                       : stop.GetAlignPosition() - text / 2;
    if (target < tabX) target = tabX;
    delta = target - GetXPosition(s);
  } else {
    delta = tabX - GetXPosition(s);
  }
  for (int i = s + L - 1; i >= s; --i) fStrikes[i].fX += delta;
  if (T != 0 && s + L < n) {
    float room = GetXPosition(s + L) - GetXPosition(s + L - T);
    // An area pushed past the next tab glyph leaves no room, not less.
    if (room < 0) room = 0;
    float natural = full - text;
    if (room < natural) {
      float ratio = room / natural;
      float x0 = GetXPosition(s + L - T);
      for (int i = s + L - T + 1; i < s + L; ++i)
        fStrikes[i].fX = x0 + (fStrikes[i].fX - x0) * ratio;
    }
  }
}
