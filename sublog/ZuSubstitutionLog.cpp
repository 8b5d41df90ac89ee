// Substitution log: state, copying and recording.
#include "zuvari/ZuSubstitutionLog.h"

#include <climits>
#include <cstring>

namespace {

// Keeps a log as 16-bit words and appends records to it. The Record methods check their arguments,
// build a record in a local buffer, choose the long form when an index exceeds kShortMax, and
// change fOutputCount only once the words are stored. A ligature is written in steps:
// StartLigature, LigatureComponent for each component in ascending order, then EndLigature.
// Between these calls fLigatureStart holds the offset of the open record; -1 means none is open,
// and -2 that one failed and its remaining calls must be refused.
constexpr int kShortMax = 0x7FFF;
// Largest argument byte of a short multiple record; above it the record
// carries an end index instead.
constexpr int kMultipleArgMax = 126;
// The count takes the low five bits of the argument byte and the termDiacs value the upper three,
// hence 31 and 7.
constexpr int kLigatureCountMax = 31;
constexpr int kTermDiacsMax = 7;

// The operation and form flag go in the high byte, the argument in the low one. Larger arguments
// would be cut to eight bits, so callers check them first.
uint16_t Token(int operation, bool longForm, int argument) {
  return static_cast<uint16_t>((operation | (longForm ? kSLLongForm : 0)) << 8 |
                               (argument & 0xFF));
}

// Appends index in the chosen form to out at n; answers the new length.
int PutIndex(uint16_t* out, int n, int index, bool longForm) {
  // The high half comes first: 70000 is stored as 1, 4464.
  if (longForm) {
    out[n++] = static_cast<uint16_t>(index >> 16);
    out[n++] = static_cast<uint16_t>(index & 0xFFFF);
  } else {
    out[n++] = static_cast<uint16_t>(index);
  }
  return n;
}

// a + b as an index, or -1 when it leaves the int range.
int SumIndex(int a, int b) {
  long long s = (long long)a + b;
  return s > INT_MAX ? -1 : int(s);
}

}  // namespace

SubstitutionLog::SubstitutionLog()
    : fInputCount(0), fOutputCount(0), fLigatureStart(-1), fLigatureOutputCount(0) {}

SubstitutionLog::~SubstitutionLog() {
  fRunMap.Clear();
  fClusters.Clear();
  fSubs.Clear();
}

namespace {
// Copies bytes, so T must be trivially copyable. An empty source is skipped, because its array
// pointer may be null.
template <class T>
int CopyVector(ZuVector<T>& to, const ZuVector<T>& from) {
  int err = to.Resize(from.Size());
  if (err) return err;
  if (from.Size() > 0)
    std::memcpy(to.PeekArray(), from.PeekArray(), sizeof(T) * from.Size());
  return 0;
}
}  // namespace

// Returns 0 or the error. A failed copy leaves this log empty, not a mixture of both logs.
int SubstitutionLog::Copy(const SubstitutionLog& other) {
  if (&other == this) return 0;
  int err = CopyVector(fSubs, other.fSubs);
  if (!err) err = CopyVector(fClusters, other.fClusters);
  if (!err) err = CopyVector(fRunMap, other.fRunMap);
  if (err) {
    fSubs.Resize(0);
    fClusters.Resize(0);
    fRunMap.Resize(0);
    fInputCount = fOutputCount = 0;
    fLigatureStart = -1;
    return err;
  }
  fInputCount = other.fInputCount;
  fOutputCount = other.fOutputCount;
  // The ligature start is an offset into the words, so a ligature still being recorded can be
  // continued in the copy.
  fLigatureStart = other.fLigatureStart;
  fLigatureOutputCount = other.fLigatureOutputCount;
  return 0;
}

// The error from Copy is not reported here; callers who must know of it call Copy directly.
SubstitutionLog& SubstitutionLog::operator=(const SubstitutionLog& other) {
  Copy(other);
  return *this;
}

// The run map is kept; ClearRunMap is the separate call for it.
void SubstitutionLog::Reset() {
  fSubs.Resize(0);
  fClusters.Resize(0);
  fInputCount = fOutputCount = 0;
  fLigatureStart = -1;
}

namespace {
int ResizeWords(ZuVector<uint16_t>& v, int n) {
  if (n < 0) return kSLErrBadArgument;
  if (n <= v.Size()) return v.Resize(n);
  // New words are zero.
  return v.Resize(n, uint16_t(0));
}
}  // namespace

int SubstitutionLog::ResizeSubs(int n) {
  // A ligature still being recorded does not survive a resize of the stream.
  if (fLigatureStart >= 0) {
    // The count goes back to its value before the ligature, and -2 makes its remaining calls fail
    // until EndLigature or a new start.
    fOutputCount = fLigatureOutputCount;
    fLigatureStart = -2;
  }
  return ResizeWords(fSubs, n);
}
int SubstitutionLog::ResizeClusters(int n) { return ResizeWords(fClusters, n); }

int SubstitutionLog::Append(unsigned short word) { return fSubs.Append(word); }

int SubstitutionLog::AppendLongIndex(int index) {
  uint16_t w[2];
  PutIndex(w, 0, index, true);
  return AppendWords(w, 2);
}

// A record goes in whole or not at all.
int SubstitutionLog::AppendWords(const uint16_t* words, int n) {
  int size = fSubs.Size();
  // Space is secured first, so the resize that follows has nothing left to allocate.
  int err = fSubs.EnsureSpace(size + n);
  if (err) return err;
  fSubs.Resize(size + n);
  std::memcpy(fSubs.PeekArray() + size, words, sizeof(uint16_t) * n);
  return 0;
}

// An index up to 32767 is a record by itself, one bare word. A larger one gets a token, two index
// words and the token again.
int SubstitutionLog::RecordSingle(int index) {
  if (index < 0) return kSLErrBadArgument;
  if (index <= kShortMax) return Append(static_cast<unsigned short>(index));
  uint16_t w[4];
  int n = 0;
  w[n++] = Token(kSLSingle, true, 0);
  n = PutIndex(w, n, index, true);
  w[n++] = w[0];
  return AppendWords(w, n);
}

// A split into none is logged as deleting one element. Splitting 10 in three stores the count in
// the token and adds 2 to the output; splitting it in 200 stores 10 and the end 210.
int SubstitutionLog::RecordMultiple(int count, int index) {
  if (count == 0) return RecordDelete(1, index);
  int end = SumIndex(index, count);
  if (count < 0 || index < 0 || end < 0) return kSLErrBadArgument;
  uint16_t w[6];
  int n = 0;
  if (count <= kMultipleArgMax) {
    bool longForm = index > kShortMax;
    w[n++] = Token(kSLMultiple, longForm, count);
    n = PutIndex(w, n, index, longForm);
    if (longForm) w[n++] = w[0];
  } else {
    // The end is the larger index and decides the form of both.
    bool longForm = end > kShortMax;
    w[n++] = Token(kSLMultipleWithEnd, longForm, 0);
    n = PutIndex(w, n, index, longForm);
    n = PutIndex(w, n, end, longForm);
    if (longForm) w[n++] = w[0];
  }
  int err = AppendWords(w, n);
  if (!err) fOutputCount += count - 1;
  return err;
}

// The count must fit the token's argument byte, so at most 255 elements go in one record.
int SubstitutionLog::RecordDelete(int count, int index) {
  if (count < 0 || count > 0xFF || index < 0) return kSLErrBadArgument;
  bool longForm = index > kShortMax;
  uint16_t w[4];
  int n = 0;
  w[n++] = Token(kSLDelete, longForm, count);
  n = PutIndex(w, n, index, longForm);
  if (longForm) w[n++] = w[0];
  int err = AppendWords(w, n);
  if (!err) fOutputCount -= count;
  return err;
}

// Stores the start and the exclusive end: four elements at 10 become 10, 14. The output length
// does not change.
int SubstitutionLog::RecordReverse(int count, int index) {
  int end = SumIndex(index, count);
  if (count < 1 || index < 0 || end < 0) return kSLErrBadArgument;
  bool longForm = end > kShortMax;
  uint16_t w[6];
  int n = 0;
  w[n++] = Token(kSLReverse, longForm, 0);
  n = PutIndex(w, n, index, longForm);
  n = PutIndex(w, n, end, longForm);
  if (longForm) w[n++] = w[0];
  return AppendWords(w, n);
}

int SubstitutionLog::RecordMove(int source, int destination, int count) {
  int end = SumIndex(source, count);
  if (count < 1 || source < 0 || destination < 0 || end < 0)
    return kSLErrBadArgument;
  // All three indexes share one form, so a single large one makes them all long. The stored order
  // is source, destination, end of the source block.
  bool longForm = end > kShortMax || destination > kShortMax;
  uint16_t w[8];
  int n = 0;
  w[n++] = Token(kSLMove, longForm, 0);
  n = PutIndex(w, n, source, longForm);
  n = PutIndex(w, n, destination, longForm);
  n = PutIndex(w, n, end, longForm);
  if (longForm) w[n++] = w[0];
  return AppendWords(w, n);
}

int SubstitutionLog::RecordGroup(int inCount, int index, int outCount) {
  if (inCount < 1 || inCount > 0xFF || outCount < 1 || outCount > 0xFF ||
      index < 0)
    return kSLErrBadArgument;
  bool longForm = index > kShortMax;
  uint16_t w[4];
  int n = 0;
  w[n++] = Token(kSLGroup, longForm, inCount);
  n = PutIndex(w, n, index, longForm);
  // The closing token is present in both forms here, because it carries the output count while the
  // opening one carries the input count.
  w[n++] = Token(kSLGroup, longForm, outCount);
  int err = AppendWords(w, n);
  if (!err) fOutputCount += outCount - inCount;
  return err;
}

int SubstitutionLog::RecordMergeToLiga(int hundredths, int source,
                                       int destination) {
  if (hundredths < 0 || hundredths > 99 || source < 0 || destination < 0)
    return kSLErrBadArgument;
  bool longForm = source > kShortMax || destination > kShortMax;
  uint16_t w[6];
  int n = 0;
  w[n++] = Token(kSLMergeToLiga, longForm, hundredths);
  n = PutIndex(w, n, source, longForm);
  n = PutIndex(w, n, destination, longForm);
  if (longForm) w[n++] = w[0];
  int err = AppendWords(w, n);
  // The source element is absorbed, so the output shrinks by one whatever the hundredths are.
  if (!err) fOutputCount -= 1;
  return err;
}

// The ligature is written in the long form first (components are not known
// yet) and compacted by EndLigature when its last component allows. The
// start reserves room for the whole long record, so the later calls of a
// well-formed ligature cannot fail for memory.
int SubstitutionLog::StartLigature(int count, int termDiacs) {
  if (fLigatureStart != -1) AbandonLigature();
  if (count < 2 || count > kLigatureCountMax || termDiacs < 0 ||
      termDiacs > kTermDiacsMax || termDiacs >= count) {
    fLigatureStart = -2;
    return kSLErrBadArgument;
  }
  int size = fSubs.Size();
  // Two words for each component and a token at each end: three components need 8 words.
  int err = fSubs.EnsureSpace(size + 2 * count + 2);
  if (err) {
    fLigatureStart = -2;
    return err;
  }
  fLigatureStart = size;
  // The output count drops already at the start, so the old value is kept for a ligature that is
  // given up.
  fLigatureOutputCount = fOutputCount;
  fOutputCount -= count - 1;
  fSubs.Append(Token(kSLLigature, true, termDiacs << 5 | count));
  return 0;
}

// Cuts the unfinished record off the stream and restores the output count. The state becomes -2,
// so that the ligature's later calls fail instead of being taken as raw indexes.
void SubstitutionLog::AbandonLigature() {
  if (fLigatureStart >= 0) {
    fSubs.Resize(fLigatureStart);
    fOutputCount = fLigatureOutputCount;
  }
  fLigatureStart = -2;
}

int SubstitutionLog::LigatureComponent(int index) {
  if (fLigatureStart == -2) return kSLErrBadArgument;
  if (fLigatureStart < 0) return AppendLongIndex(index);  // raw use
  // Components are in the long form at this point, two words each after the token.
  int written = (fSubs.Size() - fLigatureStart - 1) / 2;
  int count = fSubs[fLigatureStart] & 0x1F;
  bool ascending = true;
  if (written > 0) {
    const uint16_t* last = fSubs.PeekArray() + fSubs.Size() - 2;
    int previous = int(uint32_t(last[0]) << 16 | last[1]);
    // The order must be strictly ascending, as EndLigature judges the form by the last component
    // alone. A duplicate gives up the ligature.
    ascending = index > previous;
  }
  if (index < 0 || written >= count || !ascending) {
    AbandonLigature();
    return kSLErrBadArgument;
  }
  int err = AppendLongIndex(index);
  if (err) AbandonLigature();
  return err;
}

// Leaves no ligature open on every path, so a new one can start after success or failure alike.
int SubstitutionLog::EndLigature(int count, int termDiacs) {
  if (fLigatureStart == -2) {
    fLigatureStart = -1;
    return kSLErrBadArgument;
  }
  if (fLigatureStart == -1) return kSLErrBadArgument;
  int start = fLigatureStart;
  uint16_t token = fSubs[start];
  int n = fSubs.Size();
  // Count and termDiacs must repeat what StartLigature stored, and every announced component must
  // have arrived.
  if (count != (token & 0x1F) || termDiacs != (token >> 5 & 7) ||
      n - start - 1 != 2 * count) {
    AbandonLigature();
    fLigatureStart = -1;
    return kSLErrBadArgument;
  }
  fLigatureStart = -1;
  uint16_t* w = fSubs.PeekArray();
  // The last component is the largest: it decides the form of all of them.
  if (w[n - 2] == 0 && w[n - 1] <= kShortMax) {
    w[start] = static_cast<uint16_t>(token & ~(kSLLongForm << 8));
    // Each low half moves down in place. The write position is always below the read position, so
    // no unread word is lost; three components shrink from 6 words to 3.
    for (int i = 0; i < count; ++i) w[start + 1 + i] = w[start + 2 + 2 * i];
    fSubs.Resize(start + 1 + count);
    fSubs.Append(w[start]);  // room was reserved by StartLigature
  } else {
    fSubs.Append(token);
  }
  return 0;
}

// A start up to 32767 takes one word. A larger one takes two, with the top bit of the first as the
// mark: 70000 becomes 0x8001, 0x1170. The length follows in a word of its own.
int SubstitutionLog::AppendCluster(int start, unsigned char length) {
  if (start < 0) return kSLErrBadArgument;
  uint16_t w[3];
  int n = 0;
  if (start <= kShortMax) {
    w[n++] = static_cast<uint16_t>(start);
  } else {
    w[n++] = static_cast<uint16_t>(0x8000 | start >> 16);
    w[n++] = static_cast<uint16_t>(start & 0xFFFF);
  }
  w[n++] = length;
  int size = fClusters.Size();
  // Reserving room for all the words first keeps a cluster from being stored in part.
  int err = fClusters.EnsureSpace(size + n);
  if (err) return err;
  for (int i = 0; i < n; ++i) fClusters.Append(w[i]);
  return 0;
}
