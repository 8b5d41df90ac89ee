// Records in a log that the inCount elements at index became outCount, in
// records the log's format can hold: a deletion when nothing is left,
// groups of at most 255 on either side, and a multiple for a tail past 255.
#pragma once

#include "zuvari/ZuSubstitutionLog.h"

// 0, or the first refusal of the log (records before it stay).
inline int RecordSyllableGroup(SubstitutionLog& log, int inCount, int index, int outCount) {
  if (inCount < 1 || outCount < 0 || index < 0) return kSLErrBadArgument;
  if (outCount == 0) {
    for (int left = inCount; left > 0; left -= 255) {
      int err = log.RecordDelete(left < 255 ? left : 255, index);
      if (err) return err;
    }
    return 0;
  }
  // Inputs past 255 first merge into the first element, 255 at a time.
  while (inCount > 255) {
    int err = log.RecordGroup(255, index, 1);
    if (err) return err;
    inCount -= 254;
  }
  int out = outCount < 255 ? outCount : 255;
  int err = log.RecordGroup(inCount, index, out);
  if (!err && outCount > out) err = log.RecordMultiple(outCount - out + 1, index + out - 1);
  return err;
}
