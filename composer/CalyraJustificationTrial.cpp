// Justification trials: features that lengthen a tab area (justification
// alternates, stretched pairs) are applied through a local log, measured,
// and kept or undone. Undoing puts back everything a trial may touch, the
// counts of the per-strike arrays and the main log's length included, so
// that kashidas inserted by a trial leave nothing behind.
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace {

// Cut where script or language changes, stop at a tab-like glyph, allow
// compatible style changes.
constexpr int kTrialRunFlags = 14;

// Layout results that leave the run as the font's tables make it.
bool LayoutSucceeded(int result) {
  return result == kZuOTOk || result == kZuOTArrayTooSmall || result == kZuOTNoTable;
}

}  // namespace

bool CalyraImpl::BeginJustificationTrial() {
  JustificationTrial& t = fTrial;
  if (SaveStrikes() != 0 || CopyInto(t.fDistDiacShifts, fDistDiacShifts) != 0 ||
      CopyInto(t.fKernXOffsets, fKernXOffsets) != 0 ||
      CopyInto(t.fKernYOffsets, fKernYOffsets) != 0 ||
      t.fStopGlyphs.Resize(fEffectiveTabStops.Size()) != 0)
    return false;
  for (int e = 0; e < fEffectiveTabStops.Size(); ++e)
    t.fStopGlyphs[e] = fEffectiveTabStops[e].GetGlyphPosition();
  t.fLogSize = fLog.GetSubsSize();
  t.fLogOutput = fLog.GetOutputCount();
  t.fWidth = fWidth;
  t.fWidthWithoutTrailing = fWidthWithoutTrailing;
  return true;
}

void CalyraImpl::UndoJustificationTrial() {
  JustificationTrial& t = fTrial;
  // The whole line, not only the area: a trial may have been begun over
  // another area than the one it is undone in. The copies only shrink or
  // refill storage the arrays had.
  RestoreStrikes(0);
  fDistDiacShifts.CopyTail(t.fDistDiacShifts, 0);
  fKernXOffsets.CopyTail(t.fKernXOffsets, 0);
  fKernYOffsets.CopyTail(t.fKernYOffsets, 0);
  for (int e = 0; e < fEffectiveTabStops.Size() && e < t.fStopGlyphs.Size(); ++e)
    fEffectiveTabStops[e].SetGlyphPosition(t.fStopGlyphs[e]);
  fLog.ResizeSubs(t.fLogSize);
  fLog.SetOutputCount(t.fLogOutput);
  fWidth = t.fWidth;
  fWidthWithoutTrailing = t.fWidthWithoutTrailing;
}

bool CalyraImpl::ApplyJustificationFeatures(SubstitutionLog& log, bool stretching) {
  bool applied = false;
  CalyraOutputRun run;
  InitOutputRunEnum(fTabAreaStart);
  while (!Failed() && NextOutputRun(run, kTrialRunFlags)) {
    if (run.fCount <= 0) continue;
    PrepareRun(run);
    if (Failed() || !fRunFont) continue;
    if (stretching &&
        fRunFont->ProbeBasicSupport(fScript, IZuFont::kSelStretching) != IZuFont::kSupportFont)
      continue;
    int mark = log.GetSubsSize();
    int output = log.GetOutputCount();
    fLastLayoutResult = kZuOTOk;
    fRunFont->ApplyFeatures(this, fJustificationFeatures, log);
    bool oneToOne = LayoutSucceeded(fLastLayoutResult) && fStrikes.Size() == fSavedStrikes.Size();
    const uint16_t* words = log.GetSubs();
    for (int k = mark; k < log.GetSubsSize() && oneToOne; ++k) oneToOne = words[k] < 0x8000;
    if (!oneToOne) {
      int last = run.fStart + run.fCount - 1;
      fJustificationFeatures.Remove(run.fStart, last, 0);
      log.ResizeSubs(mark);
      log.SetOutputCount(output);
      RestoreStrikes(run.fStart);
      continue;
    }
    applied = applied || log.GetSubsSize() > mark;
  }
  return applied;
}

bool CalyraImpl::IsWordBreak(int i) const {
  if (i < 0 || i >= fJustificationData.Size()) return true;
  const JustificationData& record = fJustificationData[i];
  return record.fCharType == kCalyraCharWordSpace ||
         record.fCharType == kCalyraCharTrailingSpace || record.IsTabLike();
}

void CalyraImpl::WordAround(int i, int from, int to, int& first, int& last) const {
  first = last = i;
  while (first - 1 >= from && !IsWordBreak(first - 1)) --first;
  while (last + 1 < to && !IsWordBreak(last + 1)) ++last;
}

bool CalyraImpl::IsLengthenableJoin(int i) const {
  if (i <= 0 || i >= fJustificationData.Size() || i >= fStrikes.Size()) return false;
  const JustificationData& record = fJustificationData[i];
  return record.fCharType != kCalyraCharMark && !record.IsFrozen() &&
         IsConnectionStretchable(record.fConnection);
}
