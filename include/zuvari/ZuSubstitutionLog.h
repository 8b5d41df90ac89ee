// The character-to-glyph substitution log: a compact stream of 16-bit words
// recording every change that turns an array of input elements (characters)
// into an array of output elements (glyphs), with the readers that decode it,
// map places across it and replay it over parallel arrays.
//
// Word format. A word below 0x8000 that is not an operand of a preceding
// token is a single record in short form. A word with bit 15 set is an
// operation token: high byte the operation (an SLOperation, plus
// kSLLongForm for two-word indices), low byte its argument. Long-form
// records repeat their token after the operands so that the stream can be
// read from its end; short ligature and group records end with a token of
// their own.
//
//   single      index                       | C500 index(2) C500
//   multiple    81nn index                  | C1nn index(2) C1nn      (nn <= 126)
//               8800 index end              | C800 index(2) end(2) C800
//   delete      82nn index                  | C2nn index(2) C2nn
//   reverse     8300 index end              | C300 index(2) end(2) C300
//   move        8400 src dst srcEnd         | C400 src(2) dst(2) srcEnd(2) C400
//   group       86nn index 86mm             | C6nn index(2) C6mm
//   merge       87hh src dst                | C7hh src(2) dst(2) C7hh
//   ligature    80nn c0 c1 ... 80nn         | C0nn c0(2) c1(2) ... C0nn
//
// A long index is written high word (index >> 16) first. A ligature's nn
// holds the component count in bits 0-4 and the number of terminal marks in
// bits 5-7.
//
// Every index of a record refers to the array just before that record is
// applied. A log belongs to one thread at a time and has no lock.
#pragma once

#include <cstdint>
#include <utility>  // std::swap, used by ZuVector::SwapContent

#include "zuvari/ZuExport.h"
#include "zuvari/ZuMem.h"
#include "zuvari/ZuTypes.h"
#include "zuvari/ZuVector.h"

enum SLOperation : int {
  kSLLigature = 0x80,
  kSLMultiple = 0x81,
  kSLDelete = 0x82,
  kSLReverse = 0x83,
  kSLMove = 0x84,
  kSLSingle = 0x85,
  kSLGroup = 0x86,
  kSLMergeToLiga = 0x87,
  kSLMultipleWithEnd = 0x88,  // multiple into more than 126 elements
};
constexpr int kSLLongForm = 0x40;

// Results of SubstitutionLog::Verify.
enum SLVerifyResult : int {
  kSLVerifyOK = 0,
  kSLVerifyInputCount = 1,   // the log's input count differs
  kSLVerifyOutputCount = 2,  // the expected output count differs
  kSLVerifyMalformed = 3,    // a record does not fit the array or the format
  kSLVerifyFinalCount = 4,   // the records do not reach the output count
  kSLVerifyTruncated = 5,    // a record runs past the end of the stream
};

// Status of a recording call whose operands the word format cannot hold
// (negative index, count beyond its field); nothing is recorded.
constexpr int kSLErrBadArgument = 3;

class SubstitutionLog;
class SubstitutionLogIterator;
class SubstitutionLogBackwardIterator;

// A place in an array: an element and a fraction of it, 0 (its leading edge)
// to 100 (its trailing edge). (i, 100) and (i + 1, 0) are the same place; the
// comparison operators treat them as equal.
struct ZU_EXPORT SLPosition {
  int fIndex;
  int fHundredths;

  SLPosition() = default;
  SLPosition(int index, int hundredths) : fIndex(index), fHundredths(hundredths) {}

  void Offset(int d) { fIndex += d; }
  // (i, 100) -> (i + 1, 0).
  void RemoveHundreds() {
    if (fHundredths == 100) {
      ++fIndex;
      fHundredths = 0;
    }
  }
  // (i, 0) with i > 0 -> (i - 1, 100).
  void RestoreHundreds() {
    if (fHundredths == 0 && fIndex != 0) {
      --fIndex;
      fHundredths = 100;
    }
  }
  // oldCount elements at index become newCount elements.
  void Replace(int index, int oldCount, int newCount);
  // Forward across the ligature the iterator has just decoded.
  void LigatureSubs(const SubstitutionLogIterator& it);
  // Backward across the ligature the iterator has just decoded.
  void Unligate(const SubstitutionLogBackwardIterator& it);
};
static_assert(sizeof(SLPosition) == 8, "position layout");

ZU_EXPORT bool operator<(SLPosition a, SLPosition b);
ZU_EXPORT bool operator<=(SLPosition a, SLPosition b);
ZU_EXPORT bool operator>(SLPosition a, SLPosition b);
ZU_EXPORT bool operator>=(SLPosition a, SLPosition b);
ZU_EXPORT bool operator==(SLPosition a, SLPosition b);

// The places from start up to end; empty when start is not before end.
struct ZU_EXPORT SLRange {
  SLPosition fStart;
  SLPosition fEnd;

  SLRange() = default;
  SLRange(SLPosition start, SLPosition end) : fStart(start), fEnd(end) {}

  void Offset(int d) {
    fStart.Offset(d);
    fEnd.Offset(d);
  }
  void RemoveHundreds() {
    fStart.RemoveHundreds();
    fEnd.RemoveHundreds();
  }
  void RestoreHundreds() { fEnd.RestoreHundreds(); }
  void Replace(int index, int oldCount, int newCount) {
    fStart.Replace(index, oldCount, newCount);
    fEnd.Replace(index, oldCount, newCount);
  }
  bool IsEmpty() const { return !(fStart < fEnd); }
};
static_assert(sizeof(SLRange) == 16, "range layout");

// A list of ranges carried across records. The operations that cut ranges
// answer 0, or kZuErrNoMemory when a cut-off piece could not be stored (the
// range then stays whole: nothing is lost).
class ZU_EXPORT SLRangeList : public ZuVector<SLRange> {
 public:
  // Splits every range that strictly contains p into [start, p), [p, end);
  // the second piece goes to the end of the list.
  int CutAt(SLPosition p);
  // Sorts by start, drops empty ranges, joins overlapping and touching ones.
  void SortAndMerge();
  void Swap(int i, int j);
  int Replace(int index, int oldCount, int newCount);
  int MergeToLiga(int source, int destination, int hundredths);
  int MoveSegment(int source, int count, int destination);
  int MirrorSegment(int index, int count);
  // Keeps only what lies between from and to.
  int CropAt(SLPosition from, SLPosition to);
  void Offset(int d);
  void RemoveHundreds();
  void RestoreHundreds();
  void LigatureSubs(const SubstitutionLogIterator& it);
  void Unligate(const SubstitutionLogBackwardIterator& it);
};

// length consecutive elements carrying the same value.
struct ZU_EXPORT SLRun {
  int fLength;
  int fValue;
  SLRun() = default;
  SLRun(int length, int value) : fLength(length), fValue(value) {}
};
static_assert(sizeof(SLRun) == 8, "run layout");

class ZU_EXPORT SLRunList : public ZuVector<SLRun> {
 public:
  int GetLength() const;
};

// One input place mapped to the output side.
struct ZU_EXPORT I2OMapping {
  SLPosition fInput;   // set by the caller
  SLPosition fOutput;  // filled by the mapping
  uint8_t fReversed;   // toggled by every reverse record the place crosses
  uint8_t fComponent;  // raised by the component index at every ligature

  I2OMapping() = default;
  I2OMapping(int index, int hundredths) : fInput(index, hundredths) {}
  explicit I2OMapping(SLPosition p) : fInput(p) {}
};
static_assert(sizeof(I2OMapping) == 20, "mapping layout");

// Ligature callback of the untyped replay: (component element, ligature
// element, element size, component count, terminal marks, component index).
// Component 0 is the ligature element itself.
typedef void (*SLLigatureProc)(void* component, void* ligature, int elementSize,
                               int count, int termDiacs, int index);
// Split callback: the element that becomes count elements; it fills the
// count slots from that element on.
typedef void (*SLSplitProc)(void* element, int elementSize, int count);

// The element of the two visual-move callbacks.
struct SLValueWidth {
  int32_t fValue;
  float fWidth;
};
static_assert(sizeof(SLValueWidth) == 8, "value-width layout");

// Split callback for SLValueWidth elements: count copies, each with an equal
// share of the width.
ZU_EXPORT void VisualMoveSplitProc(void* element, int elementSize, int count);
// Adds a component's width to the ligature for every component but the
// first (the ligature itself). Its argument order differs from the ligature
// slot's; VisualMoveLigatureProc is the form to pass to Replay.
ZU_EXPORT void VisualMoveMergeProc(void* component, void* ligature,
                                   int elementSize, int count, int index);
ZU_EXPORT void VisualMoveLigatureProc(void* component, void* ligature,
                                      int elementSize, int count, int termDiacs,
                                      int index);

class ZU_EXPORT SubstitutionLog : public ZuClass {
 public:
  static constexpr uint16_t ALLOCINIT = 8;
  static constexpr uint16_t ALLOCCHUNK = 8;

  SubstitutionLog();
  ~SubstitutionLog();
  SubstitutionLog(const SubstitutionLog&) = delete;
  // As Copy; a failed copy leaves this log empty.
  SubstitutionLog& operator=(const SubstitutionLog& other);
  // Copies both counts and the three vectors: 0, or kZuErrNoMemory with this
  // log left empty (counts 0, no records, clusters or runs).
  int Copy(const SubstitutionLog& other);

  // Empties the records and clusters and zeroes both counts; the run map
  // stays.
  void Reset();
  void SetInputCount(int n) { fInputCount = n; }
  void SetOutputCount(int n) { fOutputCount = n; }
  int GetInputCount() const { return fInputCount; }
  int GetOutputCount() const { return fOutputCount; }

  uint16_t* GetSubs() { return fSubs.PeekArray(); }
  const uint16_t* GetSubs() const { return fSubs.PeekArray(); }
  int GetSubsSize() const { return fSubs.Size(); }
  // Truncates, or extends with zero words; 0, kZuErrNoMemory, or
  // kSLErrBadArgument for a negative size.
  int ResizeSubs(int n);

  ZuVector<uint16_t>& Clusters() { return fClusters; }
  const ZuVector<uint16_t>& Clusters() const { return fClusters; }
  int GetClustersSize() const { return fClusters.Size(); }
  int ResizeClusters(int n);

  // Raw appends: the caller keeps the stream well formed.
  int Append(unsigned short word);
  int Append(int word) { return Append(static_cast<unsigned short>(word)); }
  int AppendOp(int operation, int argument) {
    return Append(static_cast<unsigned short>(operation << 8 | argument));
  }
  int AppendLongIndex(int index);

  // Recording. Each call appends one whole record and adjusts the output
  // count, or appends nothing and answers kSLErrBadArgument (operands the
  // format cannot hold) or kZuErrNoMemory.
  int RecordSingle(int index);
  // count 0 records the deletion of the element.
  int RecordMultiple(int count, int index);
  int RecordDelete(int count, int index);      // count 0..255
  int RecordReverse(int count, int index);     // count >= 1
  int RecordMove(int source, int destination, int count);  // count >= 1
  int RecordGroup(int inCount, int index, int outCount);   // 1..255 each
  int RecordMergeToLiga(int hundredths, int source, int destination);  // 0..99

  // A ligature: StartLigature, then exactly count LigatureComponent calls in
  // strictly ascending index order, then EndLigature with the same count and
  // termDiacs. count 2..31; termDiacs 0..7 and below count. When a call is
  // refused the whole ligature is left out of the stream: the later calls of
  // the same ligature do nothing, EndLigature answers the refusal, and the
  // output count is as before StartLigature.
  int StartLigature(int count, int termDiacs);
  int LigatureComponent(int index);
  int EndLigature(int count, int termDiacs);

  // One cluster of input elements (start ascending across calls).
  int AppendCluster(int start, unsigned char length);

  // 0 valid; otherwise an SLVerifyResult. outCount < 0 skips that check.
  int Verify(int inCount, int outCount) const;
  // The record checks of Verify over a bare word stream, from an array of
  // inCount elements to one of finalCount: 0, 3, 4 or 5.
  static int VerifyStream(const uint16_t* words, int size, int inCount,
                          int finalCount);

  // Mapping between input and output places through the records from
  // firstToken (a token index at a record boundary) on. The walk stops at a
  // record cut short and at indices or places beyond 2^28, which no array
  // of a line of text reaches and a stream of arbitrary words easily does.
  void InputToOutput(I2OMapping& m, int firstToken, bool stopAtGroup,
                     int* groupToken, SLRange* groupRange) const;
  void InputToOutput(I2OMapping& m, int firstToken) const {
    InputToOutput(m, firstToken, false, nullptr, nullptr);
  }
  int OutputToInput(int outIndex, int& hundredths, int firstToken) const;
  void InputToOutputRanges(SLRangeList& list, int firstToken) const;
  // Through the records whose words lie at token indices firstToken to
  // lastToken - 1; a lastToken of 0 leaves the list untouched.
  void OutputToInputRanges(SLRangeList& list, int firstToken,
                           int lastToken) const;
  void OutputToInputRanges(SLRangeList& list, int firstToken) const {
    OutputToInputRanges(list, firstToken, GetSubsSize());
  }
  // The input range of the unit (group) that holds input element index;
  // false when none does.
  bool GetGroup(int index, SLRange& range) const;
  // One more than the longest the array becomes while the records from
  // firstToken are applied to inCount elements.
  int MaxExtent(int inCount, int firstToken) const;

  // Applies the records from firstToken to data[0 .. count - 1], whose
  // storage must hold MaxExtent(count, firstToken) - 1 elements; answers the
  // new count. When the records do not fit an array of count elements the
  // array is left untouched and the answer is -1. Either callback may be
  // null. The capacity is not consulted.
  int Replay(SLLigatureProc ligature, SLSplitProc split, void* data, int count,
             int capacity, int elementSize, int firstToken) const;
  // The same over a run list (0, kZuErrNoMemory, or -1 for records that do
  // not fit its length; the list is unchanged on failure).
  int Replay(SLRunList& runs, int firstToken) const;
  void SwapEntries(char* data, int elementSize, int i, int j) const;
  void SwapRange(char* data, int length, int elementSize, int start,
                 int end) const;

  // --- clusters and caret movement ---
  // Reads the cluster whose first word is at tokenIndex and advances past
  // it; false (nothing read) when no whole cluster starts there.
  bool NextCluster(int& tokenIndex, int& start, unsigned char& length) const;
  // The cluster that holds input element index; (index, 1) when none does.
  void GetCluster(int index, int& start, unsigned char& length) const;
  // The caret index that a place on index's cluster, in hundredths of the
  // cluster (thirds: before, inside, after), stands for.
  int FromClusterBase(int index, int hundredths) const;
  // Re-expresses a place on its cluster's first element.
  void ToClusterBase(SLPosition& place) const;
  // Moves a caret in output order: 0 the nearest place before, 1 the nearest
  // after, 2 the first, 3 the last. reversed is the caret's direction flag.
  // False (place unchanged) when there is no such place.
  bool VisualMove(int direction, SLPosition& place, bool& reversed) const;

  // --- client encoding ---
  // The run map: entries count << 4 | units, count characters of units
  // (1-15) code units each, in text order from the text's first unit.
  // Units and characters beyond the map correspond one to one.
  const ZuVector<int32_t>& RunMap() const { return fRunMap; }
  // 0, kZuErrNoMemory, or kSLErrBadArgument (units outside 1-15, count
  // negative or beyond 2^27 - 1).
  int AppendUTFMappingRange(int count, int units);
  void ClearRunMap() { fRunMap.Resize(0); }
  int ClientEncodingToUTF32(int unitIndex) const;
  int UTF32ToClientEncoding(int charIndex) const;

  void InputToOutputClientEncoding(I2OMapping& m) const;
  int OutputToInputClientEncoding(int outIndex, int& hundredths) const;
  void InputToOutputRangesClientEncoding(SLRangeList& list) const;
  void OutputToInputRangesClientEncoding(SLRangeList& list) const;
  bool GetGroupClientEncoding(int index, SLRange& range) const;
  // A cluster longer than 255 units reports 255.
  void GetClusterClientEncoding(int index, int& start,
                                unsigned char& length) const;
  int FromClusterBaseClientEncoding(int index, int hundredths) const;
  void ToClusterBaseClientEncoding(SLPosition& place) const;
  bool VisualMoveClientEncoding(int direction, SLPosition& place,
                                bool& reversed) const;
  int MaxExtentClientEncoding(int unitCount) const;
  // Replay over an array of one element per code unit: the elements of each
  // character's later units are dropped first (what lies beyond the run map
  // counts one unit per character), then the whole log is replayed. -1, with
  // the array untouched, when the run map describes more units than count
  // or the log does not fit.
  int ReplayClientEncoding(SLLigatureProc ligature, SLSplitProc split,
                           void* data, int count, int capacity,
                           int elementSize) const;

  // --- whole logs ---
  // Fills destination with the records of this log that concern input
  // elements start to start + length - 1, renumbered from 0. Precondition:
  // no record joins, deletes, reverses, groups or moves elements across the
  // edges of that stretch (a reversal holding the whole stretch is fine).
  // 0; kSLErrBadArgument when the precondition fails or the stretch lies
  // outside the input, kZuErrNoMemory; on failure destination holds no
  // records, clusters or counts. Its run map is left as it was.
  int Extract(SubstitutionLog& destination, int start, int length) const;
  // The same in code units, with the run map of the stretch.
  int ExtractClientEncoding(SubstitutionLog& destination, int start,
                            int length) const;
  // Appends other as the log of a text that follows this one's. 0, or
  // kZuErrNoMemory with this log as it was.
  int Catenate(const SubstitutionLog& other);

 private:
  friend class SubstitutionLogIterator;
  friend class SubstitutionLogBackwardIterator;

  int AppendWords(const uint16_t* words, int n);
  void AbandonLigature();

  int fInputCount;
  int fOutputCount;
  ZuVector<uint16_t> fSubs;
  ZuVector<uint16_t> fClusters;
  ZuVector<int32_t> fRunMap;
  // The ligature being recorded: token index of its start token, -1 when
  // none is open, -2 when the open one was refused.
  int fLigatureStart;
  int fLigatureOutputCount;  // output count before StartLigature
};

// The fields of the record an iterator has just decoded (what each record
// kind defines: operation, count, target or source, destination, output
// count of a group, terminal marks of a ligature).
class ZU_EXPORT SLDecodedRecord {
 public:
  int Operation() const { return fOperation; }
  bool IsLongForm() const { return fLongForm; }
  int Count() const { return fCount; }
  int OutputCount() const { return fOutputCount; }
  int GetTarget() const { return fSource; }
  int GetSource() const { return fSource; }
  int GetDest() const { return fDest; }
  int TermDiacs() const { return fTermDiacs; }

 protected:
  void ClearFields() {
    fOperation = 0;
    fLongForm = false;
    fCount = fOutputCount = fTermDiacs = fSource = fDest = 0;
  }

  int fOperation;  // an SLOperation, the long-form bit removed
  bool fLongForm;
  int fCount;
  int fOutputCount;
  int fTermDiacs;
  int fSource;  // also the target
  int fDest;
};

// Decodes records from a token index to the end of the stream. Every read is
// checked against the stream's end: a record cut short sets the corrupted
// flag (its fields are not to be used) and ends the walk.
class ZU_EXPORT SubstitutionLogIterator : public SLDecodedRecord {
 public:
  SubstitutionLogIterator(SubstitutionLog* log, int firstToken);
  SubstitutionLogIterator(const SubstitutionLog* log, int firstToken);
  // Over a bare word stream (read only).
  SubstitutionLogIterator(const uint16_t* words, int size, int firstToken);

  bool GetRecord();
  // The next ligature component, reading forward.
  int GetComp();
  int GetNthComp(int n) const;
  void SkipIndexes(int n);
  void SkipEndToken();
  int ReadIndexPreInc();
  int GetPosition() const { return fCur; }
  // The token index at which the current record starts.
  int RecordStart() const { return fRecordStart; }
  // The token index at which the next record starts.
  int NextRecord() const { return fNext; }
  void CheckNextToken();
  bool IsCorrupted() const { return fCorrupted; }
  // ORs n (masked to 3 bits) into the terminal-mark count of the ligature
  // just decoded, in both its tokens. Answers kSLErrBadArgument, changing
  // nothing, when the count would reach the component count, or when the
  // iterator reads a const log or a bare stream.
  int UpdateTermDiacs(int n);

 private:
  void Init(uint16_t* words, int size, int firstToken, bool writable);
  bool Readable(int first, int words) const {
    return first >= 0 && first + words <= fEnd;
  }

  int fCur;         // current word
  int fEnd;         // one past the last word
  int fNext;        // start of the next record
  uint16_t* fStart; // the stream
  bool fCorrupted;
  bool fWritable;
  int fRecordStart;
};

// Decodes the records between two token indices, the last one first. Only
// streams written through the recording calls decode meaningfully; reads are
// kept inside the stream whatever it holds.
class ZU_EXPORT SubstitutionLogBackwardIterator : public SLDecodedRecord {
 public:
  SubstitutionLogBackwardIterator(const SubstitutionLog* log, int firstToken,
                                  int lastToken);
  SubstitutionLogBackwardIterator(SubstitutionLog* log, int firstToken);
  SubstitutionLogBackwardIterator(const uint16_t* words, int size,
                                  int firstToken, int lastToken);

  bool GetRecord();
  int GetNthComp(int n) const;
  bool NoMarkSkipped() const;
  int ReadIndexPreDec();
  void SkipStartToken();
  void ReleasePending(int keep);
  // The token index of the current record's first word.
  int RecordStart() const { return fRecordStart; }

 private:
  void Init(const uint16_t* words, int size, int firstToken, int lastToken);
  int Word(int i) const { return i >= 0 && i < fSize ? fStart[i] : 0; }

  int fCur;    // current word
  int fBound;  // the word before the first one that may be read
  int fNext;   // last word of the next record to decode
  const uint16_t* fStart;
  int fPending;  // plain words seen after the token at hand
  int fSize;
  int fRecordStart;
};

// Replay over an array of plain values; the same rules as the untyped
// Replay without callbacks.
template <class T>
int ReplayLog(const SubstitutionLog& log, T* array, int count, int capacity,
              int firstToken) {
  return log.Replay(nullptr, nullptr, array, count, capacity, int(sizeof(T)),
                    firstToken);
}

// Reverses array[start .. end - 1] when 0 <= start < end <= length.
template <class T>
void SwapRange(T* array, int length, int start, int end) {
  if (start < 0 || end > length || start >= end) return;
  for (--end; start < end; ++start, --end) {
    T t = array[start];
    array[start] = array[end];
    array[end] = t;
  }
}
