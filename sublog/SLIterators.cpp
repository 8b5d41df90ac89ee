// Forward and backward decoding of the token stream, and verification.
#include <cstdint>

#include "sublog/SLRecordCheck.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// Decodes the 16-bit token stream into records, forwards or backwards, and checks its structure.
// Init clamps the starting point, then a GetRecord call fills the shared fields for one record and
// leaves fNext at the neighbouring one. The forward iterator notes a truncated record in
// fCorrupted yet still returns true for it, so callers test IsCorrupted after the call. The
// backward one relies on closing tokens and on short operands staying below 0x8000, which
// VerifyStream checks through WellFormed.
int ClampToken(int token, int size) {
  return token < 0 ? 0 : (token > size ? size : token);
}

int LongIndex(uint16_t high, uint16_t low) {
  return int(uint32_t(high) << 16 | low);
}

// end - start without signed overflow on corrupt operands.
int Difference(int end, int start) { return int(uint32_t(end) - uint32_t(start)); }

int SplitOperation(uint16_t token) { return (token >> 8) & ~kSLLongForm; }

}  // namespace

// --- forward ---------------------------------------------------------------

SubstitutionLogIterator::SubstitutionLogIterator(SubstitutionLog* log,
                                                 int firstToken) {
  Init(log->fSubs.PeekArray(), log->fSubs.Size(), firstToken, true);
}

SubstitutionLogIterator::SubstitutionLogIterator(const SubstitutionLog* log,
                                                 int firstToken) {
  // The cast only lets the constructors share Init; the false flag makes UpdateTermDiacs refuse to
  // write.
  Init(const_cast<uint16_t*>(log->fSubs.PeekArray()), log->fSubs.Size(),
       firstToken, false);
}

SubstitutionLogIterator::SubstitutionLogIterator(const uint16_t* words,
                                                 int size, int firstToken) {
  if (size < 0 || !words) size = 0;
  Init(const_cast<uint16_t*>(words), size, firstToken, false);
}

void SubstitutionLogIterator::Init(uint16_t* words, int size, int firstToken,
                                   bool writable) {
  fStart = words;
  fEnd = size;
  fNext = fCur = fRecordStart = ClampToken(firstToken, size);
  ClearFields();
  fCorrupted = false;
  fWritable = writable;
}

// Expects fCur on the last word consumed and leaves it on the last word of the index. A failed
// read returns 0 and puts fCur at fEnd, so GetRecord then ends the stream.
int SubstitutionLogIterator::ReadIndexPreInc() {
  int words = fLongForm ? 2 : 1;
  if (!Readable(fCur + 1, words)) {
    fCorrupted = true;
    fCur = fEnd;
    return 0;
  }
  int value = fLongForm ? LongIndex(fStart[fCur + 1], fStart[fCur + 2])
                        : fStart[fCur + 1];
  fCur += words;
  return value;
}

void SubstitutionLogIterator::SkipIndexes(int n) {
  if (n > 0) fCur += fLongForm ? 2 * n : n;
}

void SubstitutionLogIterator::SkipEndToken() {
  if (fLongForm) ++fCur;
}

void SubstitutionLogIterator::CheckNextToken() {
  if (fNext > fEnd) {
    fCorrupted = true;
    fNext = fEnd;
  }
}

bool SubstitutionLogIterator::GetRecord() {
  fCur = fRecordStart = fNext;
  if (fCur >= fEnd) return false;
  uint16_t token = fStart[fCur];
  if (token < 0x8000) {
    fOperation = kSLSingle;
    fLongForm = false;
    fSource = token;
    fNext = fCur + 1;
    return true;
  }
  fOperation = SplitOperation(token);
  fLongForm = (token & (kSLLongForm << 8)) != 0;
  fCount = token & 0xFF;
  switch (fOperation) {
    case kSLLigature:
      // The low byte packs both counts: 0x43 gives 2 terminal marks and 3 components.
      fTermDiacs = fCount >> 5 & 7;
      fCount &= 0x1F;
      // The current word stays on the start token for GetComp.
      fNext = fCur + (fLongForm ? 2 * fCount + 2 : fCount + 2);
      // fNext comes from the count alone, so it may lie past the end. Three short components take
      // 5 words: two tokens around three indexes.
      CheckNextToken();
      return true;
    case kSLMultiple:
    case kSLDelete:
    // In long form a single can carry an index of 0x8000 or more, which a plain word cannot.
    case kSLSingle:
      fSource = ReadIndexPreInc();
      SkipEndToken();
      break;
    case kSLMultipleWithEnd:
    case kSLReverse: {
      fSource = ReadIndexPreInc();
      int end = ReadIndexPreInc();
      fDest = end;
      // The end replaces the byte-sized count: source 10 and end 410 give 400, more than a byte
      // holds.
      fCount = Difference(end, fSource);
      // Callers see one kind of multiple, whichever way its count was stored.
      if (fOperation == kSLMultipleWithEnd) fOperation = kSLMultiple;
      SkipEndToken();
      break;
    }
    case kSLMove: {
      fSource = ReadIndexPreInc();
      fDest = ReadIndexPreInc();
      fCount = Difference(ReadIndexPreInc(), fSource);
      SkipEndToken();
      break;
    }
    case kSLGroup:
      fSource = ReadIndexPreInc();
      ++fCur;  // onto the closing token
      // The opening token holds the input count, the closing one the output count; 0 stands in
      // when the stream ends early.
      fOutputCount = fCur < fEnd ? (fStart[fCur] & 0xFF) : 0;
      break;
    case kSLMergeToLiga:
      fSource = ReadIndexPreInc();
      fDest = ReadIndexPreInc();
      SkipEndToken();
      break;
    default:
      break;
  }
  fNext = fCur + 1;
  CheckNextToken();
  return true;
}

// Walks a ligature's components in order, starting straight after GetRecord, while fCur is still
// on the opening token.
int SubstitutionLogIterator::GetComp() { return ReadIndexPreInc(); }

// Reads by position from fRecordStart, so it neither needs nor moves fCur. Long component 2 sits
// at words 5 and 6 of the record, counting the token as word 0.
int SubstitutionLogIterator::GetNthComp(int n) const {
  if (n < 0 || n >= fCount) return 0;
  if (fLongForm) {
    int at = fRecordStart + 1 + 2 * n;
    return Readable(at, 2) ? LongIndex(fStart[at], fStart[at + 1]) : 0;
  }
  int at = fRecordStart + 1 + n;
  return Readable(at, 1) ? fStart[at] : 0;
}

int SubstitutionLogIterator::UpdateTermDiacs(int n) {
  // Once GetRecord has answered false the fields still describe the last
  // record, but no record is at hand (it starts at the end of the stream).
  if (!fWritable || fCorrupted || fOperation != kSLLigature ||
      fRecordStart >= fEnd)
    return kSLErrBadArgument;
  int added = n & 7;
  // Bits are combined, not replaced: 1 already set and n = 2 give 3, and the mark count is never
  // lowered.
  int termDiacs = fTermDiacs | added;
  // At least one component must remain that is not a terminal mark, since the mapping code divides
  // by their number.
  if (termDiacs >= fCount) return kSLErrBadArgument;
  int closing = fNext - 1;
  uint16_t token = static_cast<uint16_t>(fStart[closing] | added << 5);
  fStart[closing] = token;
  // Both tokens must stay equal: the backward iterator reads the closing one, and WellFormed
  // compares the two.
  fStart[fRecordStart] = token;
  fTermDiacs = termDiacs;
  return 0;
}

// --- backward --------------------------------------------------------------

SubstitutionLogBackwardIterator::SubstitutionLogBackwardIterator(
    const SubstitutionLog* log, int firstToken, int lastToken) {
  Init(log->fSubs.PeekArray(), log->fSubs.Size(), firstToken, lastToken);
}

SubstitutionLogBackwardIterator::SubstitutionLogBackwardIterator(
    SubstitutionLog* log, int firstToken) {
  Init(log->fSubs.PeekArray(), log->fSubs.Size(), firstToken,
       log->fSubs.Size());
}

SubstitutionLogBackwardIterator::SubstitutionLogBackwardIterator(
    const uint16_t* words, int size, int firstToken, int lastToken) {
  if (size < 0 || !words) size = 0;
  Init(words, size, firstToken, lastToken);
}

void SubstitutionLogBackwardIterator::Init(const uint16_t* words, int size,
                                           int firstToken, int lastToken) {
  fStart = words;
  fSize = size;
  lastToken = ClampToken(lastToken, size);
  firstToken = ClampToken(firstToken, lastToken);
  // One before the first word, so -1 for a full pass; reaching it ends the scan.
  fBound = firstToken - 1;
  fNext = fCur = lastToken - 1;
  ClearFields();
  fPending = 0;
  fRecordStart = lastToken;
}

// Hands out the last of the waiting plain words as a single record. The first keep words after the
// token are held back as its operands, to be scanned again later. With plain words 5, 6, 7 and
// keep 0, successive calls yield 7, 6, 5.
void SubstitutionLogBackwardIterator::ReleasePending(int keep) {
  fPending -= keep;
  fCur += keep;
  fNext = fCur;
  fOperation = kSLSingle;
  fLongForm = false;
  fRecordStart = fCur + fPending;
  fSource = Word(fRecordStart);
  --fPending;
}

int SubstitutionLogBackwardIterator::ReadIndexPreDec() {
  if (fLongForm) {
    int value = LongIndex(uint16_t(Word(fCur - 2)), uint16_t(Word(fCur - 1)));
    fCur -= 2;
    return value;
  }
  --fCur;
  return Word(fCur);
}

void SubstitutionLogBackwardIterator::SkipStartToken() { --fCur; }

bool SubstitutionLogBackwardIterator::GetRecord() {
  if (fPending > 0) {
    ReleasePending(0);
    return true;
  }
  fCur = fNext;
  if (fCur <= fBound) return false;
  while (Word(fCur) < 0x8000) {
    ++fPending;
    --fCur;
    if (fCur == fBound) {
      ReleasePending(0);
      return true;
    }
  }
  uint16_t token = uint16_t(Word(fCur));
  int operation = SplitOperation(token);
  fLongForm = (token & (kSLLongForm << 8)) != 0;
  int argument = token & 0xFF;

  // The plain words after a token: those beyond what its record owns are
  // single records and come out first, the last one first.
  int owned = 0;
  // Long records, ligatures and groups close with a token, so no plain word after it is theirs.
  if (!fLongForm) {
    switch (operation) {
      case kSLMultiple:
      case kSLDelete:
        owned = 1;
        break;
      case kSLMultipleWithEnd:
      case kSLMergeToLiga:
      case kSLReverse:
        owned = 2;
        break;
      case kSLMove:
        owned = 3;
        break;
      default:
        owned = 0;
        break;
    }
  }
  // For a short delete token followed by three plain words, the first is its operand; the other
  // two come out one at a time before the delete itself.
  if (fPending > owned) {
    ReleasePending(owned);
    return true;
  }

  fOperation = operation;
  fCount = argument;
  fPending = 0;
  if (operation == kSLLigature) {
    fTermDiacs = argument >> 5 & 7;
    fCount = argument & 0x1F;
    // With the closing token at word 9 and three short components, the record starts at 9 - 5 + 1
    // = 5.
    int length = fLongForm ? 2 * fCount + 2 : fCount + 2;
    fRecordStart = fCur - length + 1;
    fNext = fRecordStart - 1;
    return true;
  }
  if (operation == kSLGroup) {
    fOutputCount = argument;
    fSource = ReadIndexPreDec();
    SkipStartToken();
    fCount = Word(fCur) & 0xFF;
  } else if (!fLongForm) {
    int a = Word(fCur + 1), b = Word(fCur + 2), c = Word(fCur + 3);
    switch (operation) {
      case kSLMultiple:
      case kSLDelete:
        fSource = a;
        break;
      case kSLReverse:
      case kSLMultipleWithEnd:
        fSource = a;
        fDest = b;
        fCount = b - a;
        break;
      case kSLMove:
        fSource = a;
        fDest = b;
        fCount = c - a;
        break;
      case kSLMergeToLiga:
        fSource = a;
        fDest = b;
        break;
      default:
        break;
    }
  } else {
    switch (operation) {
      case kSLMultiple:
      case kSLDelete:
      case kSLSingle:
        fSource = ReadIndexPreDec();
        break;
      case kSLReverse:
      case kSLMultipleWithEnd:
        fDest = ReadIndexPreDec();
        fSource = ReadIndexPreDec();
        fCount = Difference(fDest, fSource);
        break;
      case kSLMove: {
        // Operands come off the end first, the reverse of the order in the forward pass.
        int end = ReadIndexPreDec();
        fDest = ReadIndexPreDec();
        fSource = ReadIndexPreDec();
        fCount = Difference(end, fSource);
        break;
      }
      case kSLMergeToLiga:
        fDest = ReadIndexPreDec();
        fSource = ReadIndexPreDec();
        break;
      default:
        break;
    }
    SkipStartToken();
  }
  if (fOperation == kSLMultipleWithEnd) fOperation = kSLMultiple;
  fRecordStart = fCur;
  fNext = fCur - 1;
  return true;
}

int SubstitutionLogBackwardIterator::GetNthComp(int n) const {
  if (n < 0 || n >= fCount) return 0;
  if (fLongForm) {
    int at = fRecordStart + 1 + 2 * n;
    return LongIndex(uint16_t(Word(at)), uint16_t(Word(at + 1)));
  }
  return Word(fRecordStart + 1 + n);
}

// For ascending components, the last equals first + count - 1 only if no index is skipped: 4, 5, 6
// pass, 4, 6, 7 do not. Lets Unligate restore the indexes in one step.
bool SubstitutionLogBackwardIterator::NoMarkSkipped() const {
  return fCount > 0 && GetNthComp(fCount - 1) == GetNthComp(0) + fCount - 1;
}

// --- verification ----------------------------------------------------------

namespace {

// The word-level shape of the record just decoded: closing tokens repeat the
// opening one (a group's keeps the operation byte), and short-form operands
// are plain words, so that the stream also reads correctly backwards.
bool WellFormed(const uint16_t* words, int start, int next) {
  uint16_t token = words[start];
  if (token < 0x8000) return true;
  int operation = SplitOperation(token);
  bool longForm = (token & (kSLLongForm << 8)) != 0;
  bool closes = longForm || operation == kSLLigature || operation == kSLGroup;
  int operandsEnd = next;
  if (closes) {
    uint16_t closing = words[next - 1];
    bool same = operation == kSLGroup ? (closing >> 8) == (token >> 8)
                                      : closing == token;
    if (!same || next - 1 == start) return false;
    operandsEnd = next - 1;
  }
  if (!longForm)
    for (int i = start + 1; i < operandsEnd; ++i)
      if (words[i] >= 0x8000) return false;
  return true;
}

}  // namespace

int SubstitutionLog::VerifyStream(const uint16_t* words, int size, int inCount,
                                  int finalCount) {
  SubstitutionLogIterator it(words, size, 0);
  // n starts as the input count and is handed to CheckRecord with each record; what it ends on
  // must match finalCount.
  long long n = inCount;
  while (it.GetRecord()) {
    if (it.IsCorrupted()) return kSLVerifyTruncated;
    if (!zusublog::CheckRecord(it, n)) return kSLVerifyMalformed;
    if (!WellFormed(words, it.RecordStart(), it.NextRecord()))
      return kSLVerifyMalformed;
  }
  return n == finalCount ? kSLVerifyOK : kSLVerifyFinalCount;
}

int SubstitutionLog::Verify(int inCount, int outCount) const {
  if (fInputCount != inCount) return kSLVerifyInputCount;
  // A negative outCount skips this comparison.
  if (outCount >= 0 && outCount != fOutputCount) return kSLVerifyOutputCount;
  return VerifyStream(fSubs.PeekArray(), fSubs.Size(), inCount, fOutputCount);
}
