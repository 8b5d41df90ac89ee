// Operations on whole logs: extracting a stretch, joining two logs.
#include <climits>

#include "zuvari/ZuSubstitutionLog.h"

namespace {

// Records the decoded record again in to, with every index passed through
// map; a reversal gets its own index and count.
template <class Map>
int ReRecord(SubstitutionLog& to, const SubstitutionLogIterator& it, Map map) {
  int t = it.GetTarget();
  int c = it.Count();
  switch (it.Operation()) {
    case kSLLigature: {
      // EndLigature is called even after a failure, because it is what returns the log to the
      // state with no ligature open. The failed start or component makes the later calls fail too,
      // so nothing partial stays in the stream.
      int status = to.StartLigature(c, it.TermDiacs());
      for (int i = 0; i < c; ++i) status |= to.LigatureComponent(map(it.GetNthComp(i)));
      int end = to.EndLigature(c, it.TermDiacs());
      return status ? status : end;
    }
    case kSLMultiple: return to.RecordMultiple(c, map(t));
    case kSLDelete: return to.RecordDelete(c, map(t));
    case kSLReverse: return to.RecordReverse(c, map(t));
    case kSLMove: return to.RecordMove(map(t), map(it.GetDest()), c);
    case kSLSingle: return to.RecordSingle(map(t));
    case kSLGroup: return to.RecordGroup(c, map(t), it.OutputCount());
    case kSLMergeToLiga: return to.RecordMergeToLiga(c, map(t), map(it.GetDest()));
    default: return kSLErrBadArgument;
  }
}

}  // namespace

// Builds the log that the input elements [start, start + length) would have had alone. Records
// wholly inside are rebased, those outside only move the stretch, and one that mixes inside with
// outside fails. On failure the destination is left reset.
int SubstitutionLog::Extract(SubstitutionLog& destination, int start,
                             int length) const {
  // Resetting the destination would empty the source if they were the same log.
  if (&destination == this) return kSLErrBadArgument;
  destination.Reset();
  if (start < 0 || length < 0 || (long long)start + length > fInputCount)
    return kSLErrBadArgument;
  destination.SetInputCount(length);
  // With no records yet the output equals the input; the record calls below adjust this count as
  // they append.
  destination.SetOutputCount(length);
  int status = 0;

  int token = 0, cs;
  unsigned char cl;
  // A cluster belongs to the stretch if it starts there, and its start is rebased to 0.
  while (status == 0 && NextCluster(token, cs, cl))
    if (cs >= start && (long long)cs < (long long)start + length)
      status = destination.AppendCluster(cs - start, cl);

  // The stretch stands at [w, w + n) of the array each record applies to.
  long long w = start, n = length;
  // Both lambdas read w and n by reference, so a record must be mapped before its own effect is
  // added to them.
  auto inside = [&](long long i) { return i >= w && i < w + n; };
  auto map = [&](int i) { return int(i - w); };
  const int kStraddles = kSLErrBadArgument;
  SubstitutionLogIterator it(this, 0);
  while (status == 0 && it.GetRecord()) {
    if (it.IsCorrupted()) {
      status = kSLErrBadArgument;
      break;
    }
    long long t = it.GetTarget();
    long long c = it.Count();
    switch (it.Operation()) {
      case kSLLigature: {
        long long first = it.GetNthComp(0), last = it.GetNthComp(int(c) - 1);
        // Components ascend, so the first and last show whether the ligature crosses an edge. One
        // wholly before the stretch pulls it down: with w = 10, components 2, 4, 5 give w = 8.
        if (first < w) {
          if (last >= w) status = kStraddles;
          w -= c - 1;
        } else if (first < w + n) {
          if (last >= w + n) status = kStraddles;
          else status = ReRecord(destination, it, map);
          n -= c - 1;
        }
        break;
      }
      case kSLMultiple:
        // A split before the stretch pushes it up: w = 5 with element 2 split in three gives 7.
        if (t < w) {
          w += c - 1;
        } else if (t < w + n) {
          status = ReRecord(destination, it, map);
          n += c - 1;
        }
        break;
      case kSLDelete:
        if (t < w) {
          if (t + c > w) status = kStraddles;
          w -= c;
        } else if (t < w + n) {
          if (t + c > w + n) status = kStraddles;
          else status = ReRecord(destination, it, map);
          n -= c;
        }
        break;
      case kSLReverse:
        if (t + c <= w || t >= w + n || n == 0) break;  // apart from the stretch
        if (t >= w && t + c <= w + n) {
          status = ReRecord(destination, it, map);
        } else if (t <= w && t + c >= w + n) {
          // The stretch is reversed in itself and lands mirrored.
          status = destination.RecordReverse(int(n), 0);
          // A range 2 to 10 around the stretch 3 to 7 sends it to 5 to 9, and 2 + 10 - 7 = 5.
          w = t + (t + c) - (w + n);
        } else {
          status = kStraddles;
        }
        break;
      case kSLMove: {
        long long s = t, d = it.GetDest();
        if (s >= w && s + c <= w + n) {
          // Inside it stays inside, or the block leaves the stretch.
          if (d >= w && d + c <= w + n) status = ReRecord(destination, it, map);
          else status = kStraddles;
        } else if (s + c <= w) {
          // From before: the stretch moves down when the block passes it.
          if (d >= w - c + n) w -= c;
          else if (d > w - c) status = kStraddles;
        } else if (s >= w + n) {
          // From after: the stretch moves up when the block passes it.
          if (d <= w) w += c;
          else if (d < w + n) status = kStraddles;
        } else {
          // The block overlaps an edge of the stretch or reaches beyond it on both sides.
          status = kStraddles;
        }
        break;
      }
      case kSLSingle:
        if (inside(t)) status = ReRecord(destination, it, map);
        break;
      case kSLGroup: {
        long long out = it.OutputCount();
        if (t < w) {
          if (t + c > w) status = kStraddles;
          w += out - c;
        } else if (t < w + n) {
          if (t + c > w + n) status = kStraddles;
          else status = ReRecord(destination, it, map);
          n += out - c;
        }
        break;
      }
      case kSLMergeToLiga: {
        long long s = t, d = it.GetDest();
        // Source and destination must both be inside or both outside. Outside, only the source
        // matters, because it is the element that disappears.
        if (inside(s) != inside(d)) {
          status = kStraddles;
        } else if (inside(s)) {
          status = ReRecord(destination, it, map);
          n -= 1;
        } else if (s < w) {
          w -= 1;
        }
        break;
      }
      default:
        status = kSLErrBadArgument;
        break;
    }
  }
  if (status != 0) destination.Reset();
  return status;
}

// Start and length count client code units here. They are turned into element indexes for Extract,
// and then the part of the run map that covers them is rebuilt.
int SubstitutionLog::ExtractClientEncoding(SubstitutionLog& destination,
                                           int start, int length) const {
  if (&destination == this || start < 0 || length < 0) {
    if (&destination != this) destination.Reset();
    return kSLErrBadArgument;
  }
  long long end = (long long)start + length;
  int first = ClientEncodingToUTF32(start);
  int last = ClientEncodingToUTF32(end > INT_MAX ? INT_MAX : int(end));
  int status = Extract(destination, first, last - first);
  // Extract does not touch the destination's run map, so old entries would otherwise stay in front
  // of the new ones.
  destination.ClearRunMap();
  if (status != 0) return status;
  long long p = 0;
  for (int i = 0; i < fRunMap.Size() && p < end; ++i) {
    // An entry holds a character count above its low four bits and the units per character in
    // them: 50 is three characters of two units.
    int32_t entry = fRunMap[i];
    long long count = entry >> 4;
    int units = entry & 15;
    // This also keeps zero units out of the division below.
    if (units < 1 || count < 0) continue;
    long long e = p + count * units;
    // Only the overlap with [start, end) is taken. For that entry at p = 0 and a start of 2, units
    // 2 to 6 remain, which are two characters.
    if (e > start) {
      long long from = p > start ? p : start;
      long long to = e < end ? e : end;
      int err = destination.AppendUTFMappingRange(int((to - from) / units), units);
      if (err) {
        destination.Reset();
        destination.ClearRunMap();
        return err;
      }
    }
    p = e;
  }
  return 0;
}

// Appends the other log as if its elements followed this one's. A failure puts the streams and
// counts back as they were.
int SubstitutionLog::Catenate(const SubstitutionLog& other) {
  // The loops read other while appending to this log, so a log joined to itself works from a copy.
  if (&other == this) {
    SubstitutionLog copy;
    int err = copy.Copy(other);
    return err ? err : Catenate(copy);
  }
  // The record calls change fOutputCount as they go, so the offset is fixed here. The sizes are
  // the marks to cut back to on failure.
  const int o = fOutputCount;
  const int subs = fSubs.Size(), clusters = fClusters.Size(), runs = fRunMap.Size();
  int status = 0;
  SubstitutionLogIterator it(&other, 0);
  while (status == 0 && it.GetRecord()) {
    if (it.IsCorrupted())
      status = kSLErrBadArgument;
    else
      status = ReRecord(*this, it, [o](int i) { return int((long long)i + o); });
  }
  int token = 0, cs;
  unsigned char cl;
  while (status == 0 && other.NextCluster(token, cs, cl))
    status = AppendCluster(cs + fInputCount, cl);
  for (int i = 0; status == 0 && i < other.fRunMap.Size(); ++i)
    status = fRunMap.Append(other.fRunMap[i]);
  if (status != 0) {
    fSubs.Resize(subs);
    fClusters.Resize(clusters);
    fRunMap.Resize(runs);
    fOutputCount = o;
    return status;
  }
  fInputCount += other.fInputCount;
  // Set from the saved count, since the record calls added only the changes in length and not the
  // other log's own elements.
  fOutputCount = o + other.fOutputCount;
  return 0;
}
