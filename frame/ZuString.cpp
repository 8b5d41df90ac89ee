// Strings of code points and their cached conversions.
#include <bit>
#include <cstring>

#include "zuvari/ZuString.h"
#include "zuvari/ZuTranslator.h"

namespace {

// UTF-16 in the machine's byte order.
constexpr int kNativeUTF16 = std::endian::native == std::endian::little
                                 ? kZuCodePageUTF16LE
                                 : kZuCodePageUTF16BE;

// Unmappable characters become "?", CR and LF stay as they are.
constexpr int kOutFlags =
    kTranscodeKeepCRLF | kTranscodeEscapeQuestion | kTranscodeEscape;

// Counts elements before the terminating zero; null counts as length 0, which the callers then
// treat as no text.
template <class T>
int ZeroTerminatedLength(const T* s) {
  int n = 0;
  if (s)
    while (s[n] != 0) ++n;
  return n;
}

// Grows (or allocates) a block to at least `bytes`; false, with the block
// unchanged, when memory runs out or the size cannot be expressed.
template <class T>
bool EnsureBlock(T*& block, int& capacity, std::size_t bytes) {
  // Capacities are kept as int, so a larger block could not be recorded.
  if (bytes > 0x7FFFFFFF) return false;
  if (block && std::size_t(capacity) >= bytes) return true;
  // Passing the whole old capacity keeps the text already in the block, which Append relies on.
  void* grown = block ? ZuRealloc(block, bytes, std::size_t(capacity))
                      : ZuMalloc(bytes);
  if (!grown) return false;
  block = static_cast<T*>(grown);
  capacity = int(bytes);
  return true;
}

}  // namespace

ZuString::ZuString(const ZuString& other) { Assign(other); }
ZuString::ZuString(const unsigned int* text) { Assign(text); }
ZuString::ZuString(const unsigned int* text, int count) { Assign(text, count); }
ZuString::ZuString(const unsigned short* units) { Assign(units); }
ZuString::ZuString(const unsigned short* units, int count) {
  Assign(units, count);
}
ZuString::ZuString(const char* bytes, int codePage) { Assign(bytes, codePage); }
ZuString::ZuString(const char* bytes, int count, int codePage) {
  Assign(bytes, count, codePage);
}

ZuString::~ZuString() {
  if (fUTF32) ZuFree(fUTF32);
  if (f8Bit) ZuFree(f8Bit);
  if (fUTF16) ZuFree(fUTF16);
}

ZuString& ZuString::operator=(const ZuString& other) {
  Assign(other);
  return *this;
}

void ZuString::Assign(const unsigned int* text, int count) {
  // The source may lie in this string's own buffer: copy before freeing.
  unsigned int* fresh = nullptr;
  // The largest count let through is 0x1FFFFFFE; with its terminator that makes 0x7FFFFFFC bytes,
  // which still fits the int capacity.
  if (text && count >= 1 && std::size_t(count) < 0x1FFFFFFF) {
    std::size_t bytes = (std::size_t(count) + 1) * 4;
    fresh = static_cast<unsigned int*>(ZuMalloc(bytes));
    if (fresh) {
      std::memcpy(fresh, text, std::size_t(count) * 4);
      fresh[count] = 0;
    }
  }
  // Also reached when the text is null, the count is below 1 or memory ran out: the string then
  // ends up empty and does not keep its old text.
  DeleteInternalStorage();
  if (fresh) {
    fUTF32 = fresh;
    fLength = count;
    fUTF32Capacity = (count + 1) * 4;
  }
}

void ZuString::Assign(const unsigned int* text) {
  Assign(text, ZeroTerminatedLength(text));
}

// Copies the code points only. The 8-bit and UTF-16 caches of the other string are not taken over,
// since each conversion rebuilds its own.
void ZuString::Assign(const ZuString& other) {
  if (&other == this) return;
  Assign(other.fUTF32, other.fLength);
}

void ZuString::Assign(const char* bytes, int count, int codePage) {
  // Frees only the code point buffer, so bytes taken from this string's own 8-bit or UTF-16 cache
  // can still be read below.
  DeleteInternalStorage();
  ZuToUnicodeTranslator* translator = GetZuToUnicodeTranslator();
  if (!bytes || count < 1 || !translator) return;
  // One code point per byte is enough for most pages; some give more, and
  // the translator then reports the whole length, so grow and go again.
  std::size_t capacity = std::size_t(count);
  // The second round runs only if the first came out too small. Three bytes that give five code
  // points start with capacity 3, get 5 reported, and are translated again from the start into
  // room for 5.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (capacity >= 0x1FFFFFFF ||
        !EnsureBlock(fUTF32, fUTF32Capacity, (capacity + 1) * 4)) {
      DeleteInternalStorage();
      return;
    }
    // Goes in as the room in code points, without the terminator, and comes back as the length of
    // the result.
    int produced = int(capacity);
    translator->Translate(0, codePage, nullptr, const_cast<char*>(bytes),
                          count, fUTF32, produced);
    if (produced < 0) produced = 0;
    if (std::size_t(produced) <= capacity) {
      fLength = produced;
      fUTF32[produced] = 0;
      return;
    }
    capacity = std::size_t(produced);
  }
  // Even the reported length was not enough: leave an empty string, not a cut-off one.
  DeleteInternalStorage();
}

void ZuString::Assign(const char* bytes, int codePage) {
  Assign(bytes, ZeroTerminatedLength(bytes), codePage);
}

void ZuString::Assign(const unsigned short* units, int count) {
  if (!units || count < 1 || count > 0x3FFFFFFF) {
    DeleteInternalStorage();
    return;
  }
  // The limit of 0x3FFFFFFF units keeps the doubled count at 0x7FFFFFFE or less, inside an int.
  Assign(reinterpret_cast<const char*>(units), count * 2, kNativeUTF16);
}

void ZuString::Assign(const unsigned short* units) {
  Assign(units, ZeroTerminatedLength(units));
}

void ZuString::Append(const unsigned int* text, int count) {
  if (!text || count <= 0) return;
  // Old text, new text and terminator, four bytes each: 3 code points plus 2 need (3 + 2 + 1) * 4
  // = 24 bytes.
  std::size_t needed = (std::size_t(fLength) + std::size_t(count) + 1) * 4;
  // The source may lie in this string's own buffer, which growing moves.
  std::ptrdiff_t inside = -1;
  if (fUTF32 && text >= fUTF32 && text <= fUTF32 + fLength)
    inside = text - fUTF32;
  // On failure the block, length and text stay as they were. Nothing is returned, so a caller that
  // must know compares the length before and after, as ZuPath does.
  if (!EnsureBlock(fUTF32, fUTF32Capacity, needed)) return;
  if (inside >= 0) text = fUTF32 + inside;
  // Appending a string to itself works: "ab" grows to 20 bytes, the two code points at offset 0
  // are copied to offset 2, and the terminator is written last, giving "abab".
  std::memmove(fUTF32 + fLength, text, std::size_t(count) * 4);
  fLength += count;
  fUTF32[fLength] = 0;
}

void ZuString::Append(const ZuString& other) {
  Append(other.fUTF32, other.fLength);
}

void ZuString::Append(const unsigned int* text) {
  Append(text, ZeroTerminatedLength(text));
}

// Drops the text but not the converted caches, so a pointer handed out by an earlier conversion
// stays readable until that cache is converted into again or the string is destroyed.
void ZuString::DeleteInternalStorage() {
  if (fUTF32) ZuFree(fUTF32);
  fUTF32 = nullptr;
  fLength = 0;
  fUTF32Capacity = 0;
}

const unsigned int* ZuString::GetConstUTF32Ptr(int* length) const {
  if (length) *length = fLength;
  return fUTF32;
}

// Takes the room in count and returns the number copied. Text that does not fit is cut off, and no
// terminator is written.
void ZuString::GetStringAsUTF32(unsigned int* out, int& count) const {
  if (count > fLength) count = fLength;
  if (count < 0 || !out) count = 0;
  if (count > 0) std::memcpy(out, fUTF32, std::size_t(count) * 4);
}

void ZuString::GetString8BitEncoded(char* out, int& bytes, int codePage) {
  ZuFromUnicodeTranslator* translator = GetZuFromUnicodeTranslator();
  if (!translator) {
    bytes = 0;
    return;
  }
  int result = translator->Translate(kOutFlags, codePage, nullptr, fUTF32,
                                     fLength, out, bytes);
  // For any result but success the count is zero, so callers must not use what the buffer may hold
  // by then.
  if (result != kTranscodeOK) bytes = 0;
}

void ZuString::GetStringAsUTF8(char* out, int& bytes) {
  GetString8BitEncoded(out, bytes, kZuCodePageUTF8);
}

void ZuString::GetStringAsUTF16(unsigned short* out, int& units) {
  // The translator counts bytes: room for 10 units becomes 20 bytes. A count that is not positive,
  // or too large to double, becomes no room at all.
  int bytes = units > 0 && units <= 0x3FFFFFFF ? units * 2 : 0;
  GetString8BitEncoded(reinterpret_cast<char*>(out), bytes, kNativeUTF16);
  units = bytes / 2;
}

bool ZuString::Ensure8BitCache(std::size_t bytes) {
  return EnsureBlock(f8Bit, f8BitCapacity, bytes);
}

bool ZuString::EnsureUTF16Cache(std::size_t bytes) {
  return EnsureBlock(fUTF16, fUTF16Capacity, bytes);
}

// Returns a pointer into the string's own cache, which the next 8-bit conversion overwrites,
// whatever its code page. It is null only when the cache cannot be made large enough; a failed
// conversion gives an empty text instead.
char* ZuString::GetConst8BitEncodedPtr(int codePage, int* bytes) {
  if (bytes) *bytes = 0;
  // Allows eight bytes per code point: 5 code points get 40 bytes, plus one for the terminator.
  std::size_t room = std::size_t(fLength) * 8;
  if (room >= 0x7FFFFFFF || !Ensure8BitCache(room + 1)) return nullptr;
  int produced = int(room);
  GetString8BitEncoded(f8Bit, produced, codePage);
  if (produced < 0 || std::size_t(produced) > room) produced = 0;
  f8Bit[produced] = 0;
  if (bytes) *bytes = produced;
  return f8Bit;
}

char* ZuString::GetConstUTF8Ptr(int* bytes) {
  return GetConst8BitEncodedPtr(kZuCodePageUTF8, bytes);
}

unsigned short* ZuString::GetConstUTF16Ptr(int* units) {
  if (units) *units = 0;
  // Four bytes per code point hold a surrogate pair, the longest UTF-16 form; the two extra bytes
  // below are for the terminator.
  std::size_t room = std::size_t(fLength) * 4;
  if (room >= 0x7FFFFFFF || !EnsureUTF16Cache(room + 2)) return nullptr;
  int produced = int(room);
  GetString8BitEncoded(reinterpret_cast<char*>(fUTF16), produced,
                       kNativeUTF16);
  if (produced < 0 || std::size_t(produced) > room) produced = 0;
  int n = produced / 2;
  fUTF16[n] = 0;
  if (units) *units = n;
  return fUTF16;
}

bool ZuString::EndsWith(const unsigned int* text, int count) const {
  if (!text || count < 1 || !fUTF32 || fLength < count) return false;
  // Only equality is asked for, so comparing raw bytes is enough whatever the machine's byte
  // order.
  return std::memcmp(fUTF32 + fLength - count, text, std::size_t(count) * 4) ==
         0;
}

bool ZuString::EndsWith(const unsigned int* text) const {
  return EndsWith(text, ZeroTerminatedLength(text));
}

bool ZuString::EndsWith(const ZuString& other) const {
  return EndsWith(other.fUTF32, other.fLength);
}

// Orders by the first differing code point, with a missing buffer counting as empty text. When one
// string is a prefix of the other, the longer one is greater: "ab" against "abc" gives 0 - 99 =
// -99.
int ZuString::BinaryCompare(const ZuString& other) const {
  auto diff = [](unsigned int a, unsigned int b) { return int(a - b); };
  if (!other.fUTF32) return fUTF32 ? int(fUTF32[0]) : 0;
  if (!fUTF32) return diff(0, other.fUTF32[0]);
  int n = fLength < other.fLength ? fLength : other.fLength;
  for (int i = 0; i < n; ++i)
    if (fUTF32[i] != other.fUTF32[i]) return diff(fUTF32[i], other.fUTF32[i]);
  if (other.fLength > fLength) return diff(0, other.fUTF32[n]);
  if (fLength > other.fLength) return int(fUTF32[n]);
  return 0;
}

// Folds only A to Z, so other characters compare by their plain char value. Null counts as an
// empty string.
int Zu_stricmp(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  auto fold = [](char c) {
    return c >= 'A' && c <= 'Z' ? int(c - 'A' + 'a') : int(c);
  };
  while (*a || *b) {
    // The shorter string stands at its terminator when the other goes on, so "ab" against "ABC"
    // ends with 0 - 99 = -99.
    int fa = fold(*a), fb = fold(*b);
    if (fa != fb) return fa - fb;
    if (*a) ++a;
    if (*b) ++b;
  }
  return 0;
}
