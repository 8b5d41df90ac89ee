// The legacy Arabic font encodings: longest-match decoding over the
// generated tables, Fendri encoding and the shared lookups.
#include "encodings/ZuLegacyArabic.h"

#include <cstring>

#include "encodings/generated/ZuLegacyArabicTables.h"

namespace {

struct Table {
  const ZuLegacyArabicMapping* fRecords;
  int fCount;
};

Table MacTable() { return {gVexalTable, gVexalTableCount}; }
Table WinTable() { return {gWinVexalTable, gWinVexalTableCount}; }
Table FendriTable() { return {gFendriTable, gFendriTableCount}; }

// The most units a record stands for.
constexpr int kMaxText = 40;

const ZuLegacyArabicMapping* Search(const Table& t, unsigned int unicode) {
  int low = -1, high = t.fCount;
  while (high - low > 1) {
    int middle = (low + high) / 2;
    unsigned int key = t.fRecords[middle].fUnicode;
    if (key == unicode) return &t.fRecords[middle];
    if (unicode > key)
      low = middle;
    else
      high = middle;
  }
  return nullptr;
}

bool InWindowsTable(unsigned int unicode) {
  return Search(WinTable(), unicode) != nullptr;
}

// Bytes that begin only Windows records in the Windows variant.
bool BeginsWindowsRecord(uint8_t b) {
  return b == 0x7E || b == 0x97 || b == 0xA0 || b == 0xCA;
}

// The longest record of the table matching the input at its cursor (the
// first among equals); records that begin with a Windows-only byte are
// skipped when skipWindowsBytes is set. bestLength: in, the length to beat.
const ZuLegacyArabicMapping* Longest(const Table& table, const char* at,
                                     int left, bool reverse,
                                     bool skipWindowsBytes,
                                     const ZuLegacyArabicMapping* best,
                                     int* bestLength) {
  for (int i = 0; i < table.fCount; ++i) {
    const ZuLegacyArabicMapping& r = table.fRecords[i];
    if (skipWindowsBytes && BeginsWindowsRecord(uint8_t(r.fBytes[0])))
      continue;
    int n = int(std::strlen(r.fBytes));
    if (n <= *bestLength || n > left) continue;
    bool match = reverse ? revstrncmp(r.fBytes, at, n) == 0
                         : std::memcmp(r.fBytes, at, size_t(n)) == 0;
    if (match) {
      best = &r;
      *bestLength = n;
    }
  }
  return best;
}

// One decoding step: the units of the longest record matching the input at
// its cursor, and the bytes it takes; 0 when no record matches.
//
// The Windows variant reads its own records and the Macintosh records that
// do not begin with one of its four bytes. Reading forwards that is: only
// its own records where the input begins with one of those bytes, the
// Macintosh records elsewhere; it holds for reversed sequences too, whose
// first byte comes last in the input.
int Decode(bool sahvar, bool windows, const TranscodingBuffer<char>& in,
           bool reverse, uint16_t* units, int* count) {
  const char* at = in.CurrentPtr();
  int left = in.Left();
  int bestLength = 0;
  const ZuLegacyArabicMapping* best = nullptr;
  if (!sahvar) {
    best = Longest(FendriTable(), at, left, false, false, nullptr, &bestLength);
  } else if (!windows) {
    best = Longest(MacTable(), at, left, reverse, false, nullptr, &bestLength);
  } else {
    best = Longest(WinTable(), at, left, reverse, false, nullptr, &bestLength);
    best = Longest(MacTable(), at, left, reverse, true, best, &bestLength);
  }
  if (!best) return 0;
  *count = 0;
  if (!best->fText) {
    units[(*count)++] = best->fUnicode;
  } else {
    for (const unsigned char* t = best->fText; (t[0] || t[1]) && *count < kMaxText;
         t += 2)
      units[(*count)++] = uint16_t(t[0] << 8 | t[1]);
  }
  return bestLength;
}

bool IsFolded(uint16_t u) { return u >= 0xF000 && u <= 0xF3FF; }

// Decodes step after step; windows and fold apply to Sahvar only.
int DecodeAll(ZuTranscodingParams& p, bool sahvar, bool windows) {
  if (p.fFlags & kTranscodeEscape) return kTranscodeOptionUnsupported;
  const bool chunk = p.fFlags & kTranscodeChunk;
  const bool reverse = sahvar && (p.fFlags & kTranscodeReverse);
  const bool fold = sahvar && !(p.fFlags & kTranscodePrivateUse);
  bool stoppedFull = false;
  while (!p.fBytes.AtEnd()) {
    uint16_t units[kMaxText];
    int count = 0;
    int used = Decode(sahvar, windows, p.fBytes, reverse, units, &count);
    if (used == 0) return kTranscodeInvalidInput;
    if (chunk) p.Save();
    p.fBytes.Eat(used);
    for (int i = 0; i < count; ++i)
      p.fUnicode.Put(fold && IsFolded(units[i]) ? units[i] & 0xFF : units[i]);
    if (chunk && p.fUnicode.Overflow()) {
      p.Restore();
      stoppedFull = true;
      break;
    }
    if (p.fFlags & kTranscodeOneChar) break;
  }
  if ((stoppedFull || p.fUnicode.Overflow()) && p.fUnicode.GetSize() != 0)
    return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}

}  // namespace

int revstrncmp(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    int x = uint8_t(a[n - 1 - i]), y = uint8_t(b[i]);
    if (x != y) return x - y;
  }
  return 0;
}

const char* GetSahvarMapping(unsigned int unicode, short windows) {
  if (unicode > 0xFFFF) return nullptr;
  const ZuLegacyArabicMapping* r = nullptr;
  if (windows && InWindowsTable(unicode))
    r = Search(WinTable(), unicode);
  else
    r = Search(MacTable(), unicode);
  return r ? r->fBytes : nullptr;
}

const char* GetFendriMapping(unsigned int unicode) {
  if (unicode >= 0xFFFF) return nullptr;
  const ZuLegacyArabicMapping* r = Search(FendriTable(), unicode);
  return r ? r->fBytes : nullptr;
}

int ZuSahvarToTranslator(ZuTranscodingParams& params, bool windows) {
  return DecodeAll(params, true, windows);
}

int ZuMacSahvarToTranslator(ZuTranscodingParams& params) {
  return ZuSahvarToTranslator(params, false);
}

int ZuWinSahvarToTranslator(ZuTranscodingParams& params) {
  return ZuSahvarToTranslator(params, true);
}

int ZuMacSahvarFromTranslator(ZuTranscodingParams&) {
  return kTranscodeNoTranslator;
}

int ZuWinSahvarFromTranslator(ZuTranscodingParams&) {
  return kTranscodeNoTranslator;
}

int ZuFendriToTranslator(ZuTranscodingParams& params) {
  return DecodeAll(params, false, false);
}

int ZuFendriFromTranslator(ZuTranscodingParams& p) {
  if (p.fFlags & kTranscodeEscape) return kTranscodeOptionUnsupported;
  const bool chunk = p.fFlags & kTranscodeChunk;
  bool stoppedFull = false, unmapped = false;
  while (!p.fUnicode.AtEnd()) {
    if (chunk) p.Save();
    const char* bytes = GetFendriMapping(p.fUnicode.Get());
    if (!bytes) {
      unmapped = true;
      p.fBytes.Put(0);
    } else {
      for (; *bytes; ++bytes) p.fBytes.Put(*bytes);
    }
    if (chunk && p.fBytes.Overflow()) {
      p.Restore();
      stoppedFull = true;
      break;
    }
    if (p.fFlags & kTranscodeOneChar) break;
  }
  if (unmapped) return kTranscodeInvalidInput;
  if ((stoppedFull || p.fBytes.Overflow()) && p.fBytes.GetSize() != 0)
    return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}
