#include "zuvari/ZuUnicodeData.h"

#include <zlib.h>

#include <bit>
#include <cstring>

#include "unicode/ZuCharProps.h"
#include "unicode/generated/ZuUnicodeTables.h"
#include "zuvari/ZuTranslator.h"

static_assert(std::endian::native == std::endian::little,
              "the embedded records are little-endian");

ZuUDRecord gUnicodeDatabase[kZuUDRecordCount];
char gStringPool[kZuUDStringPoolSize];
uint32_t gCharacterPool[kZuUDCharacterPoolCount];

// Zero until built (no memory before); row 0 is the default record's.
constinit ZuUDPropsTable gZuUDPropsTable{};
ZuUDCharProps gZuUDProps[256] = {{kZuDSL, kZuDSL, 1, kZuUDNoMirror, 0}};
constinit std::atomic<bool> gZuUDPropsReady{false};

namespace {

// Whether the compact table is still to build for the records inflated
// last, being built, or built (whether or not it fits).
enum : int { kPropsToBuild = 0, kPropsBuilding = 1, kPropsBuilt = 2 };
constinit std::atomic<int> gZuUDPropsState{kPropsToBuild};

// Set once the three tables are inflated; until then (or when inflation
// failed) every code point answers the default record.
bool gZuUDReady = false;

constexpr ZuUDRecord kDefaultRecord = {
    kZuUDNoMapping, 0,          kZuDSL,         kZuUDTagNone,   kZuUDNoPool,
    0,              0,          kZuUDNoMapping, kZuUDNoMapping, kZuUDNoMapping,
    kZuUDNoMapping, kZuUDNoMapping};

// Inflates one stream to exactly outSize bytes: Z_OK, or the zlib error
// (Z_DATA_ERROR for a stream of another size).
int Inflate(void* out, unsigned long outSize, const unsigned char* in,
            unsigned long inSize) {
  uLongf produced = outSize;
  int status = uncompress(static_cast<Bytef*>(out), &produced, in, inSize);
  return status == Z_OK && produced != outSize ? Z_DATA_ERROR : status;
}

const ZuUDRecord& Lookup(unsigned int codePoint) {
  if (codePoint <= kZuUDLastCodePoint && gZuUDReady) {
    const unsigned short* page = gUnicodeDatabaseMainTable[codePoint >> 8];
    if (page) {
      unsigned n = page[codePoint & 0xFF];
      if (n) return gUnicodeDatabase[n - 1];
    }
  }
  return kDefaultRecord;
}

// A list answer: count code points at data.
struct List {
  const uint32_t* fData;
  int fCount;
};

// The list of a list selector. one receives a single mapping word that is
// not stored in the pool.
List FindList(const ZuUDRecord& r, unsigned property, uint32_t& one) {
  const uint32_t words[5] = {r.fDecomposition, r.fUppercase, r.fLowercase,
                             r.fTitlecase, r.fMirror};
  unsigned slot;  // flag bit of the list
  switch (property) {
    case ZuUDDecomposition:
    case ZuUDFullDecomposition: slot = 0; break;
    case ZuUDUppercase: slot = 1; break;
    case ZuUDLowercase: slot = 2; break;
    case ZuUDTitlecase: slot = 3; break;
    case ZuUDMirror: slot = 4; break;
    default: slot = 5; break;  // ZuUDArabicForms
  }
  if (r.fListFlags & (1u << slot)) {
    unsigned start = r.fPoolIndex;
    for (unsigned s = 0; s < slot; ++s)
      if (r.fListFlags & (1u << s)) start += words[s] & 0xFFFF;
    unsigned count = slot == 5 ? 4 : words[slot] & 0xFFFF;
    if (r.fPoolIndex == kZuUDNoPool || start + count > kZuUDCharacterPoolCount)
      return {nullptr, 0};
    List list = {gCharacterPool + start, int(count)};
    if (property == ZuUDDecomposition) {
      int n = 0;
      while (n < list.fCount && list.fData[n] != 1) ++n;
      list.fCount = n;
    }
    return list;
  }
  if (slot < 5 && words[slot] != kZuUDNoMapping) {
    one = words[slot];
    return {&one, 1};
  }
  return {nullptr, 0};
}

int PutListUTF32(const List& list, void* buffer, int* size) {
  int bytes = 4 * list.fCount;
  int room = *size;
  *size = bytes;
  if (room < bytes + 4) return kZuUDBufferTooSmall;
  if (bytes) std::memcpy(buffer, list.fData, bytes);
  const uint32_t zero = 0;
  std::memcpy(static_cast<char*>(buffer) + bytes, &zero, 4);
  return kZuUDOK;
}

// Converts a list for the UTF-16 form of the list selectors through the
// from-Unicode translator: UTF-16LE units (a surrogate pair above U+FFFF)
// followed by a zero unit. The size tells the bytes of the units; a buffer
// without room for them and the zero unit is too small and left untouched,
// so an empty buffer measures.
int PutListUTF16(const List& list, void* buffer, int* size) {
  ZuFromUnicodeTranslator* translator = GetZuFromUnicodeTranslator();
  if (!translator) return kZuUDBadArgument;
  auto* text = const_cast<unsigned int*>(list.fData);
  int bytes = 0;
  int result = translator->Translate(0, 1200, nullptr, text, list.fCount,
                                     nullptr, bytes);
  if (result != kTranscodeOK) return kZuUDBadArgument;
  int room = *size;
  *size = bytes;
  if (room < bytes + 2) return kZuUDBufferTooSmall;
  auto* out = static_cast<char*>(buffer);
  int written = room - 2;
  result = translator->Translate(0, 1200, nullptr, text, list.fCount, out,
                                 written);
  if (result != kTranscodeOK) {
    *size = 0;
    return kZuUDBadArgument;
  }
  out[written] = 0;
  out[written + 1] = 0;
  *size = written;
  return kZuUDOK;
}

// Answers a fixed-size value.
template <class T>
int PutValue(T value, void* buffer, int* size, bool reportSize) {
  int room = *size;
  if (reportSize) *size = int(sizeof(T));
  if (room < int(sizeof(T))) return kZuUDBufferTooSmall;
  std::memcpy(buffer, &value, sizeof(T));
  return kZuUDOK;
}

// The bidi class a query answers, from the stored class.
uint16_t FoldBidi(uint16_t c, bool legacy, unsigned int codePoint) {
  switch (c) {
    case kZuUDStoredPlusMinus: c = legacy ? kZuDSET : kZuDSES; break;
    case kZuUDStoredSolidus: c = legacy ? kZuDSES : kZuDSCS; break;
    case kZuUDStoredSoftHyphen: c = legacy ? kZuDSON : kZuDSBN; break;
    case kZuUDStoredFractionSlash: c = legacy ? kZuDSON : kZuDSCS; break;
    default: break;
  }
  // The private-use ranges of legacy right-to-left fonts.
  if (legacy && ((codePoint >= 0xF000 && codePoint <= 0xF0FF) ||
                 (codePoint >= 0xF600 && codePoint <= 0xF6FF)))
    c = kZuDSR;
  return c;
}

int32_t KindOf(const ZuUDRecord& r) {
  return r.fBidiClass == kZuDSNSM ? 3 : (r.fListFlags & kZuUDListDecomposition) ? 2 : 1;
}

ZuUDCharProps PropsOf(const ZuUDRecord& r, unsigned int codePoint) {
  uint32_t one = 0;
  List mirror = FindList(r, ZuUDMirror, one);
  ZuUDCharProps p;
  p.fBidi = uint8_t(FoldBidi(r.fBidiClass, false, codePoint));
  p.fLegacyBidi = uint8_t(FoldBidi(r.fBidiClass, true, codePoint));
  p.fKind = uint8_t(KindOf(r));
  p.fFlags = mirror.fCount == 1 ? kZuUDOneMirror : mirror.fCount == 0 ? kZuUDNoMirror : 0;
  p.fScript = r.fScript;
  return p;
}

bool SameProps(const ZuUDCharProps& a, const ZuUDCharProps& b) {
  return a.fBidi == b.fBidi && a.fLegacyBidi == b.fLegacyBidi && a.fKind == b.fKind &&
         a.fFlags == b.fFlags && a.fScript == b.fScript;
}

}  // namespace

bool ZuUDBuildCharProps() {
  ZuUDCharProps* rows = gZuUDProps;
  int rowCount = 1;  // row 0: the default record's
  rows[0] = PropsOf(kDefaultRecord, 0);
  int last = 0;  // neighbours mostly share their row
  auto rowOf = [&](const ZuUDCharProps& p) -> int {
    if (SameProps(rows[last], p)) return last;
    for (int i = 0; i < rowCount; ++i)
      if (SameProps(rows[i], p)) return last = i;
    if (rowCount == 256) return -1;
    rows[rowCount] = p;
    return last = rowCount++;
  };
  // Blocks are built in place, each after the distinct ones before it.
  unsigned blockCount = 0;
  bool fits = true;
  for (unsigned b = 0; b < kZuUDPropsBlocks && fits; ++b) {
    if (blockCount == kZuUDPropsMaxBlocks) {
      fits = false;
      break;
    }
    uint8_t* block = gZuUDPropsTable.fRows + blockCount * kZuUDPropsBlock;
    unsigned int first = b * kZuUDPropsBlock;
    // A page without records is the default row throughout (but for the
    // legacy private-use ranges).
    bool plainPage = !gUnicodeDatabaseMainTable[first >> 8] && !(first >= 0xF000 && first <= 0xF6FF);
    if (plainPage) std::memset(block, 0, kZuUDPropsBlock);
    for (unsigned k = 0; k < kZuUDPropsBlock && fits && !plainPage; ++k) {
      unsigned int c = b * kZuUDPropsBlock + k;
      const ZuUDRecord& r = Lookup(c);
      bool plain = &r == &kDefaultRecord && !(c >= 0xF000 && c <= 0xF6FF);
      int row = plain ? 0 : rowOf(PropsOf(r, c));
      fits = row >= 0;
      block[k] = uint8_t(row < 0 ? 0 : row);
    }
    unsigned found = 0;
    while (found < blockCount &&
           std::memcmp(gZuUDPropsTable.fRows + found * kZuUDPropsBlock, block, kZuUDPropsBlock) != 0)
      ++found;
    if (found == blockCount) ++blockCount;
    gZuUDPropsTable.fBlockAt[b] = uint16_t(found * kZuUDPropsBlock);
  }
  if (!fits) {
    // Every code point back to the default row; the queries read the
    // records.
    std::memset(gZuUDPropsTable.fBlockAt, 0, sizeof gZuUDPropsTable.fBlockAt);
    std::memset(gZuUDPropsTable.fRows, 0, sizeof gZuUDPropsTable.fRows);
    return false;
  }
  for (int i = 0; i < rowCount; ++i) gZuUDPropsTable.fBidiOfRow[i] = rows[i].fBidi;
  return true;
}

bool ZuUDEnsureCharProps() {
  if (gZuUDPropsReady.load(std::memory_order_acquire)) return true;
  int expected = kPropsToBuild;
  if (!gZuUDReady ||
      !gZuUDPropsState.compare_exchange_strong(expected, kPropsBuilding, std::memory_order_acquire))
    return false;
  bool fits = ZuUDBuildCharProps();
  gZuUDPropsReady.store(fits, std::memory_order_release);
  gZuUDPropsState.store(kPropsBuilt, std::memory_order_release);
  return fits;
}

int ZuUDInitialize() {
  gZuUDReady = false;
  // The compact table follows the records: built again on its next use.
  gZuUDPropsReady.store(false, std::memory_order_release);
  gZuUDPropsState.store(kPropsToBuild, std::memory_order_release);
  int status = Inflate(gCharacterPool, sizeof(gCharacterPool),
                       gZippedCharacterPool, kZuUDZippedCharacterPoolSize);
  if (status == Z_OK)
    status = Inflate(gStringPool, sizeof(gStringPool), gZippedStringPool,
                     kZuUDZippedStringPoolSize);
  if (status == Z_OK)
    status = Inflate(gUnicodeDatabase, sizeof(gUnicodeDatabase),
                     gZippedUnicodeDatabase, kZuUDZippedDatabaseSize);
  if (status != Z_OK) {
    std::memset(gCharacterPool, 0, sizeof(gCharacterPool));
    std::memset(gStringPool, 0, sizeof(gStringPool));
    std::memset(gUnicodeDatabase, 0, sizeof(gUnicodeDatabase));
    return status == Z_MEM_ERROR ? kZuErrNoMemory : -1;
  }
  gZuUDReady = true;
  return 0;
}

namespace {

// Every selector from the records.
__attribute__((noinline)) int GetFromRecord(unsigned int codePoint, unsigned short selector,
                                            void* buffer, int* size) {
  if (!size) return kZuUDBadArgument;
  if (*size > 0 && !buffer) {
    *size = 0;
    return kZuUDBadArgument;
  }
  unsigned property = selector & 0xFF;
  const ZuUDRecord& r = Lookup(codePoint);
  switch (property) {
    case ZuUDName: {
      if (r.fName == kZuUDNoMapping || r.fName >= kZuUDStringPoolSize) {
        *size = 0;
        return kZuUDOK;
      }
      const char* name = gStringPool + r.fName;
      int length = int(strnlen(name, kZuUDStringPoolSize - r.fName));
      int room = *size;
      *size = length;
      if (room < length + 1) return kZuUDBufferTooSmall;
      std::memcpy(buffer, name, length);
      static_cast<char*>(buffer)[length] = '\0';
      return kZuUDOK;
    }
    case ZuUDBidiClass:
    case ZuUDBidiClassLegacy:
      return PutValue<uint16_t>(FoldBidi(r.fBidiClass, property == ZuUDBidiClassLegacy, codePoint),
                                buffer, size, true);
    case ZuUDDecompositionTag:
      return PutValue<uint16_t>(r.fDecompositionTag, buffer, size, true);
    case ZuUDCharKind:
      return PutValue<int32_t>(KindOf(r), buffer, size, true);
    case ZuUDScript:
      return PutValue<int16_t>(r.fScript, buffer, size, false);
    case ZuUDDecomposition:
    case ZuUDUppercase:
    case ZuUDLowercase:
    case ZuUDTitlecase:
    case ZuUDMirror:
    case ZuUDArabicForms:
    case ZuUDFullDecomposition: {
      uint32_t one = 0;
      List list = FindList(r, property, one);
      return (selector >> 8) ? PutListUTF16(list, buffer, size)
                             : PutListUTF32(list, buffer, size);
    }
    default:
      return kZuUDBadArgument;
  }
}

// The mirror list of a character from its record, out of line so that the
// quick answers need no stack frame.
__attribute__((noinline)) int PutMirror(unsigned int codePoint, void* buffer, int* size) {
  uint32_t one = 0;
  return PutListUTF32(FindList(Lookup(codePoint), ZuUDMirror, one), buffer, size);
}

// The one-value selectors that are asked per character, from the compact
// table; the mirror list too when it is empty or one character long; the
// rest from the records.
inline int GetQuick(unsigned int codePoint, unsigned short selector, void* buffer, int* size) {
  int room = *size;
  // The mirror list first, the one that answers most often without a value.
  if (selector == ZuUDMirror) {
    uint8_t flags = ZuUDPropsOf(codePoint).fFlags;
    if (flags & kZuUDNoMirror) [[likely]] {
      // The empty list: its terminator alone.
      *size = 0;
      if (room < 4) [[unlikely]] return kZuUDBufferTooSmall;
      std::memset(buffer, 0, 4);
      return kZuUDOK;
    }
    if (flags & kZuUDOneMirror) return PutMirror(codePoint, buffer, size);
  } else if (selector == ZuUDScript) {
    if (room >= 2) {
      int16_t v = ZuUDPropsOf(codePoint).fScript;
      std::memcpy(buffer, &v, 2);
      return kZuUDOK;
    }
  } else if (selector == ZuUDCharKind) {
    if (room >= 4) {
      int32_t v = ZuUDPropsOf(codePoint).fKind;
      *size = 4;
      std::memcpy(buffer, &v, 4);
      return kZuUDOK;
    }
  } else if (selector == ZuUDBidiClass || selector == ZuUDBidiClassLegacy) {
    *size = 2;
    if (room < 2) return kZuUDBufferTooSmall;
    const ZuUDCharProps& p = ZuUDPropsOf(codePoint);
    uint16_t v = selector == ZuUDBidiClass ? p.fBidi : p.fLegacyBidi;
    std::memcpy(buffer, &v, 2);
    return kZuUDOK;
  }
  return GetFromRecord(codePoint, selector, buffer, size);
}

// The quick selectors once the compact table is built (here, on first
// use); everything else, and every bad argument, from the records.
__attribute__((noinline)) int GetQuickOrFromRecord(unsigned int codePoint,
                                                   unsigned short selector, void* buffer,
                                                   int* size) {
  if (size && buffer && ZuUDEnsureCharProps()) return GetQuick(codePoint, selector, buffer, size);
  return GetFromRecord(codePoint, selector, buffer, size);
}

}  // namespace

// The bidi class, asked most, takes the shortest way, then the other
// selectors asked per character.
int ZuUDGetCharacterProperty(unsigned int codePoint, unsigned short selector,
                             void* buffer, int* size) {
  if (size && buffer && gZuUDPropsReady.load(std::memory_order_acquire)) [[likely]] {
    if (selector == ZuUDBidiClass && *size >= 2) [[likely]] {
      *size = 2;
      uint16_t v = ZuUDBidiClassOf(codePoint);
      std::memcpy(buffer, &v, 2);
      return kZuUDOK;
    }
    return GetQuick(codePoint, selector, buffer, size);
  }
  return GetQuickOrFromRecord(codePoint, selector, buffer, size);
}
