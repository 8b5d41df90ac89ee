// The host path of the translators: code pages without a built-in
// translator, and the fonts only the host's own engine transcodes, go
// through the host's transcoders; the same host calls turn a glyph of a
// legacy font into its character.
#include <cstring>

#include "encodings/ZuTranslatorImpl.h"
#include "encodings/ZuUTF.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuMem.h"
#include "zuvari/Zuvari.h"

namespace {

// Host answers that mean success; 10: stopped with the output full.
constexpr int kHostOK = 0, kHostOutputFull = 10;
bool HostSucceeded(int answer) {
  return answer == kHostOK || answer == kHostOutputFull;
}

// Source encodings of ZuTranscode: the host's own bytes, Unicode.
constexpr int kFontBytesKind = 0, kGlyphBytesKind = 3;
// Flags of ZuTranscode: from Unicode, to Unicode.
constexpr int kFromUnicodeFlags = 1, kToUnicodeFlags = 33;

// Bytes the host may write for one UTF-16 unit of the source, and a margin
// for the shift sequences of stateful encodings.
constexpr int kBytesPerUnit = 4, kScratchMargin = 16;

// A ZuMalloc block freed when it goes out of scope.
template <class T>
class Scratch {
 public:
  explicit Scratch(long long count)
      : fData(count > 0 && count <= (1 << 28)
                  ? static_cast<T*>(ZuMalloc(size_t(count) * sizeof(T)))
                  : nullptr) {}
  ~Scratch() {
    if (fData) ZuFree(fData);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  T* Get() const { return fData; }

 private:
  T* fData;
};

bool IsLead(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsTrail(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

// ---------------------------------------------------------------------------
// The held transcoder.

void ZuUnicodeTranslatorImpl::ReleaseHostTranscoder() {
  if (fTranscoderAccess) {
    if (fTranscoder) fTranscoderAccess->ZuDisposeTranscoder(fTranscoder);
    if (fEncoding) fTranscoderAccess->ZuDisposeEncoding(fEncoding);
  }
  fTranscoder = nullptr;
  fEncoding = nullptr;
  fTranscoderAccess = nullptr;
}

ZuTranscoder* ZuUnicodeTranslatorImpl::MakeHostTranscoder(int codePage,
                                                          ZuFontDict* font,
                                                          bool toUnicode) {
  IZuFontAccess* access = ZuvariFontAccess();
  if (!access) return nullptr;
  char name[256] = {};
  // A font the host cannot name is not transcoded; the held transcoder
  // stays as it is, and is not used.
  if (font && !access->ZuGetFontName(font, name, int(sizeof name)))
    return nullptr;
  name[sizeof name - 1] = 0;
  ReleaseHostTranscoder();
  fTranscoderCodePage = codePage;
  std::memcpy(fTranscoderFontName, name, sizeof name);
  fTranscoderAccess = access;
  if (!font) font = FindFontByCodePage(codePage);
  if (!font) return nullptr;
  if (!toUnicode) {
    fEncoding = access->ZuNewCodePageEncoding(codePage);
    if (fEncoding) fTranscoder = access->ZuNewTranscoder(font, fEncoding);
    return fTranscoder;
  }
  if (ZuEncoding* unicode = access->ZuGetUnicodeEncoding())
    fTranscoder = access->ZuNewTranscoder(font, unicode);
  IZuFontInfo* info = ZuvariFontInfo();
  if (fTranscoder && info && info->CheckCodePageSupport(font, codePage))
    fEncoding = access->ZuNewCodePageEncoding(codePage);
  return fTranscoder;
}

void ZuReleaseHostTranscoders() {
  if (auto* to = static_cast<ZuToUnicodeTranslatorImpl*>(
          GetZuToUnicodeTranslator()))
    to->ReleaseHostTranscoder();
  if (auto* from = static_cast<ZuFromUnicodeTranslatorImpl*>(
          GetZuFromUnicodeTranslator()))
    from->ReleaseHostTranscoder();
}

// ---------------------------------------------------------------------------
// Unicode to bytes through the host: one host call into a scratch buffer
// large enough for the whole text, so that the produced length is known
// whatever the caller's capacity; what fits is copied out.

namespace {

// The text as UTF-16 for the host and its length in bytes; null with the
// reason in *result when it cannot be written as UTF-16 or memory ran out.
template <class U>
struct Utf16Source;

template <>
struct Utf16Source<unsigned short> {
  static const void* Get(unsigned short* text, int count, Scratch<char>&,
                         int* bytes, int* result) {
    *bytes = count * 2;
    *result = kTranscodeOK;
    return text;
  }
};

template <>
struct Utf16Source<unsigned int> {
  static const void* Get(unsigned int* text, int count, Scratch<char>& buffer,
                         int* bytes, int* result) {
    *bytes = 0;
    if (count > 0 && !buffer.Get()) {
      *result = kTranscodeHostFailed;
      return nullptr;
    }
    ZuTranscodingParams params;
    params.fFlags = kTranscodeLittleEndian;
    params.fUnicode.Init(text, count);
    params.fBytes.Init(buffer.Get(), count * 4);
    *result = ZuUTF16FromTranslator(params);
    if (*result != kTranscodeOK) return nullptr;
    *bytes = params.fBytes.GetOutputLen();
    return buffer.Get();
  }
};

}  // namespace

template <class U>
int ZuFromUnicodeTranslatorImpl::HostTranslate(int, int codePage,
                                               ZuFontDict* font, U* text,
                                               int count, char* out,
                                               int& outCount) {
  const int capacity = out ? outCount : 0;
  outCount = 0;
  IZuFontAccess* access = ZuvariFontAccess();
  if (!access) return kTranscodeHostFailed;
  ZuTranscoder* transcoder = MakeHostTranscoder(codePage, font, false);
  if (!transcoder) return kTranscodeHostFailed;
  if (count > (1 << 24)) return kTranscodeHostFailed;
  // 32-bit text reaches the host as UTF-16.
  Scratch<char> utf16(sizeof(U) == 4 ? (long long)count * 4 : 0);
  int sourceBytes = 0, result = kTranscodeOK;
  const void* source =
      Utf16Source<U>::Get(text, count, utf16, &sourceBytes, &result);
  if (result != kTranscodeOK) return result;
  const int room = sourceBytes / 2 * kBytesPerUnit + kScratchMargin;
  Scratch<char> produced(room);
  if (!produced.Get()) return kTranscodeHostFailed;
  int given = sourceBytes, size = room, written = 0;
  int answer = access->ZuTranscode(transcoder, source, &given,
                                   access->ZuGetEncoding(kZuUnicodeEncodingKind),
                                   produced.Get(), &size, &written,
                                   kFromUnicodeFlags);
  // A host that fills even this buffer, or reports counts it cannot have
  // written, cannot be measured.
  if (answer != kHostOK || written < 0 || written > room)
    return kTranscodeHostFailed;
  if (out && capacity > 0)
    std::memcpy(out, produced.Get(),
                size_t(written < capacity ? written : capacity));
  outCount = written;
  return written > capacity && capacity > 0 ? kTranscodeOutputTooSmall
                                            : kTranscodeOK;
}

template int ZuFromUnicodeTranslatorImpl::HostTranslate(int, int, ZuFontDict*,
                                                        unsigned short*, int,
                                                        char*, int&);
template int ZuFromUnicodeTranslatorImpl::HostTranslate(int, int, ZuFontDict*,
                                                        unsigned int*, int,
                                                        char*, int&);

// ---------------------------------------------------------------------------
// Bytes to Unicode through the host, a chunk at a time.

int ZuToUnicodeTranslatorImpl::HostTranscodeUnits(ZuTranscoder* transcoder,
                                                  char* bytes, int count,
                                                  uint16_t* out, int capacity,
                                                  int* consumed,
                                                  int* written) {
  IZuFontAccess* access = fTranscoderAccess;
  *consumed = *written = 0;
  if (!access) return kTranscodeHostFailed;
  ZuEncoding* source =
      fEncoding ? fEncoding : access->ZuGetEncoding(kFontBytesKind);
  int given = count, size = capacity * 2, producedBytes = 0;
  int answer = access->ZuTranscode(transcoder, bytes, &given, source, out,
                                   &size, &producedBytes, kToUnicodeFlags);
  if (!HostSucceeded(answer)) return kTranscodeHostFailed;
  if (given < 0 || given > count || producedBytes < 0 ||
      producedBytes > capacity * 2 || producedBytes % 2 != 0)
    return kTranscodeHostFailed;
  *consumed = given;
  *written = producedBytes / 2;
  return kTranscodeOK;
}

namespace {
// After a host call: the answer when nothing moved.
int NoProgress(int count, int capacity) {
  if (count == 0) return kTranscodeOK;
  // Room for a whole character and nothing taken: the input ends inside
  // one. Too little room: say so, as the built-in path does.
  return capacity >= 2 ? kTranscodeInvalidInput : kTranscodeOutputTooSmall;
}
}  // namespace

int ZuToUnicodeTranslatorImpl::HostChunkUnits(int codePage, ZuFontDict* font,
                                              char*& bytes, int& count,
                                              uint16_t* units, int capacity,
                                              bool wholePairs, int* written) {
  *written = 0;
  ZuTranscoder* transcoder = MakeHostTranscoder(codePage, font, true);
  if (!transcoder) return kTranscodeHostFailed;
  if (count == 0) return kTranscodeOK;
  if (capacity == 0) return kTranscodeOutputTooSmall;
  int consumed = 0, room = capacity;
  int result = HostTranscodeUnits(transcoder, bytes, count, units, room,
                                  &consumed, written);
  // A pair cut in two by the end of the room: once more without the unit
  // it needs.
  if (result == kTranscodeOK && wholePairs && *written > 0 &&
      IsLead(units[*written - 1]) && room > 1) {
    room -= 1;
    result = HostTranscodeUnits(transcoder, bytes, count, units, room,
                                &consumed, written);
    if (result == kTranscodeOK && *written > 0 && IsLead(units[*written - 1]))
      result = kTranscodeHostFailed;
  }
  if (result != kTranscodeOK) {
    *written = 0;
    return result;
  }
  if (consumed == 0) return NoProgress(count, room);
  bytes += consumed;
  count -= consumed;
  return kTranscodeOK;
}

int ZuToUnicodeTranslatorImpl::HostChunkTranslate(int codePage,
                                                  ZuFontDict* font,
                                                  char*& bytes, int& count,
                                                  unsigned short* out,
                                                  int& outCount) {
  const int capacity = out ? outCount : 0;
  outCount = 0;
  int written = 0;
  // Chunks end at a character boundary here too: a pair is not cut.
  int result = HostChunkUnits(codePage, font, bytes, count,
                              reinterpret_cast<uint16_t*>(out), capacity,
                              true, &written);
  if (result == kTranscodeOK) outCount = written;
  return result;
}

int ZuToUnicodeTranslatorImpl::HostChunkTranslate(int codePage,
                                                  ZuFontDict* font,
                                                  char*& bytes, int& count,
                                                  unsigned int* out,
                                                  int& outCount) {
  const int capacity = out ? outCount : 0;
  outCount = 0;
  // The host writes UTF-16: a scratch of the output's capacity in units,
  // whose pairs become one code point each.
  Scratch<uint16_t> units(capacity);
  if (capacity > 0 && !units.Get()) return kTranscodeHostFailed;
  int written = 0;
  int result = HostChunkUnits(codePage, font, bytes, count, units.Get(),
                              capacity, true, &written);
  if (result != kTranscodeOK) return result;
  int n = 0;
  for (int i = 0; i < written; ++i) {
    unsigned u = units.Get()[i];
    if (IsLead(u) && i + 1 < written && IsTrail(units.Get()[i + 1])) {
      out[n++] = 0x10000 + ((u - 0xD800) << 10) + (units.Get()[i + 1] - 0xDC00);
      ++i;
    } else {
      out[n++] = u;
    }
  }
  outCount = n;
  return kTranscodeOK;
}

// ---------------------------------------------------------------------------
// The character of a glyph of a legacy font.

template <class U>
int ZuToUnicodeTranslatorImpl::GlyphIDToTextCharT(int glyph, U* out,
                                                  ZuFontDict* font,
                                                  int option) {
  IZuFontAccess* access = ZuvariFontAccess();
  IZuFontInfo* info = ZuvariFontInfo();
  if (!out || !font || !access || !info) return 0;
  int codePage = info->GetCodePage(font);
  // Only a page the library can read turns the host's bytes into text.
  ZuTranscodingParams params;
  if (!GetTranscodingParams(params, codePage, true)) return 0;
  out[0] = 0;
  ZuTranscoder* transcoder =
      access->ZuNewTranscoder(font, access->ZuGetEncoding(kGlyphBytesKind));
  if (!transcoder) return 0;
  char bytes[2] = {0, 0};
  int length = 2;
  int answer = access->ZuGlyphToChars(transcoder, glyph, bytes, &length,
                                      option);
  access->ZuDisposeTranscoder(transcoder);
  if (!HostSucceeded(answer) || bytes[0] == 0 || length < 1 || length > 2)
    return 0;
  return CharToTextChar(bytes, length, out, 1, codePage);
}

int ZuToUnicodeTranslatorImpl::GlyphIDToTextChar(int glyph,
                                                 unsigned short* out,
                                                 ZuFontDict* font,
                                                 int option) {
  return GlyphIDToTextCharT(glyph, out, font, option);
}

int ZuToUnicodeTranslatorImpl::GlyphIDToTextChar(int glyph, unsigned int* out,
                                                 ZuFontDict* font,
                                                 int option) {
  return GlyphIDToTextCharT(glyph, out, font, option);
}
