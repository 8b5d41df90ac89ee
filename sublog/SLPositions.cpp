// Positions, ranges and runs, and their steps across one record.
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// Moves places and ranges across one record at a time and keeps range lists in order. The
// SLPosition methods move a single place; the SLRangeList steps mostly cut the ranges with CutAt,
// move the pieces and then call SortAndMerge, while the ligature steps move each end on its own.
// Comparison normalises copies with RemoveHundreds, so an element's trailing edge and the next
// one's leading edge count as equal.
int Compare(SLPosition a, SLPosition b) {
  a.RemoveHundreds();
  b.RemoveHundreds();
  if (a.fIndex != b.fIndex) return a.fIndex < b.fIndex ? -1 : 1;
  if (a.fHundredths != b.fHundredths) return a.fHundredths < b.fHundredths ? -1 : 1;
  return 0;
}

}  // namespace

bool operator<(SLPosition a, SLPosition b) { return Compare(a, b) < 0; }
bool operator<=(SLPosition a, SLPosition b) { return Compare(a, b) <= 0; }
bool operator>(SLPosition a, SLPosition b) { return Compare(a, b) > 0; }
bool operator>=(SLPosition a, SLPosition b) { return Compare(a, b) >= 0; }
bool operator==(SLPosition a, SLPosition b) { return Compare(a, b) == 0; }

// Places before index stay, those past the old elements shift, and those inside are scaled. Two
// elements at 4 becoming three: place 5 at 50 gives 150 * 3 / 2 = 225, so 6 at 25.
void SLPosition::Replace(int index, int oldCount, int newCount) {
  if (fIndex < index) return;
  if (fIndex >= index + oldCount) {
    fIndex += newCount - oldCount;
    return;
  }
  if (fHundredths == 100 && fIndex == index + oldCount - 1) {
    // The trailing edge of the last old element stays a trailing edge.
    fIndex += newCount - oldCount;
    return;
  }
  // oldCount > 0 here: with none, every place at or after index moved above.
  long long x =
      ((long long)(fIndex - index) * 100 + fHundredths) * newCount / oldCount;
  fIndex = index + int(x / 100);
  fHundredths = int(x % 100);
}

void SLPosition::LigatureSubs(const SubstitutionLogIterator& it) {
  int n = it.Count();
  int e = n - it.TermDiacs();
  if (n < 1 || e < 1) return;
  int c0 = it.GetNthComp(0);
  int shift = 0;
  for (int i = 0; i < n; ++i) {
    int ci = it.GetNthComp(i);
    if (fIndex - 1 == ci && fHundredths == 0 && i < n - 1) {
      // The leading edge right after a component is that component's
      // trailing edge.
      fIndex = ci;
      fHundredths = 100;
    }
    if (fIndex == ci) {
      fHundredths = i < e ? (fHundredths + 100 * i) / e : 100;
      fIndex = c0;
      return;
    }
    if (fIndex > ci && i > 0) ++shift;
  }
  fIndex -= shift;
}

void SLPosition::Unligate(const SubstitutionLogBackwardIterator& it) {
  int n = it.Count();
  int e = n - it.TermDiacs();
  if (n < 1 || e < 1) return;
  int c0 = it.GetNthComp(0);
  if (fIndex == c0) {
    if (fHundredths != 100) {
      // Three sharing parts at 50: k = 1, then (50 - 33) * 3 = 51 into the second component.
      long long k = (long long)fHundredths * e / 100;
      if (k > n - 1) k = n - 1;
      if (k < 0) k = 0;
      long long h = (fHundredths - (100 / e) * k) * e;
      fIndex = it.GetNthComp(int(k));
      // The truncated share (100 / e) overshoots for six or more parts.
      fHundredths = h > 100 ? 100 : int(h);
    } else {
      fIndex = it.GetNthComp(n - 1);
    }
    return;
  }
  if (it.NoMarkSkipped()) {
    if (fIndex > c0) fIndex += n - 1;
    return;
  }
  // Ascending order matters, as each reopened slot raises fIndex for the next test. With
  // components 4 and 6, place 6 becomes 7 and place 5 stays.
  for (int i = 1; i < n; ++i)
    if (it.GetNthComp(i) <= fIndex) ++fIndex;
}

// --- range lists -----------------------------------------------------------

int SLRangeList::CutAt(SLPosition p) {
  // Pieces are appended at the end, so running downwards never meets them.
  for (int i = Size() - 1; i >= 0; --i) {
    SLRange r = (*this)[i];
    if (r.fStart < p && p < r.fEnd) {
      // Store the piece first: when that fails the range stays whole.
      int err = Append(SLRange(p, r.fEnd));
      if (err) return err;
      (*this)[i].fEnd = p;
    }
  }
  return 0;
}

void SLRangeList::Swap(int i, int j) {
  SLRange t = (*this)[i];
  (*this)[i] = (*this)[j];
  (*this)[j] = t;
}

namespace {
// Fills the gap with the last range, which changes the order; SortAndMerge copes because it
// searches for the lowest start again.
void DropBy(SLRangeList& list, int m) {
  list[m] = list[list.Size() - 1];
  list.Resize(list.Size() - 1);
}
}  // namespace

// A selection sort that also drops and joins. Ranges before i are sorted, not empty and separated
// by gaps; each round takes the lowest remaining start and drops it, merges it into the one before
// or puts it at i.
void SLRangeList::SortAndMerge() {
  int i = 0;
  while (i < Size()) {
    int m = i;
    for (int j = i + 1; j < Size(); ++j)
      if ((*this)[j].fStart < (*this)[m].fStart) m = j;
    SLRange& r = (*this)[m];
    if (r.IsEmpty()) {
      DropBy(*this, m);
      continue;
    }
    // Touching ranges join too: 2 to 4 and 4 to 7 become 2 to 7.
    if (i > 0 && !((*this)[i - 1].fEnd < r.fStart)) {
      if ((*this)[i - 1].fEnd < r.fEnd) (*this)[i - 1].fEnd = r.fEnd;
      DropBy(*this, m);
      continue;
    }
    Swap(i, m);
    ++i;
  }
}

int SLRangeList::Replace(int index, int oldCount, int newCount) {
  // With both edges cut, no range straddles the replaced elements. A failed cut does not stop the
  // step; its error is returned at the end.
  int err = CutAt(SLPosition(index, 0));
  if (!err) err = CutAt(SLPosition(index + oldCount, 0));
  for (int i = 0; i < Size(); ++i) (*this)[i].Replace(index, oldCount, newCount);
  SortAndMerge();
  return err;
}

int SLRangeList::MergeToLiga(int source, int destination, int hundredths) {
  int err = CutAt(SLPosition(source, 0));
  if (!err) err = CutAt(SLPosition(source + 1, 0));
  for (int i = 0; i < Size(); ++i) {
    SLRange& r = (*this)[i];
    // Normalised first, so that a start at the trailing edge of source - 1 counts as source.
    r.fStart.RemoveHundreds();
    if (r.fStart.fIndex == source) {
      r.fStart = r.fEnd = SLPosition(destination, hundredths);
    } else {
      r.Replace(source, 1, 0);
    }
  }
  SortAndMerge();
  return err;
}

int SLRangeList::MoveSegment(int source, int count, int destination) {
  // An upward move is done as a downward move of the elements behind the block: two elements from
  // 2 to 5 is the same as three from 4 to 2.
  if (destination > source)
    return MoveSegment(source + count, destination - source, source);
  int err = CutAt(SLPosition(source, 0));
  if (!err) err = CutAt(SLPosition(source + count, 0));
  if (!err) err = CutAt(SLPosition(destination, 0));
  SLPosition blockEnd(source + count, 0);
  for (int i = 0; i < Size(); ++i) {
    SLRange& r = (*this)[i];
    r.fStart.RemoveHundreds();
    int s = r.fStart.fIndex;
    // In that example the range 4 to 7 drops by 2, and 2 to 4 rises by 3 in the branch below.
    if (s >= source && r.fEnd <= blockEnd)
      r.Offset(destination - source);
    else if (s >= destination && s < source)
      r.Offset(count);
  }
  SortAndMerge();
  return err;
}

int SLRangeList::MirrorSegment(int index, int count) {
  int e = index + count;
  int err = CutAt(SLPosition(index, 0));
  if (!err) err = CutAt(SLPosition(e, 0));
  SLPosition segmentEnd(e, 0);
  for (int i = 0; i < Size(); ++i) {
    SLRange& r = (*this)[i];
    r.fStart.RemoveHundreds();
    if (r.fStart.fIndex >= index && r.fEnd <= segmentEnd) {
      SLRange old = r;
      // Start and end trade places. In a segment 10 to 14, the range 11 to 12 gets start 11 at 100
      // and end 12 at 100, which is 12 to 13.
      r.fStart = SLPosition(e - (old.fEnd.fIndex - index) - 1,
                            100 - old.fEnd.fHundredths);
      r.fEnd = SLPosition(e - (old.fStart.fIndex - index) - 1,
                          100 - old.fStart.fHundredths);
    }
    r.RemoveHundreds();
  }
  SortAndMerge();
  return err;
}

int SLRangeList::CropAt(SLPosition from, SLPosition to) {
  int err = CutAt(from);
  if (!err) err = CutAt(to);
  // On failure no range has been removed, though some may already be split in two.
  if (err) return err;
  int kept = 0;
  for (int i = 0; i < Size(); ++i) {
    SLRange r = (*this)[i];
    if (r.fStart >= from && r.fEnd <= to) (*this)[kept++] = r;
  }
  Resize(kept);
  return 0;
}

void SLRangeList::Offset(int d) {
  for (int i = 0; i < Size(); ++i) (*this)[i].Offset(d);
}

void SLRangeList::RemoveHundreds() {
  for (int i = 0; i < Size(); ++i) (*this)[i].RemoveHundreds();
}

void SLRangeList::RestoreHundreds() {
  for (int i = 0; i < Size(); ++i) (*this)[i].RestoreHundreds();
}

// Ends move independently, without cutting or sorting; ranges that become empty or overlap stay so
// until a later step calls SortAndMerge.
void SLRangeList::LigatureSubs(const SubstitutionLogIterator& it) {
  for (int i = Size() - 1; i >= 0; --i) {
    (*this)[i].fStart.LigatureSubs(it);
    (*this)[i].fEnd.LigatureSubs(it);
  }
}

void SLRangeList::Unligate(const SubstitutionLogBackwardIterator& it) {
  for (int i = Size() - 1; i >= 0; --i) {
    (*this)[i].fStart.Unligate(it);
    (*this)[i].fEnd.Unligate(it);
  }
}

int SLRunList::GetLength() const {
  long long n = 0;
  for (int i = 0; i < Size(); ++i) n += (*this)[i].fLength;
  return int(n);
}
