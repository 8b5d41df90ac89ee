// Justification alternates: the wider glyphs a font offers through "jalt"
// are tried over the tab area and kept while the line still fits; when it
// grows too much, the alternates that bring their glyph furthest from its
// ideal position go, glyph by glyph, and the rest are tried again. The
// one-to-one replacements are made through a local log, never the main one.
#include <cmath>

#include "composer/CalyraImpl.h"

void CalyraImpl::ApplyJustificationAlternates() {
  bool endsWithTab = false;
  float extra = ComputeExtra(endsWithTab);
  if (!(extra > 0)) return;
  int start = fTabAreaStart < 0 ? 0 : fTabAreaStart;
  int end = fTabAreaStart + fTabAreaLength;
  if (end > fStrikes.Size()) end = fStrikes.Size();
  if (end > fJustificationData.Size()) end = fJustificationData.Size();

  // "jalt" over every stretch of glyphs that are not frozen.
  const ZuOTTag jalt = ZuMakeOTTag("jalt");
  fJustificationFeatures.Clear();
  for (int i = start; i < end;) {
    if (fJustificationData[i].IsFrozen()) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < end && !fJustificationData[j + 1].IsFrozen()) ++j;
    if (fJustificationFeatures.Add(int(jalt), 1, i, j) != 0) return;
    i = j + 1;
  }
  if (fJustificationFeatures.Count() == 0 || !BeginJustificationTrial()) return;

  SubstitutionLog trialLog;
  const ZuRealGlyphPoint* saved = fSavedStrikes.PeekArray();
  int n = fSavedStrikes.Size();
  // Each pass either keeps what it tried or drops at least one alternate,
  // so the passes are bounded by the glyphs; the bound stands besides.
  for (int pass = 0; pass <= end - start && !Failed(); ++pass) {
    float keptWidth = fWidth, keptWithout = fWidthWithoutTrailing;
    trialLog.Reset();
    trialLog.SetInputCount(fStrikes.Size());
    trialLog.SetOutputCount(fStrikes.Size());
    if (!ApplyJustificationFeatures(trialLog, false)) break;
    ComputeBasePositions(false, fTabAreaStart);
    float growth = fWidthWithoutTrailing - keptWithout;
    if (growth < fWordShrinkCapacity + extra) return;

    // Too wide: keep the alternates that bring the glyph after them nearer
    // its ideal place while they fit, drop the others.
    float remaining = extra, keptShift = 0, droppedShift = 0;
    int dropped = 0;
    for (int i = start; i < end && fWordShrinkCapacity + remaining < growth; ++i) {
      if (fStrikes[i].fGlyphID == saved[i].fGlyphID) continue;
      float oldNext = (i + 1 < n ? saved[i + 1].fX : keptWidth) + keptShift;
      float newNext = (i + 1 < n ? fStrikes[i + 1].fX : fWidth) + droppedShift;
      float delta = newNext - oldNext;
      float ideal = GetIdealXPosition(i + 1);
      if (delta < fWordShrinkCapacity + remaining &&
          std::fabs(newNext - ideal) < std::fabs(oldNext - ideal)) {
        remaining -= delta;
        keptShift += delta;
      } else {
        fJustificationFeatures.Remove(i, i, 0);
        droppedShift -= delta;
        ++dropped;
      }
      growth -= delta;
    }
    UndoJustificationTrial();
    // Nothing dropped: the same features would give the same growth again
    // (kerning around an alternate that the per-glyph changes miss).
    if (dropped == 0) break;
  }
  UndoJustificationTrial();
}
