// Stretched pairs the host asks for: "strr" ranges over the line become one
// stretched pair per word, "strr" on the letter before a stretchable join
// and "strl" on the letter after it, before the composition features apply
// them. The word's other joins are consumed: it has its lengthening.
#include "composer/CalyraImpl.h"

void CalyraImpl::NormalizeStretches() {
  int n = fStrikes.Size();
  const ZuOTTag strr = ZuMakeOTTag("strr"), strl = ZuMakeOTTag("strl");
  bool any = false;
  for (int k = 0; k < fFeatures.Count() && !any; ++k)
    any = fFeatures[k].fTag == strr && fFeatures[k].fLast >= 0 && fFeatures[k].fFirst < n;
  if (!any) return;
  uint8_t* marks = GetChanges(n);
  if (!marks) {
    Fail(kZuErrNoMemory);
    return;
  }
  for (int i = 0; i < n; ++i) marks[i] = 0;

  // The requested ranges, clamped to the line, become marks; the requests
  // themselves go (Remove may reorder the set, so the ranges are read
  // first).
  ZuVector<int>& ranges = GetTempRanges(0);
  for (int k = 0; k < fFeatures.Count(); ++k) {
    const CalyraFeature& f = fFeatures[k];
    if (f.fTag != strr || f.fLast < 0 || f.fFirst >= n) continue;
    int first = f.fFirst < 0 ? 0 : f.fFirst, last = f.fLast >= n ? n - 1 : f.fLast;
    if (ranges.Append(first) != 0 || ranges.Append(last) != 0) {
      Fail(kZuErrNoMemory);
      return;
    }
  }
  for (int r = 0; r + 1 < ranges.Size(); r += 2) {
    for (int i = ranges[r]; i <= ranges[r + 1]; ++i) marks[i] = 1;
    if (fFeatures.Remove(ranges[r], ranges[r + 1], int(strr)) != 0) Fail(kZuErrNoMemory);
  }

  // Words from the line's end: the last mark in logical order whose
  // following join is stretchable stays, every other one is cleared; a
  // mark on the word's last glyph is left alone.
  auto connection = [&](int i) {
    return i < fJustificationData.Size() ? int(fJustificationData[i].fConnection) : 0;
  };
  for (int e = n - 1; e >= 0;) {
    if (IsWordBreak(e)) {
      --e;
      continue;
    }
    int s = e, last = e;
    WordAround(e, 0, n, s, last);
    bool stayed = false;
    for (int k = e - 1; k >= s; --k) {
      if (!marks[k]) continue;
      if (!stayed && IsConnectionStretchable(connection(k + 1)))
        stayed = true;
      else
        marks[k] = 0;
    }
    if (stayed)
      for (int j = s + 1; j <= e; ++j)
        if (IsConnectionStretchable(connection(j)))
          fJustificationData[j].fConnection = JustificationData::kConnectionConsumed;
    e = s - 1;
  }

  for (int k = 0; k + 1 < n && !Failed(); ++k) {
    if (!marks[k]) continue;
    if (fFeatures.Add(int(strl), 1, k + 1, k + 1) != 0 || fFeatures.Add(int(strr), 1, k, k) != 0)
      Fail(kZuErrNoMemory);
  }
}
