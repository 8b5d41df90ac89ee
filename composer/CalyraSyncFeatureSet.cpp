// Feature ranges follow the glyph array through the log records written
// since a given log length.
#include "composer/CalyraImpl.h"

int CalyraImpl::SyncFeatureSet(const CalyraFeatureSet& source, CalyraFeatureSet& target,
                               int from) {
  target.Clear();
  int status = 0;
  for (int k = 0; k < source.Count(); ++k) {
    const CalyraFeature& f = source[k];
    SLRangeList ranges;
    if (ranges.Append(SLRange(SLPosition(f.fFirst, 0), SLPosition(f.fLast + 1, 0))) != 0) {
      status = kZuErrNoMemory;
      continue;
    }
    fLog.InputToOutputRanges(ranges, from);
    for (int r = 0; r < ranges.Size(); ++r) {
      const SLRange& out = ranges[r];
      int first = out.fStart.fIndex + (out.fStart.fHundredths != 0 ? 1 : 0);
      int last = out.fEnd.fIndex - 1 + (out.fEnd.fHundredths == 100 ? 1 : 0);
      // A piece inside one glyph that the feature does not wholly cover.
      if (last < first) continue;
      if (target.Add(int(f.fTag), f.fChoice, first, last) != 0) status = kZuErrNoMemory;
    }
  }
  return status;
}
