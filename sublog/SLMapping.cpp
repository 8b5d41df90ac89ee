// Mapping places and ranges between the input and output sides of a log.
#include <climits>

#include "sublog/SLRecordCheck.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// Carries a place inside `from` elements at t proportionally onto the `to`
// elements that replace them; the far end stays the trailing edge of the
// last one.
void Rescale(int& p, int& h, int t, int from, int to) {
  // Works in hundredths of an element from t. Three elements becoming two at t = 10: place 11 at
  // 50 gives 150 * 2 / 3 = 100, so element 11 at 0.
  long long x = ((long long)(p - t) * 100 + h) * to / from;
  h = int(x % 100);
  long long k = x / 100;
  // In the same example, place 12 at 100 gives k = 2, one too far, and becomes 11 at 100.
  if (k >= to) {
    k = to - 1;
    h = 100;
  }
  p = int(t + k);
}

}  // namespace

// Carries one place through the records in stream order; each case takes it from the numbering
// before that record to the numbering after it. The walk ends with the stream or at the first
// record or place that fails a check, and the place reached so far is still the answer. fInput is
// left as given.
void SubstitutionLog::InputToOutput(I2OMapping& m, int firstToken,
                                    bool stopAtGroup, int* groupToken,
                                    SLRange* groupRange) const {
  int p = m.fInput.fIndex;
  int h = m.fInput.fHundredths;
  uint8_t reversed = 0;
  uint8_t component = 0;
  if (stopAtGroup) {
    if (groupToken) *groupToken = -1;
    if (groupRange) *groupRange = SLRange(m.fInput, m.fInput);
  }
  SubstitutionLogIterator it(this, firstToken);
  bool stopped = false;
  while (!stopped && it.GetRecord() && !it.IsCorrupted() &&
         zusublog::PlausibleRecord(it) &&
         zusublog::PlausiblePlace(SLPosition(p, h))) {
    int t = it.GetTarget();
    int count = it.Count();
    switch (it.Operation()) {
      case kSLLigature: {
        // Only components before the terminal marks share the ligature: with e = 2, component 1 at
        // 50 lands at (100 + 50) / 2 = 75.
        int e = count - it.TermDiacs();
        if (e < 1) break;
        int removed = 0;
        bool matched = false;
        for (int i = 0; i < count; ++i) {
          int ci = it.GetNthComp(i);
          if (p == ci) {
            // A terminal mark maps to the ligature's trailing edge.
            h = i < e ? (100 * i + h) / e : 100;
            p = it.GetNthComp(0);
            component = uint8_t(component + i);
            matched = true;
            break;
          }
          // The first component's slot stays for the ligature, so only later ones close up. With
          // components 4 and 6, place 7 becomes 6 and place 5 stays.
          if (p > ci && i > 0) ++removed;
        }
        if (!matched) p -= removed;
        break;
      }
      case kSLMultiple:
        if (p < t) break;
        // Count 3 and h = 50 give x = 150, the second copy at 50. h = 100 takes the other branch
        // and becomes the last copy's trailing edge.
        if (p == t && h != 100) {
          long long x = (long long)h * count;
          p = int(t + x / 100);
          h = int(x % 100);
        } else {
          p += count - 1;
        }
        break;
      case kSLDelete:
        if (p < t) break;
        if (p >= t + count) {
          p -= count;
        } else if (t == 0) {
          p = h = 0;
        } else {
          p = t - 1;
          h = 100;
        }
        break;
      case kSLReverse: {
        long long d = (long long)p - t;
        if (d >= 0 && d < count) {
          p = int(t + count - 1 - d);
          h = 100 - h;
          // Reversals toggle, so a place reversed twice reads forwards again.
          reversed ^= 1;
        }
        break;
      }
      case kSLMove: {
        int s = t, d = it.GetDest();
        int lo = s < d ? s : d;
        int hi = (s > d ? s : d) + count;
        // The destination is the block's first index after the move. Two elements from 2 to 5:
        // place 2 becomes 5, 4 becomes 2, and places outside 2 to 6 stay.
        if (p < lo || p >= hi) break;
        if (d >= s)
          p += p >= s + count ? -count : d - s;
        else
          p += p < s ? count : d - s;
        break;
      }
      case kSLGroup: {
        int in = count, out = it.OutputCount();
        if (p < t) break;
        if (p >= t + in) {
          p += out - in;
          break;
        }
        Rescale(p, h, t, in, out);
        if (stopAtGroup) {
          if (groupToken) *groupToken = it.RecordStart();
          // Given in the numbering just before this record, which is why GetGroup must still undo
          // the earlier ones.
          if (groupRange)
            *groupRange = SLRange(SLPosition(t, 0), SLPosition(t + in, 0));
          stopped = true;
        }
        break;
      }
      case kSLMergeToLiga: {
        int s = t, d = it.GetDest();
        if (p < s) break;
        if (p == s) {
          // The ligature stands one lower once the merged element is gone,
          // when it came after it.
          p = d > s ? d - 1 : d;
          // This record's low byte is a position within the ligature, not a count.
          h = count;
        } else {
          --p;
        }
        break;
      }
      default:
        break;
    }
  }
  m.fOutput = SLPosition(p, h);
  m.fReversed = reversed;
  m.fComponent = component;
}

// Undoes the records last to first, so each case reverses its namesake in InputToOutput.
// hundredths is read as part of the starting place and overwritten with the result.
int SubstitutionLog::OutputToInput(int outIndex, int& hundredths,
                                   int firstToken) const {
  SLPosition place(outIndex, hundredths);
  SubstitutionLogBackwardIterator it(this, firstToken, GetSubsSize());
  while (it.GetRecord() && zusublog::PlausibleRecord(it) &&
         zusublog::PlausiblePlace(place)) {
    int& p = place.fIndex;
    int& h = place.fHundredths;
    int t = it.GetTarget();
    int count = it.Count();
    switch (it.Operation()) {
      case kSLLigature:
        place.Unligate(it);
        break;
      case kSLMultiple:
        if (p >= t + count) {
          p -= count - 1;
        } else if (p >= t && count > 0) {
          // Copies fold back into one element: the second of three copies at 50 gives 150 / 3 =
          // 50.
          h = int((h + (long long)(p - t) * 100) / count);
          p = t;
        }
        break;
      case kSLDelete:
        if (p >= t) p += count;
        break;
      case kSLReverse: {
        long long d = (long long)p - t;
        if (d >= 0 && d < count) {
          p = int(t + count - 1 - d);
          h = 100 - h;
        }
        break;
      }
      case kSLMove: {
        int s = t, d = it.GetDest();
        int lo = s < d ? s : d;
        int hi = (s > d ? s : d) + count;
        if (p < lo || p >= hi) break;
        if (d < s)
          p += p >= d + count ? -count : s - d;
        else
          p += p < d ? count : s - d;
        break;
      }
      case kSLGroup: {
        int in = count, out = it.OutputCount();
        if (p >= t + out) {
          p += in - out;
        } else if (p >= t && out > 0) {
          Rescale(p, h, t, out, in);
        }
        break;
      }
      case kSLMergeToLiga:
        // Reopens the merged element's slot; a place in the ligature goes back to the ligature's
        // own index, not to the merged element.
        if (p >= t) ++p;
        break;
      default:
        break;
    }
  }
  hundredths = place.fHundredths;
  return place.fIndex;
}

// Same walk as InputToOutput, but on whole ranges. Except for ligatures, the list steps cut ranges
// at the record's edges, so one range may come out as several.
void SubstitutionLog::InputToOutputRanges(SLRangeList& list,
                                          int firstToken) const {
  SubstitutionLogIterator it(this, firstToken);
  while (it.GetRecord() && !it.IsCorrupted() && zusublog::PlausibleRecord(it) &&
         zusublog::PlausibleList(list)) {
    int t = it.GetTarget();
    int count = it.Count();
    switch (it.Operation()) {
      case kSLLigature:
        list.LigatureSubs(it);
        break;
      case kSLMultiple:
        list.Replace(t, 1, count);
        break;
      case kSLDelete:
        list.Replace(t, count, 0);
        break;
      case kSLReverse:
        list.MirrorSegment(t, count);
        break;
      case kSLMove:
        list.MoveSegment(t, count, it.GetDest());
        break;
      case kSLGroup:
        list.Replace(t, count, it.OutputCount());
        break;
      case kSLMergeToLiga:
        list.MergeToLiga(t, it.GetDest(), count);
        break;
      default:
        break;
    }
  }
  list.RestoreHundreds();
}

// lastToken is exclusive and must be a record boundary, with the list given in the numbering just
// before that record. At 0 there is nothing to undo and the list stays untouched.
void SubstitutionLog::OutputToInputRanges(SLRangeList& list, int firstToken,
                                          int lastToken) const {
  if (lastToken == 0) return;
  SubstitutionLogBackwardIterator it(this, firstToken, lastToken);
  while (it.GetRecord() && zusublog::PlausibleRecord(it) &&
         zusublog::PlausibleList(list)) {
    int t = it.GetTarget();
    int count = it.Count();
    switch (it.Operation()) {
      case kSLLigature:
        list.Unligate(it);
        break;
      case kSLMultiple:
        list.Replace(t, count, 1);
        break;
      case kSLDelete:
        list.Replace(t, 0, count);
        break;
      case kSLReverse:
        list.MirrorSegment(t, count);
        break;
      case kSLMove: {
        int s = t, d = it.GetDest();
        // The block now stands at d. To undo a downward move, the s - d elements behind it are
        // moved down over it, which keeps MoveSegment's destination below its source.
        if (s < d)
          list.MoveSegment(d, count, s);
        else
          list.MoveSegment(d + count, s - d, d);
        break;
      }
      case kSLGroup:
        list.Replace(t, it.OutputCount(), count);
        break;
      case kSLMergeToLiga:
        list.Replace(t, 0, 1);
        break;
      default:
        break;
    }
  }
  list.RestoreHundreds();
}

bool SubstitutionLog::GetGroup(int index, SLRange& range) const {
  I2OMapping m(index, 0);
  int groupToken = -1;
  SLRange group;
  InputToOutput(m, 0, true, &groupToken, &group);
  if (groupToken < 0) return false;
  SLRangeList list;
  if (list.Append(group) != 0) return false;
  // Only records before the group are undone; at token 0 the range is already in input numbering.
  OutputToInputRanges(list, 0, groupToken);
  list.RemoveHundreds();
  if (list.Size() == 0) return false;
  // The members may come from separate input stretches; the first range is reported.
  range = list[0];
  return true;
}

// Follows only the element count and reports the highest value reached plus one: 10 elements, one
// tripled (12), then 5 deleted (7) gives 13.
int SubstitutionLog::MaxExtent(int inCount, int firstToken) const {
  long long n = inCount;
  long long best = n;
  SubstitutionLogIterator it(this, firstToken);
  while (it.GetRecord() && !it.IsCorrupted()) {
    switch (it.Operation()) {
      case kSLLigature:
        n -= it.Count() - 1;
        break;
      case kSLMultiple:
        n += it.Count() - 1;
        break;
      case kSLDelete:
        n -= it.Count();
        break;
      case kSLGroup:
        n += it.OutputCount() - it.Count();
        break;
      case kSLMergeToLiga:
        n -= 1;
        break;
      default:
        break;
    }
    if (n > best) best = n;
  }
  // Tested first so that the added one cannot overflow.
  return best >= INT_MAX ? INT_MAX : int(best + 1);
}
