// Replaying a log over arrays that run parallel to its elements.
#include <cstring>

#include "sublog/SLRecordCheck.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {
// Replays a log over a caller's array of raw elements, moving bytes in place so that the array
// follows the logged edits. The array overload of Replay checks the whole log with CheckRecords,
// then applies the records in order, because each record's indexes refer to the array as the
// records before it left it. The run-list overload expands its runs to one value per element, uses
// the array overload, and gathers runs again. The VisualMove procs can serve as callbacks that
// share out or sum widths when elements split or join.
template <class W>
void SwapAs(char* a, char* b) {
  // Copying through memcpy keeps this valid for data that is not aligned for W.
  W x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  std::memcpy(a, &y, sizeof y);
  std::memcpy(b, &x, sizeof x);
}
}  // namespace

void SubstitutionLog::SwapEntries(char* data, int elementSize, int i,
                                  int j) const {
  char* a = data + std::size_t(i) * elementSize;
  char* b = data + std::size_t(j) * elementSize;
  switch (elementSize) {
    case 1:
      SwapAs<uint8_t>(a, b);
      break;
    case 2:
      SwapAs<uint16_t>(a, b);
      break;
    case 4:
      SwapAs<uint32_t>(a, b);
      break;
    default:
      for (int k = 0; k < elementSize; ++k) {
        char t = a[k];
        a[k] = b[k];
        b[k] = t;
      }
      break;
  }
}

// Reverses the half-open range [start, end); an empty or out-of-range one is left alone. For start
// 2 and end 5, entries 2 and 4 change places and 3 stays.
void SubstitutionLog::SwapRange(char* data, int length, int elementSize,
                                int start, int end) const {
  if (start < 0 || start > length || end < 0 || end > length || start >= end)
    return;
  for (int i = start, j = end - 1; i < j; ++i, --j)
    SwapEntries(data, elementSize, i, j);
}

// Returns the new length, or -1 with the array untouched when the arguments or a record do not
// fit. Both callbacks may be null: ligature components are then dropped without merging, and a
// split copies its element.
int SubstitutionLog::Replay(SLLigatureProc ligature, SLSplitProc split,
                            void* data, int count, int capacity,
                            int elementSize, int firstToken) const {
  if (elementSize <= 0 || count < 0 || (!data && count > 0)) return -1;
  // Every record is checked against the running length before anything
  // moves, so that a log that does not belong to this array cannot make the
  // replay write outside it.
  if (!zusublog::CheckRecords(*this, count, firstToken, nullptr)) return -1;
  char* a = static_cast<char*>(data);
  const std::size_t size = std::size_t(elementSize);
  auto at = [&](long long i) { return a + std::size_t(i) * size; };
  auto shift = [&](long long to, long long from, long long elements) {
    if (elements > 0 && to != from)
      std::memmove(at(to), at(from), std::size_t(elements) * size);
  };
  int n = count;
  SubstitutionLogIterator it(this, firstToken);
  while (it.GetRecord()) {
    int t = it.GetTarget();
    int c = it.Count();
    switch (it.Operation()) {
      case kSLLigature: {
        // CheckRecords lets a one-component ligature through, and there is no component 1 to read.
        if (c < 2) break;
        int c0 = it.GetNthComp(0);
        int c1 = it.GetNthComp(1);
        int td = it.TermDiacs();
        // Callbacks run before the gaps close, while their components still hold their data.
        // Component 0 is passed as both component and ligature.
        if (ligature) {
          ligature(at(c0), at(c0), elementSize, c, td, 0);
          ligature(at(c1), at(c0), elementSize, c, td, 1);
        }
        // The kept stretches between components slide down over them. With n = 7 and components 1,
        // 3, 5, element 4 goes to 3, then element 6 to 4, and n becomes 5. Writes end below cj, so
        // the next component is still intact when its callback runs.
        int write = c1, read = c1 + 1;
        for (int j = 2; j < c; ++j) {
          int cj = it.GetNthComp(j);
          if (ligature) ligature(at(cj), at(c0), elementSize, c, td, j);
          shift(write, read, cj - read);
          write += cj - read;
          read = cj + 1;
        }
        shift(write, read, n - read);
        n -= c - 1;
        break;
      }
      case kSLMultiple:
        // The tail moves away first, since the split then fills t to t + c - 1 and would overwrite
        // it.
        shift(t + c, t + 1, n - t - 1);
        if (split) {
          split(at(t), elementSize, c);
        } else {
          for (int i = 1; i < c; ++i) std::memcpy(at(t + i), at(t), size);
        }
        n += c - 1;
        break;
      case kSLDelete:
        shift(t, t + c, n - t - c);
        n -= c;
        break;
      case kSLReverse:
        SwapRange(a, n, elementSize, t, t + c);
        break;
      // The block and the elements it passes change places by three reversals, which needs no
      // extra memory. Moving B C in A B C D E from 1 to 3 gives A E D C B, then A D E C B, then A
      // D E B C. The destination counts as the block's start after the move.
      case kSLMove: {
        int s = t, d = it.GetDest();
        int lo, mid, hi;
        if (d >= s) {
          lo = s, mid = d, hi = d + c;
        } else {
          lo = d, mid = d + c, hi = s + c;
        }
        SwapRange(a, n, elementSize, lo, hi);
        SwapRange(a, n, elementSize, lo, mid);
        SwapRange(a, n, elementSize, mid, hi);
        break;
      }
      case kSLGroup: {
        int out = it.OutputCount();
        // The tail is placed before the copies are made. With t = 4, three in and two out, it
        // moves from 7 to 6 and element 5 becomes a copy of element 4.
        if (out != c && n - t - c > 0) shift(t + out, t + c, n - t - c);
        n += out - c;
        for (int i = 1; i < out; ++i) std::memcpy(at(t + i), at(t), size);
        break;
      }
      case kSLMergeToLiga:
        shift(t, t + 1, n - t - 1);
        n -= 1;
        break;
      default:
        break;
    }
  }
  return n;
}

// Returns 0, or an error with runs unchanged, since the result is built apart and swapped in last.
int SubstitutionLog::Replay(SLRunList& runs, int firstToken) const {
  long long total = 0;
  for (int i = 0; i < runs.Size(); ++i) {
    if (runs[i].fLength < 0) return -1;
    total += runs[i].fLength;
  }
  long long peak = 0;
  if (total > INT_MAX ||
      !zusublog::CheckRecords(*this, int(total), firstToken, &peak))
    return -1;
  // The array may grow beyond its first and last lengths on the way, so the scratch takes the
  // peak. An empty one still asks for one element.
  int32_t* scratch = static_cast<int32_t*>(
      ZuMalloc(std::size_t(peak > 0 ? peak : 1) * sizeof(int32_t)));
  if (!scratch) return kZuErrNoMemory;
  int k = 0;
  for (int i = 0; i < runs.Size(); ++i)
    for (int j = 0; j < runs[i].fLength; ++j) scratch[k++] = runs[i].fValue;
  int n = Replay(nullptr, nullptr, scratch, k, int(peak), 4, firstToken);
  SLRunList rebuilt;
  int err = 0;
  // Equal neighbours join even if they came from separate runs, and runs of length 0 vanish: 7 7 7
  // 9 becomes a run of three and a run of one.
  for (int i = 0; i < n && !err; ++i) {
    int last = rebuilt.Size() - 1;
    if (last >= 0 && rebuilt[last].fValue == scratch[i])
      ++rebuilt[last].fLength;
    else
      err = rebuilt.Append(SLRun(1, scratch[i]));
  }
  ZuFree(scratch);
  if (err) return err;
  runs.SwapContent(rebuilt);
  return 0;
}

// The width is shared evenly, so 12 split in three gives 4 each. The elements must be
// SLValueWidth, because the copies are laid out at that size.
void VisualMoveSplitProc(void* element, int elementSize, int count) {
  if (count < 1) return;
  SLValueWidth v;
  std::memcpy(&v, element, sizeof v);
  v.fWidth /= float(count);
  char* out = static_cast<char*>(element);
  for (int i = 0; i < count; ++i) std::memcpy(out + i * sizeof v, &v, sizeof v);
}

void VisualMoveMergeProc(void* component, void* ligature, int elementSize,
                         int count, int index) {
  if (index == 0) return;  // component 0 is the ligature itself
  SLValueWidth c, l;
  std::memcpy(&c, component, sizeof c);
  std::memcpy(&l, ligature, sizeof l);
  l.fWidth += c.fWidth;
  std::memcpy(ligature, &l, sizeof l);
}

void VisualMoveLigatureProc(void* component, void* ligature, int elementSize,
                            int count, int termDiacs, int index) {
  VisualMoveMergeProc(component, ligature, elementSize, count, index);
}
