// Whether a decoded record fits the array it applies to, and its effect on
// that array's length. Shared by verification and by the replays, which
// check a log before they touch an array.
#pragma once

#include <climits>

#include "zuvari/ZuSubstitutionLog.h"

namespace zusublog {

// n is the array length before the record; on success it becomes the length
// after it. Lengths are carried in 64 bits so that corrupt operands cannot
// overflow. A ligature of one component is malformed, but replay passes over
// it (it changes nothing) when oneComponentLigatures is set.
inline bool CheckRecord(const SubstitutionLogIterator& it, long long& n,
                        bool oneComponentLigatures = false) {
  long long t = it.GetTarget();
  long long c = it.Count();
  switch (it.Operation()) {
    case kSLLigature: {
      int k = it.Count();
      if (k == 1 && oneComponentLigatures) {
        long long c0 = it.GetNthComp(0);
        return c0 >= 0 && c0 < n;
      }
      if (k < 2 || it.TermDiacs() >= k) return false;
      long long previous = -1;
      for (int i = 0; i < k; ++i) {
        long long ci = it.GetNthComp(i);
        if (ci <= previous || ci >= n) return false;
        previous = ci;
      }
      n -= k - 1;
      return true;
    }
    case kSLMultiple:
      if (t < 0 || t >= n || c < 1) return false;
      n += c - 1;
      return n <= INT_MAX;
    case kSLDelete:
      if (t < 0 || c < 0 || t + c > n) return false;
      n -= c;
      return true;
    case kSLReverse:
      return c > 0 && t >= 0 && t < n && t + c <= n;
    case kSLMove: {
      // The block must fit where it is put back, not only where it was.
      long long d = it.GetDest();
      return c > 0 && t >= 0 && t < n && t + c <= n && d >= 0 && d + c <= n;
    }
    case kSLSingle:
      return t >= 0 && t < n;
    case kSLGroup: {
      long long out = it.OutputCount();
      if (c < 1 || out < 1 || t < 0 || t >= n || t + c > n) return false;
      n += out - c;
      return n <= INT_MAX;
    }
    case kSLMergeToLiga: {
      long long d = it.GetDest();
      if (t < 0 || t >= n || d < 0 || d >= n || c < 0 || c > 99) return false;
      n -= 1;
      return true;
    }
    default:
      return false;
  }
}

// Whether every record from firstToken decodes and fits an array of count
// elements; peak receives the largest length reached.
inline bool CheckRecords(const SubstitutionLog& log, int count, int firstToken,
                         long long* peak) {
  SubstitutionLogIterator it(&log, firstToken);
  long long n = count;
  long long best = n;
  if (n < 0) return false;
  while (it.GetRecord()) {
    if (it.IsCorrupted() || !CheckRecord(it, n, true)) return false;
    if (n > best) best = n;
  }
  if (peak) *peak = best;
  return true;
}

}  // namespace zusublog

namespace zusublog {

// The queries walk logs that nobody verified (a host may append raw words).
// They stop at the first record, or place, whose values lie beyond this
// bound, so that the arithmetic of one step cannot overflow.
constexpr long long kPlausible = 1 << 28;

inline bool Plausible(long long v) { return v >= -kPlausible && v <= kPlausible; }

template <class It>
bool PlausibleRecord(const It& it) {
  if (!Plausible(it.GetTarget()) || !Plausible(it.GetDest()) ||
      !Plausible(it.Count()) || !Plausible(it.OutputCount()))
    return false;
  if (it.Operation() == kSLLigature)
    for (int i = 0; i < it.Count(); ++i)
      if (!Plausible(it.GetNthComp(i))) return false;
  return true;
}

inline bool PlausiblePlace(const SLPosition& p) {
  return Plausible(p.fIndex) && Plausible(p.fHundredths);
}

inline bool PlausibleList(const SLRangeList& list) {
  for (int i = 0; i < list.Size(); ++i)
    if (!PlausiblePlace(list[i].fStart) || !PlausiblePlace(list[i].fEnd)) return false;
  return true;
}

}  // namespace zusublog
