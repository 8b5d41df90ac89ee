// The 8-bit table translators and the code-page table choice of the
// dispatcher.
#include "encodings/ZuCodePage.h"

#include <atomic>
#include <cstring>

#include "encodings/ZuTranslatorTable.h"
#include "encodings/generated/ZuCodePageTables.h"

namespace {

inline unsigned int Byte(const TranscodingBuffer<char>& in, int k) {
  return static_cast<uint8_t>(in.Current(k));
}

inline int HexValue(unsigned int b) {
  if (b >= '0' && b <= '9') return int(b - '0');
  if (b >= 'a' && b <= 'f') return int(b - 'a' + 10);
  if (b >= 'A' && b <= 'F') return int(b - 'A' + 10);
  return -1;
}

inline bool IsSurrogate(unsigned int c) { return c >= 0xD800 && c <= 0xDFFF; }

// "<" four to six hex digits ">": answers the bytes of the escape (0 when
// the bytes at the cursor are not one) and its value.
int ReadHexEscape(const TranscodingBuffer<char>& in, unsigned int& value) {
  if (Byte(in, 0) != '<' || in.Left() < 6) return 0;
  unsigned int v = 0;
  int n = 0;
  for (; n < 7 && n + 1 < in.Left(); ++n) {
    int h = HexValue(Byte(in, n + 1));
    if (h < 0) break;
    v = v << 4 | unsigned(h);
  }
  if (n < 4 || n > 6 || n + 1 >= in.Left() || Byte(in, n + 1) != '>')
    return 0;
  if (v > 0x10FFFF) return 0;
  value = v;
  return n + 2;
}

// "<0x" (or "<0X") hex digits ">", at most six significant digits, a scalar
// value up to U+10FFFF.
int ReadHex0xEscape(const TranscodingBuffer<char>& in, unsigned int& value) {
  if (in.Left() < 5 || Byte(in, 0) != '<' || Byte(in, 1) != '0' ||
      (Byte(in, 2) != 'x' && Byte(in, 2) != 'X') || HexValue(Byte(in, 3)) < 0)
    return 0;
  unsigned int v = 0;
  int significant = 0;
  int k = 3;
  for (; k < in.Left(); ++k) {
    int h = HexValue(Byte(in, k));
    if (h < 0) break;
    if (v != 0 || h != 0) {
      if (++significant > 6) return 0;
    }
    v = v << 4 | unsigned(h);
  }
  if (k >= in.Left() || Byte(in, k) != '>') return 0;
  if (v > 0x10FFFF || IsSurrogate(v)) return 0;
  value = v;
  return k + 1;
}

// The group of a multi-character table that starts with byte b, or null.
const uint16_t* FindGroup(const uint16_t* multi, unsigned int b) {
  while (*multi != 0) {
    if (*multi == b) return multi;
    while (*multi != 0) ++multi;  // skip the byte and its code points
    ++multi;
  }
  return nullptr;
}

// Whether a high table is one of the library's (only those are kept in
// the caches below: a table of the caller's may change between calls).
bool IsLibraryHighTable(const uint16_t* high) {
  for (int i = 0; i < gCodePageReverseCount; ++i)
    if (gCodePageReverse[i].fHighTable == high) return true;
  return false;
}

// The byte of each code point U+0080..U+FFFF of one high table, in blocks
// of 128 code points: fBlockOf[c >> 7] is the block of c (0: a block
// without bytes, all 0), fBytes[block][c & 0x7F] the byte (0: none; the
// high table never gives a byte below 0x80). The first byte whose value is
// c wins.
struct ReverseTable {
  static constexpr int kMaxBlocks = 32;
  uint8_t fBlockOf[0x10000 >> 7];
  uint8_t fBytes[kMaxBlocks][128];

  // False when the table needs more blocks than there is room for.
  bool Build(const uint16_t* high) {
    std::memset(fBlockOf, 0, sizeof fBlockOf);
    std::memset(fBytes[0], 0, sizeof fBytes[0]);
    int blocks = 1;
    for (int i = 0; i < 128; ++i) {
      unsigned int c = high[i];
      if (c < 0x80) continue;
      uint8_t& block = fBlockOf[c >> 7];
      if (block == 0) {
        if (blocks == kMaxBlocks) return false;
        block = uint8_t(blocks++);
        std::memset(fBytes[block], 0, sizeof fBytes[block]);
      }
      uint8_t& byte = fBytes[block][c & 0x7F];
      if (byte == 0) byte = uint8_t(0x80 + i);
    }
    return true;
  }
  // The byte of c (from U+0080 to U+FFFF), 0 when the page lacks it.
  uint8_t Find(unsigned int c) const { return fBytes[fBlockOf[c >> 7]][c & 0x7F]; }
};

// Tables built once per key and kept: a small open-addressed set of slots.
// A slot is claimed by one thread, filled, then published; a thread that
// finds a slot being filled, or no free slot, builds its own copy for the
// call.
template <class Key, class Table, int kSlots>
class TableCache {
 public:
  // The kept table of the key, building it on first use with build(table)
  // (false: nothing to keep); null when it is not kept.
  template <class Build>
  const Table* Get(const Key& key, size_t hash, Build build) {
    for (int probe = 0; probe < 8; ++probe) {
      Slot& slot = fSlots[(hash + size_t(probe)) % kSlots];
      int state = slot.fState.load(std::memory_order_acquire);
      if (state == kReady) {
        if (slot.fKey == key) return slot.fTable.fBuilt ? &slot.fTable.fValue : nullptr;
        continue;
      }
      if (state == kBuilding) return nullptr;
      int expected = kEmpty;
      if (!slot.fState.compare_exchange_strong(expected, kBuilding,
                                               std::memory_order_acquire)) {
        if (expected == kReady && slot.fKey == key)
          return slot.fTable.fBuilt ? &slot.fTable.fValue : nullptr;
        if (expected == kBuilding) return nullptr;
        continue;
      }
      slot.fKey = key;
      slot.fTable.fBuilt = build(slot.fTable.fValue);
      slot.fState.store(kReady, std::memory_order_release);
      return slot.fTable.fBuilt ? &slot.fTable.fValue : nullptr;
    }
    return nullptr;
  }

 private:
  enum { kEmpty = 0, kBuilding = 1, kReady = 2 };
  struct Stored {
    Table fValue{};
    bool fBuilt = false;
  };
  struct Slot {
    std::atomic<int> fState{kEmpty};
    Key fKey{};
    Stored fTable;
  };
  Slot fSlots[kSlots];
};

size_t HashPointer(const void* p) { return size_t(reinterpret_cast<uintptr_t>(p) >> 4) * 0x9E3779B1u; }

// Zero until used, so that the slots cost no memory before (constinit: no
// constructor runs at load).
constinit TableCache<const uint16_t*, ReverseTable, 64> gReverseTables;

// The encoding side of one high table: its kept reverse table, or a search
// of the table.
class HighTableIndex {
 public:
  explicit HighTableIndex(const uint16_t* high) : fHigh(high) {
    if (high)
      fReverse = gReverseTables.Get(high, HashPointer(high), [high](ReverseTable& t) {
        return IsLibraryHighTable(high) && t.Build(high);
      });
  }

  // The byte of code point c (from U+0080), or -1. The first byte whose
  // value is c wins.
  int Find(unsigned int c) const {
    if (fReverse) {
      if (c > 0xFFFF) return -1;
      uint8_t b = fReverse->Find(c);
      return b ? int(b) : -1;
    }
    if (fHigh) {
      for (int i = 0; i < 128; ++i)
        if (fHigh[i] == c) return 0x80 + i;
    }
    return -1;
  }
  // The kept reverse table, or null.
  const ReverseTable* Reverse() const { return fReverse; }

 private:
  const uint16_t* fHigh;
  const ReverseTable* fReverse = nullptr;
};

// Writes the escape of code point c in the given mode into b: answers its
// length (0 for a mode that writes nothing).
int FormatEscape(unsigned int c, int mode, char* b) {
  int n = 0;
  if (mode == kTranscodeEscapeQuestion) {
    b[n++] = '?';
    return n;
  }
  if (mode == kTranscodeEscapeByte01) {
    b[n++] = 0x01;
    return n;
  }
  if (mode != kTranscodeEscapeHex && mode != kTranscodeEscapeHex0x) return 0;
  b[n++] = '<';
  if (mode == kTranscodeEscapeHex0x) {
    b[n++] = '0';
    b[n++] = 'x';
  }
  int digits = 4;
  while (digits < 8 && (c >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d)
    b[n++] = "0123456789ABCDEF"[(c >> (4 * d)) & 0xF];
  b[n++] = '>';
  return n;
}

// How bytes decode under one set of flags and tables. A byte is special
// when it needs more than its own value: it starts a multi-character group,
// may start an escape, or is a CR that takes a following LF with it.
class ByteDecoder {
 public:
  explicit ByteDecoder(const ZuTranscodingParams& p)
      : fHigh(p.fHighTable), fLow(p.fLowTable), fMulti(p.fMultiTable) {
    const int flags = p.fFlags;
    const int control = flags & kTranscodeControlMask;
    fKeepAll = control == kTranscodeControlKeepAll;
    fKeepCRLF = flags & kTranscodeKeepCRLF;
    fControl = control == kTranscodeControlKeepMost ? gControlToUCMode1
                                                    : gControlToUCMode0;
    fEscapes = flags & kTranscodeEscape;
    fEscapeMode = flags & kTranscodeEscapeMask;
  }

  static constexpr uint32_t kSpecial = 0xFFFFFFFFu;

  // The byte's value, or kSpecial.
  uint32_t Value(unsigned int b) const {
    if (fMulti && FindGroup(fMulti, b)) return kSpecial;
    if (fEscapes && (b == '<' || (fEscapeMode != kTranscodeEscapeHex &&
                                  fEscapeMode != kTranscodeEscapeHex0x)))
      return kSpecial;
    if (b < 0x20) {
      if (fKeepCRLF && (b == '\r' || b == '\n')) return b;
      if (b == '\r' && !fKeepAll) return kSpecial;
      return fKeepAll ? b : fControl[b];
    }
    if (b >= 0x80) {
      uint32_t v = fHigh ? fHigh[b - 0x80] : b;
      // Keeping all controls, the soft hyphen byte is a visible hyphen.
      if (fKeepAll && b == 0xAD && v == 0x00AD) v = 0x2011;
      return v;
    }
    return fLow ? fLow[b] : b;
  }

  // Translates the special character at the cursor; answers 0 or the
  // result that ends the translation.
  int Special(ZuTranscodingParams& p) const {
    unsigned int b = Byte(p.fBytes, 0);
    if (const uint16_t* group = fMulti ? FindGroup(fMulti, b) : nullptr) {
      p.fBytes.Eat(1);
      for (const uint16_t* v = group + 1; *v != 0; ++v) p.fUnicode.Put(*v);
      return kTranscodeOK;
    }
    if (fEscapes) {
      unsigned int value = 0;
      int used;
      if (fEscapeMode == kTranscodeEscapeHex) {
        used = ReadHexEscape(p.fBytes, value);
      } else if (fEscapeMode == kTranscodeEscapeHex0x) {
        used = ReadHex0xEscape(p.fBytes, value);
      } else {
        return kTranscodeEscapeUnsupported;
      }
      if (used > 0) {
        p.fBytes.Eat(used);
        p.fUnicode.Put(value);
        return kTranscodeOK;
      }
    }
    p.fBytes.Eat(1);
    if (b == '\r' && !fKeepCRLF && !fKeepAll) {
      if (!p.fBytes.AtEnd() && Byte(p.fBytes, 0) == '\n') p.fBytes.Eat(1);
      p.fUnicode.Put(b);
      return kTranscodeOK;
    }
    // A "<" that starts no escape: an ordinary byte. The flags that made it
    // special do not change its own value.
    ByteDecoder plain(*this);
    plain.fMulti = nullptr;
    plain.fEscapes = false;
    p.fUnicode.Put(plain.Value(b));
    return kTranscodeOK;
  }

 private:
  const uint16_t* fHigh;
  const uint16_t* fLow;
  const uint16_t* fMulti;
  const uint16_t* fControl;
  bool fKeepAll, fKeepCRLF, fEscapes;
  int fEscapeMode;
};

// The value of every byte under one set of tables and flags
// (ByteDecoder::kSpecial for the special bytes).
struct DecodeTable {
  uint32_t fValues[256];
  void Build(const ByteDecoder& decoder) {
    for (unsigned int b = 0; b < 256; ++b) fValues[b] = decoder.Value(b);
  }
};

// What a decode table depends on: the tables and the flags ByteDecoder
// reads.
struct DecodeKey {
  const uint16_t* fHigh;
  const uint16_t* fLow;
  const uint16_t* fMulti;
  int fFlags;
  bool operator==(const DecodeKey& o) const {
    return fHigh == o.fHigh && fLow == o.fLow && fMulti == o.fMulti && fFlags == o.fFlags;
  }
};

constexpr int kDecodeFlags = kTranscodeControlMask | kTranscodeKeepCRLF | kTranscodeEscape |
                             kTranscodeEscapeMask;

bool AreLibraryTables(const DecodeKey& k) {
  return (!k.fHigh || IsLibraryHighTable(k.fHigh)) &&
         (!k.fLow || k.fLow == gMacRomanTableWithFxxx || k.fLow == gMacRomanTableGreekShared) &&
         (!k.fMulti || k.fMulti == gMacHebrewMulti);
}

constinit TableCache<DecodeKey, DecodeTable, 64> gDecodeTables;

// Bytes that need no special handling go to the output directly while
// there is room: answers the bytes consumed (= units written).
template <class U>
int DecodeRun(const uint32_t* values, const uint8_t* in, int n, U* out) {
  int k = 0;
  for (; k < n; ++k) {
    uint32_t v = values[in[k]];
    if (v == ByteDecoder::kSpecial) break;
    out[k] = U(v);  // every value of the tables fits 16 bits
  }
  return k;
}

// Without room (measuring, or past the end of the output): the bytes before
// the next special one, each one unit.
int CountRun(const uint32_t* values, const uint8_t* in, int n) {
  int k = 0;
  while (k < n && values[in[k]] != ByteDecoder::kSpecial) ++k;
  return k;
}

// Characters that map to one byte each (ASCII but a CR to be doubled, and
// the page's characters from U+0080 to U+FFFF that are no surrogates),
// while n last: answers the characters done (= bytes written).
template <class U>
int EncodeRun(const ReverseTable& reverse, const U* in, int n, char* out, bool crlf) {
  int k = 0;
  for (; k < n; ++k) {
    unsigned int c = in[k];
    if (c < 0x80) {
      if (c == '\r' && crlf) break;
      out[k] = char(c);
      continue;
    }
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) break;
    uint8_t b = reverse.Find(c);
    if (!b) break;
    out[k] = char(b);
  }
  return k;
}

}  // namespace

int ZuTableToTranslator(ZuTranscodingParams& p) {
  const int flags = p.fFlags;
  const bool chunk = flags & kTranscodeChunk;
  const bool oneChar = flags & kTranscodeOneChar;
  const ByteDecoder decoder(p);
  const DecodeKey key{p.fHighTable, p.fLowTable, p.fMultiTable, flags & kDecodeFlags};
  const DecodeTable* kept = gDecodeTables.Get(
      key, HashPointer(key.fHigh) ^ size_t(key.fFlags) ^ HashPointer(key.fLow) * 3,
      [&](DecodeTable& t) {
        if (!AreLibraryTables(key)) return false;
        t.Build(decoder);
        return true;
      });
  DecodeTable local;
  if (!kept) local.Build(decoder);
  const uint32_t* values = kept ? kept->fValues : local.fValues;
  bool stoppedFull = false;

  while (!p.fBytes.AtEnd()) {
    if (!oneChar) {
      const uint8_t* in = reinterpret_cast<const uint8_t*>(p.fBytes.CurrentPtr());
      const int inLeft = p.fBytes.Left();
      int room = p.fUnicode.Room();
      int k = 0;
      if (room > 0) {
        int n = inLeft < room ? inLeft : room;
        if (unsigned short* out = p.fUnicode.Units16()) {
          k = DecodeRun(values, in, n, out);
        } else {
          k = DecodeRun(values, in, n, p.fUnicode.Units32());
        }
      } else if (!chunk && p.fUnicode.GetCurrentIndex() >= p.fUnicode.GetSize()) {
        k = CountRun(values, in, inLeft);
      }
      p.fBytes.Eat(k);
      p.fUnicode.Eat(k);
      if (p.fBytes.AtEnd()) break;
    }
    if (chunk) p.Save();
    unsigned int b = Byte(p.fBytes, 0);
    uint32_t value = values[b];
    if (value != ByteDecoder::kSpecial) {
      p.fBytes.Eat(1);
      p.fUnicode.Put(value);
    } else if (int result = decoder.Special(p); result != kTranscodeOK) {
      return result;
    }
    if (chunk && p.fUnicode.Overflow()) {
      p.Restore();
      stoppedFull = true;
      break;
    }
    if (oneChar) break;
  }
  if ((stoppedFull || p.fUnicode.Overflow()) && p.fUnicode.GetSize() != 0)
    return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}

int ZuTableFromTranslator(ZuTranscodingParams& p) {
  const int flags = p.fFlags;
  const bool chunk = flags & kTranscodeChunk;
  const bool escapes = flags & kTranscodeEscape;
  const int escapeMode = flags & kTranscodeEscapeMask;
  const bool crlf =
      (flags & kTranscodeCRtoCRLF) && !(flags & kTranscodeKeepCRLF);
  const uint16_t* multi = p.fMultiTable;
  const HighTableIndex index(p.fHighTable);
  const ReverseTable* reverse = index.Reverse();
  // Runs of characters that map to one byte each go to the output
  // directly while there is room (not with a multi-character table, whose
  // groups are matched first, nor a CR that becomes CR LF).
  const bool runs = !(flags & kTranscodeOneChar) && !multi && reverse;
  bool stoppedFull = false;

  while (!p.fUnicode.AtEnd()) {
    if (runs) {
      int room = p.fBytes.Room();
      int inLeft = p.fUnicode.Room();
      int n = inLeft < room ? inLeft : room;
      if (n > 0) {
        char* out = p.fBytes.CurrentPtr();
        int k = 0;
        if (const unsigned short* in = p.fUnicode.Units16()) {
          k = EncodeRun(*reverse, in, n, out, crlf);
        } else {
          k = EncodeRun(*reverse, p.fUnicode.Units32(), n, out, crlf);
        }
        p.fUnicode.Eat(k);
        p.fBytes.Eat(k);
        if (p.fUnicode.AtEnd()) break;
      }
    }
    if (chunk) p.Save();
    bool done = false;
    if (multi) {
      for (const uint16_t* g = multi; *g != 0;) {
        int n = 0;
        while (g[1 + n] != 0) ++n;
        int k = 0;
        while (k < n && p.fUnicode.Current(k) == g[1 + k]) ++k;
        if (k == n) {
          // Each matched value is one unit, also in a 16-bit buffer.
          p.fUnicode.Eat(n);
          p.fBytes.Put(static_cast<char>(g[0]));
          done = true;
          break;
        }
        g += n + 2;
      }
    }
    if (!done) {
      int before = p.fUnicode.GetCurrentIndex();
      unsigned int c = p.fUnicode.Get();
      if (c > 0x10FFFF) {
        p.fUnicode.Eat(before - p.fUnicode.GetCurrentIndex());
        return kTranscodeInvalidInput;
      }
      if (c == '\r' && crlf) {
        p.fBytes.Put('\r');
        p.fBytes.Put('\n');
      } else if (c < 0x80) {
        p.fBytes.Put(static_cast<char>(c));
      } else {
        int byte = index.Find(c);
        if (byte >= 0) {
          p.fBytes.Put(static_cast<char>(byte));
        } else if (!escapes || escapeMode == kTranscodeEscapeStop) {
          // Leave the input at the character the page lacks.
          p.fUnicode.Eat(before - p.fUnicode.GetCurrentIndex());
          return escapes ? kTranscodeStopped : kTranscodeInvalidInput;
        } else {
          char e[12];
          int n = FormatEscape(c, escapeMode, e);
          for (int i = 0; i < n; ++i) p.fBytes.Put(e[i]);
        }
      }
    }
    if (chunk && p.fBytes.Overflow()) {
      p.Restore();
      stoppedFull = true;
      break;
    }
    if (flags & kTranscodeOneChar) break;
  }
  if ((stoppedFull || p.fBytes.Overflow()) && p.fBytes.GetSize() != 0)
    return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}

bool ZuSetCodePageTables(ZuTranscodingParams& params, int codePage,
                         bool toUnicode) {
  const bool privateUse = params.fFlags & kTranscodePrivateUse;
  const uint16_t* high = nullptr;
  const uint16_t* low = nullptr;
  const uint16_t* multi = nullptr;
  switch (codePage) {
    case 708: high = gArabicASMO2UC; break;
    case 720: high = gArabicASMOTransp2UC; break;
    case 850: high = gDOSLatin1toUC; break;
    case 852: high = gDOSLatin2toUC; break;
    case 862: high = gDOSHebrewToUC; break;
    case 864: high = gDOSArabicToUC; break;
    case 866: high = gDOSCyrillicToUC; break;
    case 874: high = gThai874toUC; break;
    case 1250: high = g1250toUC; break;
    case 1251: high = g1251toUC; break;
    case 1252: high = g1252toUC; break;
    case 1253: high = g1253toUC; break;
    case 1254: high = g1254toUC; break;
    case 1255: high = g1255toUC; break;
    case 1256: high = g1256toUC; break;
    case 1257: high = g1257toUC; break;
    case 1258: high = g1258toUC; break;
    case 10000:
      high = gMacRomanCP2UC;
      if (privateUse) low = gMacRomanTableWithFxxx;
      break;
    case 10004:
      high = privateUse ? gMacArabicCP2UCWithFxxx : gMacArabicCP2UC;
      if (privateUse) low = gMacRomanTableWithFxxx;
      break;
    case 10005:
      high = privateUse ? gMacHebrewCP2UCWithFxxx : gMacHebrewCP2UC;
      if (privateUse) low = gMacRomanTableWithFxxx;
      multi = gMacHebrewMulti;
      break;
    case 10006: high = gMacGreekCP2UC; break;
    case 10200:
      high = gMacGreekCP2UC;
      if (privateUse) low = gMacRomanTableGreekShared;
      break;
    case 10007: high = gMacCyrillicCP2UC; break;
    case 10010: high = gMacRomanianCP2UC; break;
    case 10017: high = gMacUkrainianCP2UC; break;
    case 10021: high = gThaiMactoUC; break;
    case 10029: high = gMacEasternEuroCP2UC; break;
    case 10079: high = gMacIcelandicCP2UC; break;
    case 10081: high = gMacTurkishCP2UC; break;
    case 10082: high = gMacCroatianCP2UC; break;
    case 20127: high = gASCII2UC; break;
    case 20866: high = gKoi8Ru2UC; break;
    case 21866: high = gKoi8Ukr2UC; break;
    case 88591: high = gRomanISO88591toUC; break;
    case 88592: high = gCentralEuropeanISO88592toUC; break;
    case 88593: high = gSouthEuropeISO88593toUC; break;
    case 88594: high = gBalticISO88594toUC; break;
    case 88595: high = gCyrillicISO88595toUC; break;
    case 88596: high = gArabicISO88596toUC; break;
    case 88597: high = gGreekISO88597toUC; break;
    case 88598:
    case 885981: high = gHebrewVisualISO88598toUC; break;
    case 88599: high = gTurkishISO88599toUC; break;
    case 885910: high = gBalticISO885910toUC; break;
    case 885913: high = gBalticISO885913toUC; break;
    case 885915: high = gBalticISO885915toUC; break;
    case 885916: high = gRomanianISO885916toUC; break;
    default: return false;
  }
  params.fTranslator = toUnicode ? ZuTableToTranslator : ZuTableFromTranslator;
  params.fHighTable = high;
  params.fLowTable = low;
  params.fMultiTable = multi;
  return true;
}
