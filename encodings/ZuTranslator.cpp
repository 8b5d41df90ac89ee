// The translator dispatcher, the two translator objects and their
// singletons.
#include <cstring>
#include <new>

#include "encodings/ZuLegacyArabic.h"
#include "encodings/ZuTranslatorImpl.h"
#include "encodings/ZuTranslatorTable.h"
#include "encodings/ZuUTF.h"
#include "fonts/ZuFontEnumerator.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuPlatformUtils.h"
#include "zuvari/Zuvari.h"

// Translation runs from a code page, or a script mapped to one, to a translator function that
// works on a ZuTranscodingParams block. Each call sanitises its counts, lets PrepareBuiltIn or
// GetTranscodingParams choose the function and its tables, gives the block its input and output
// buffers, runs the function and reads the counts back from the block. A font of a symbol family,
// or a page without a built-in translator, fails that preparation, and the caller then takes a
// host route or answers an error. The 16-bit and 32-bit overloads share templates. One object per
// direction is held in a file-level pointer, which is null before its Initialize function and
// after its Terminate function.
ZuToUnicodeTranslator::~ZuToUnicodeTranslator() = default;
ZuFromUnicodeTranslator::~ZuFromUnicodeTranslator() = default;

namespace {

// Pages that only the host transcodes.
constexpr int kHostPages[] = {932, 936, 949, 950, 10001, 10002, 10003, 10025};

// The legacy Arabic font encodings.
bool IsLegacyArabicPage(int cp) {
  // FindFontByCodePage uses this to answer null for these pages without asking the host. They must
  // stay in step with the cases of the same numbers in GetTranscodingParams.
  return cp == 10100 || cp == 10101 || cp == 10103;
}

// Families whose fonts only the host's own engine transcodes.
constexpr const char* kHostFamilies[] = {
    "Symbol",       "Webdings",      "Wingdings",
    "ZapfDingbats", "Zapf Dingbats", "ITC Zapf Dingbats",
};

// The code page of a script, through the locale map.
int ScriptCodePage(int script) {
  return ZuPlatformUtils::ScriptToCodePage(static_cast<short>(script));
}

// The script the system's text is in (its pseudo script).
int SystemScript() { return ZuPlatformUtils::GetSystemScript(1); }

// The family name of a host font, empty when it has none or when no font
// context gives access to the host's fonts.
void FamilyNameOf(ZuFontDict* font, char (&name)[64]) {
  name[0] = 0;
  IZuFontAccess* access = ZuvariFontAccess();
  if (!font || !access) return;
  // A failed call may have left something in the buffer, so the name is emptied again.
  if (!access->ZuGetFamilyName(font, name, int(sizeof name))) name[0] = 0;
  // Ends the string whatever the host wrote, since the name goes to strcmp next. At most 63
  // characters of it count.
  name[sizeof name - 1] = 0;
}

// Sanitises the counts a host hands in: a missing buffer has no elements.
template <class T>
int SafeCount(const T* data, int count) {
  // A negative count also becomes 0, so the translators start from a range that is empty or backed
  // by a buffer. For example, a null pointer with count 12 gives 0.
  return data && count > 0 ? count : 0;
}

// Null until the Initialize function succeeds. The getters hand out this bare pointer, so whatever
// they returned is dangling once the Terminate function has run.
ZuToUnicodeTranslator* gToUnicodeTranslator = nullptr;
ZuFromUnicodeTranslator* gFromUnicodeTranslator = nullptr;

}  // namespace

// Whether the family name is one of those the host transcodes itself.
bool ZuIsHostTranscodedFamily(const char* family) {
  if (!family) return false;
  for (const char* name : kHostFamilies)
    if (std::strcmp(family, name) == 0) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Dispatcher.

bool ZuUnicodeTranslatorImpl::GetTranscodingParams(ZuTranscodingParams& params,
                                                   int codePage,
                                                   bool toUnicode) {
  // Clears what an earlier use of the block left, so that a translator without tables does not
  // carry those of another page.
  params.fTranslator = nullptr;
  params.fHighTable = nullptr;
  params.fLowTable = nullptr;
  params.fMultiTable = nullptr;
  switch (codePage) {
    case kZuCodePageUTF16LE:
      // Both byte orders share one pair of functions, and this flag alone tells them apart. The
      // page decides it: whatever byte order the caller put in the flags is overridden here and in
      // the next case.
      params.fFlags |= kTranscodeLittleEndian;
      params.fTranslator =
          toUnicode ? ZuUTF16ToTranslator : ZuUTF16FromTranslator;
      return true;
    case kZuCodePageUTF16BE:
      params.fFlags &= ~kTranscodeLittleEndian;
      params.fTranslator =
          toUnicode ? ZuUTF16ToTranslator : ZuUTF16FromTranslator;
      return true;
    case kZuCodePageUTF8:
      params.fTranslator = toUnicode ? ZuUTF8ToTranslator : ZuUTF8FromTranslator;
      return true;
    // Both directions answer true for this page and for 10101, although Sahvar is only decoded.
    // The refusal to encode comes from the function itself when it runs, as
    // kTranscodeNoTranslator, and not from this lookup.
    case 10100:
      params.fTranslator =
          toUnicode ? ZuMacSahvarToTranslator : ZuMacSahvarFromTranslator;
      return true;
    case 10101:
      params.fTranslator =
          toUnicode ? ZuWinSahvarToTranslator : ZuWinSahvarFromTranslator;
      return true;
    case 10103:
      params.fTranslator =
          toUnicode ? ZuFendriToTranslator : ZuFendriFromTranslator;
      return true;
    default:
      break;
  }
  if (!ZuSetCodePageTables(params, codePage, toUnicode)) {
    // The lookup may have filled part of the block before it failed. Clearing the function keeps a
    // null fTranslator as the mark of a page without a built-in translator.
    params.fTranslator = nullptr;
    return false;
  }
  // Success of the table lookup is not enough: the callers call through fTranslator without
  // testing it, so true must mean that it is set.
  return params.fTranslator != nullptr;
}

bool ZuUnicodeTranslatorImpl::PrepareBuiltIn(ZuTranscodingParams& params,
                                             int flags, int codePage,
                                             ZuFontDict* font, bool toUnicode) {
  // Set before the lookup, which adjusts the byte-order bit. Assigning them afterwards would undo
  // that choice.
  params.fFlags = flags;
  // The font is asked first: a symbol family is refused even when the code page has a built-in
  // translator, since its bytes do not follow the page.
  return !UseBriskoForTranscoding(font) &&
         GetTranscodingParams(params, codePage, toUnicode);
}

bool ZuUnicodeTranslatorImpl::IsCodepageSupported(int codePage) {
  for (int cp : kHostPages)
    if (cp == codePage) return true;
  ZuTranscodingParams params;
  // Asks for the direction to Unicode only. The block is a throwaway, and just the answer is used.
  return GetTranscodingParams(params, codePage, true);
}

bool ZuUnicodeTranslatorImpl::UseBriskoForTranscoding(ZuFontDict* font) {
  // With no font the answer is false, which is how the code-page overloads, passing a null font,
  // skip the family test.
  if (!font || !ZuvariFontContext()) return false;
  char family[64];
  FamilyNameOf(font, family);
  return ZuIsHostTranscodedFamily(family);
}

ZuFontDict* ZuUnicodeTranslatorImpl::FindFontByCodePage(int codePage) {
  // Answered before the enumeration, so these pages get null even if some host font would claim
  // them.
  if (IsLegacyArabicPage(codePage)) return nullptr;
  IZuFontAccess* access = ZuvariFontAccess();
  IZuFontInfo* info = ZuvariFontInfo();
  if (!access || !info) return nullptr;
  ZuFontEnumerator fonts(access);
  // The first match in the enumerator's order wins, so the result depends on that order when
  // several fonts support the page.
  while (ZuFontDict* font = fonts.GetNextFont())
    if (info->CheckCodePageSupport(font, codePage)) return font;
  return nullptr;
}

ZuFontDict* ZuUnicodeTranslatorImpl::FindFontByScript(int script) {
  IZuFontAccess* access = ZuvariFontAccess();
  if (!access) return nullptr;
  // Unlike the search by code page this needs only the font access. The script is compared as
  // given: -1 is not replaced by the system's script here.
  ZuFontEnumerator fonts(access);
  while (ZuFontDict* font = fonts.GetNextFont())
    if (access->ZuGetFontScript(font) == script) return font;
  return nullptr;
}

bool ZuUnicodeTranslatorImpl::CanTranslateCharToTextChar(ZuFontDict* font,
                                                         int script,
                                                         int* codePage) {
  // Set first, so that the early refusals below leave -1. Once the script has been mapped, the
  // page stays in *codePage even when the answer is false.
  if (codePage) *codePage = -1;
  if (UseBriskoForTranscoding(font)) return false;
  // Replaced before the switch, so a system script that is one of the refused values is refused as
  // well.
  if (script == -1) script = SystemScript();
  switch (script) {
    case 0: case 1: case 2: case 3: case 25:
      return false;
    default:
      break;
  }
  int cp = ScriptCodePage(script);
  if (codePage) *codePage = cp;
  return IsCodepageSupported(cp);
}

bool ZuUnicodeTranslatorImpl::CanTranslateTextCharToChar(ZuFontDict* font,
                                                         int script,
                                                         int* codePage) {
  // One test serves both directions, so here too the page is checked for translation to Unicode.
  return CanTranslateCharToTextChar(font, script, codePage);
}

// ---------------------------------------------------------------------------
// Bytes to Unicode.

ZuToUnicodeTranslatorImpl::~ZuToUnicodeTranslatorImpl() {
  // The host handles belong to the font access that made them, so this object must be destroyed
  // while that access still exists.
  ReleaseHostTranscoder();
}

template <class U>
int ZuToUnicodeTranslatorImpl::TranslateT(int flags, int codePage,
                                          ZuFontDict* font, char* bytes,
                                          int count, U* out, int& outCount) {
  // A null buffer has no room, whatever size came with it. GetTranslationLength depends on this
  // call accepting a null buffer with size 0.
  if (!out || outCount < 0) outCount = 0;
  count = SafeCount(bytes, count);
  ZuTranscodingParams params;
  if (!PrepareBuiltIn(params, flags, codePage, font, true)) {
    outCount = 0;  // nothing produced
    // This direction has no host route for a whole translation; the host is reached through
    // ChunkTranslate. The zeroed count keeps the caller from reading its buffer size as a length.
    return kTranscodeNoTranslator;
  }
  params.fBytes.Init(bytes, count);
  params.fUnicode.Init(out, outCount);
  int result = params.fTranslator(params);
  outCount = params.fUnicode.GetOutputLen();
  return result;
}

template <class U>
int ZuToUnicodeTranslatorImpl::ChunkTranslateT(int flags, int codePage,
                                               ZuFontDict* font, char*& bytes,
                                               int& count, U* out,
                                               int& outCount) {
  // All four counts and pointers are both input and output: bytes and count move past what was
  // read, and outCount goes in as room and comes out as units written. A caller repeats the call
  // until count is 0.
  if (!out || outCount < 0) outCount = 0;
  count = SafeCount(bytes, count);
  ZuTranscodingParams params;
  if (!PrepareBuiltIn(params, flags | kTranscodeChunk, codePage, font, true))
    return HostChunkTranslate(codePage, font, bytes, count, out, outCount);
  params.fBytes.Init(bytes, count);
  params.fUnicode.Init(out, outCount);
  int result = params.fTranslator(params);
  int consumed = params.fBytes.GetCurrentIndex();
  // Keeps bytes from moving past the end of the input and count from going negative.
  if (consumed > count) consumed = count;
  bytes += consumed;
  // A full buffer is the normal end of a chunk and is reported as kTranscodeOK. With 10 bytes of
  // input and room used up after 6, bytes moves by 6, count becomes 4 and the next call goes on
  // from there.
  if (result == kTranscodeOK || result == kTranscodeOutputTooSmall) {
    count -= consumed;
    outCount = params.fUnicode.GetWrittenLen();
    // No room for even one character: say so rather than make no progress.
    if (consumed == 0 && count > 0) return kTranscodeOutputTooSmall;
    return kTranscodeOK;
  }
  // On a real failure the rest of the input is given up, so a loop on count ends. bytes still
  // shows how far the translator had read.
  count = 0;
  outCount = 0;
  return result;
}

template <class U>
int ZuToUnicodeTranslatorImpl::CharToTextCharT(const char* bytes, int count,
                                               U* out, int outSize,
                                               int codePage) {
  int produced = outSize;
  int result = TranslateT(0, codePage, nullptr, const_cast<char*>(bytes),
                          count, out, produced);
  // Any result but kTranscodeOK gives 0, a full buffer included, so a caller cannot tell a failure
  // from empty input and never receives the length of a partial text.
  return result == kTranscodeOK ? produced : 0;
}

int ZuToUnicodeTranslatorImpl::Translate(int flags, int codePage,
                                         ZuFontDict* font, char* bytes,
                                         int count, unsigned short* out,
                                         int& outCount) {
  // Virtual functions cannot be templates, so the overloads for both character widths forward to
  // one template, which takes U from the buffer's type.
  return TranslateT(flags, codePage, font, bytes, count, out, outCount);
}

int ZuToUnicodeTranslatorImpl::Translate(int flags, int codePage,
                                         ZuFontDict* font, char* bytes,
                                         int count, unsigned int* out,
                                         int& outCount) {
  return TranslateT(flags, codePage, font, bytes, count, out, outCount);
}

int ZuToUnicodeTranslatorImpl::ChunkTranslate(int flags, int codePage,
                                              ZuFontDict* font, char*& bytes,
                                              int& count, unsigned short* out,
                                              int& outCount) {
  return ChunkTranslateT(flags, codePage, font, bytes, count, out, outCount);
}

int ZuToUnicodeTranslatorImpl::ChunkTranslate(int flags, int codePage,
                                              ZuFontDict* font, char*& bytes,
                                              int& count, unsigned int* out,
                                              int& outCount) {
  return ChunkTranslateT(flags, codePage, font, bytes, count, out, outCount);
}

int ZuToUnicodeTranslatorImpl::GetTranslationLength(int flags, int codePage,
                                                    ZuFontDict* font,
                                                    char* bytes, int count) {
  if (!IsCodepageSupported(codePage)) return -1;
  int produced = 0;
  // The result code is ignored: the length is what Translate leaves in produced. The cast picks
  // the 32-bit overload, so the length is counted in 32-bit units.
  Translate(flags, codePage, font, bytes, count,
            static_cast<unsigned int*>(nullptr), produced);
  return produced;
}

int ZuToUnicodeTranslatorImpl::CharToTextChar(const char* bytes, int count,
                                              unsigned short* out, int outSize,
                                              int codePage) {
  return CharToTextCharT(bytes, count, out, outSize, codePage);
}

int ZuToUnicodeTranslatorImpl::CharToTextChar(const char* bytes, int count,
                                              unsigned int* out, int outSize,
                                              int codePage) {
  return CharToTextCharT(bytes, count, out, outSize, codePage);
}

template <class U>
int ZuToUnicodeTranslatorImpl::CharToTextCharScriptT(const char* bytes,
                                                     int count, U* out,
                                                     int outSize,
                                                     ZuFontDict* font,
                                                     int script) {
  // Empty input is answered before the font is looked at, which spares the calls to the host.
  if (SafeCount(bytes, count) == 0) return 0;
  int codePage = -1;
  if (!CanTranslateCharToTextChar(font, script, &codePage)) return 0;
  // The font has done its part by now: it was checked for a symbol family, and only the page goes
  // on.
  return CharToTextCharT(bytes, count, out, outSize, codePage);
}

int ZuToUnicodeTranslatorImpl::CharToTextChar(const char* bytes, int count,
                                              unsigned short* out, int outSize,
                                              ZuFontDict* font, int script) {
  return CharToTextCharScriptT(bytes, count, out, outSize, font, script);
}

int ZuToUnicodeTranslatorImpl::CharToTextChar(const char* bytes, int count,
                                              unsigned int* out, int outSize,
                                              ZuFontDict* font, int script) {
  return CharToTextCharScriptT(bytes, count, out, outSize, font, script);
}

// ---------------------------------------------------------------------------
// Unicode to bytes.

ZuFromUnicodeTranslatorImpl::~ZuFromUnicodeTranslatorImpl() {
  ReleaseHostTranscoder();
}

template <class U>
int ZuFromUnicodeTranslatorImpl::TranslateT(int flags, int codePage,
                                            ZuFontDict* font, U* text,
                                            int count, char* out,
                                            int& outCount) {
  if (!out || outCount < 0) outCount = 0;
  count = SafeCount(text, count);
  ZuTranscodingParams params;
  if (!PrepareBuiltIn(params, flags, codePage, font, false))
    return HostTranslate(flags, codePage, font, text, count, out, outCount);
  params.fUnicode.Init(text, count);
  params.fBytes.Init(out, outCount);
  int result = params.fTranslator(params);
  outCount = params.fBytes.GetOutputLen();
  return result;
}

template <class U>
int ZuFromUnicodeTranslatorImpl::ChunkTranslateT(int flags, int codePage,
                                                 ZuFontDict* font, U*& text,
                                                 int& count, char* out,
                                                 int& outCount) {
  if (!out || outCount < 0) outCount = 0;
  count = SafeCount(text, count);
  ZuTranscodingParams params;
  if (!PrepareBuiltIn(params, flags | kTranscodeChunk, codePage, font, false))
    return kTranscodeHostFailed;
  params.fUnicode.Init(text, count);
  params.fBytes.Init(out, outCount);
  int result = params.fTranslator(params);
  if (result != kTranscodeOK && result != kTranscodeOutputTooSmall)
    return result;
  int consumed = params.fUnicode.GetCurrentIndex();
  if (consumed > count) consumed = count;
  text += consumed;
  count -= consumed;
  outCount -= params.fBytes.GetWrittenLen();
  // Nothing was read, so count is still the whole input. Answering kTranscodeOK would let a loop
  // on count run forever.
  if (consumed == 0 && count > 0) return kTranscodeOutputTooSmall;
  return kTranscodeOK;
}

template <class U>
int ZuFromUnicodeTranslatorImpl::TextCharToCharT(const U* text, int count,
                                                 char* out, int outSize,
                                                 int codePage) {
  ZuTranscodingParams params;
  // Without this test TranslateT would pass a page that has no built-in translator to
  // HostTranslate. The block only serves the question, since TranslateT prepares its own.
  if (!GetTranscodingParams(params, codePage, false)) return 0;
  int produced = outSize;
  int result = TranslateT(0, codePage, nullptr, const_cast<U*>(text), count,
                          out, produced);
  return result == kTranscodeOK ? produced : 0;
}

template <class U>
int ZuFromUnicodeTranslatorImpl::TextCharToCharExactT(const U* text, int count,
                                                      char* out, int outSize,
                                                      short& stopped,
                                                      int& consumed,
                                                      int codePage) {
  stopped = 0;
  consumed = 0;
  if (!out || outSize < 0) outSize = 0;
  count = SafeCount(text, count);
  ZuTranscodingParams params;
  // Set before the lookup, which only changes the byte-order bit. These flags make
  // kTranscodeStopped a possible result, handled below as a partial success.
  params.fFlags = kTranscodeEscape | kTranscodeEscapeStop;
  if (!GetTranscodingParams(params, codePage, false)) return 0;
  params.fUnicode.Init(text, count);
  params.fBytes.Init(out, outSize);
  int result = params.fTranslator(params);
  int unitBytes = int(sizeof(U));
  if (result == kTranscodeOK) {
    // consumed is in bytes, not characters: 3 characters give 6 for 16-bit text and 12 for 32-bit
    // text.
    consumed = count * unitBytes;
  } else if (result == kTranscodeStopped) {
    stopped = 1;
    // The index is where the translator stopped, so the caller can resume there. A stop at index 2
    // of 16-bit text gives 4, and the bytes written before it are still returned.
    consumed = params.fUnicode.GetCurrentIndex() * unitBytes;
  } else {
    // Other failures, a full buffer among them, leave stopped and consumed at 0, which tells them
    // apart from a stop.
    return 0;
  }
  return params.fBytes.GetWrittenLen();
}

int ZuFromUnicodeTranslatorImpl::Translate(int flags, int codePage,
                                           ZuFontDict* font,
                                           unsigned short* text, int count,
                                           char* out, int& outCount) {
  return TranslateT(flags, codePage, font, text, count, out, outCount);
}

int ZuFromUnicodeTranslatorImpl::Translate(int flags, int codePage,
                                           ZuFontDict* font,
                                           unsigned int* text, int count,
                                           char* out, int& outCount) {
  return TranslateT(flags, codePage, font, text, count, out, outCount);
}

int ZuFromUnicodeTranslatorImpl::ChunkTranslate(int flags, int codePage,
                                                ZuFontDict* font,
                                                unsigned short*& text,
                                                int& count, char* out,
                                                int& outCount) {
  return ChunkTranslateT(flags, codePage, font, text, count, out, outCount);
}

int ZuFromUnicodeTranslatorImpl::ChunkTranslate(int flags, int codePage,
                                                ZuFontDict* font,
                                                unsigned int*& text,
                                                int& count, char* out,
                                                int& outCount) {
  return ChunkTranslateT(flags, codePage, font, text, count, out, outCount);
}

int ZuFromUnicodeTranslatorImpl::GetTranslationLength(int flags, int codePage,
                                                      ZuFontDict* font,
                                                      unsigned short* text,
                                                      int count) {
  if (!IsCodepageSupported(codePage)) return -1;
  int produced = 0;
  // count is in characters of the overload's own width, while the length returned is in bytes. As
  // in the other direction, the result code is not looked at.
  Translate(flags, codePage, font, text, count, nullptr, produced);
  return produced;
}

int ZuFromUnicodeTranslatorImpl::GetTranslationLength(int flags, int codePage,
                                                      ZuFontDict* font,
                                                      unsigned int* text,
                                                      int count) {
  if (!IsCodepageSupported(codePage)) return -1;
  int produced = 0;
  Translate(flags, codePage, font, text, count, nullptr, produced);
  return produced;
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar(const unsigned short* text,
                                                int count, char* out,
                                                int outSize, int codePage) {
  return TextCharToCharT(text, count, out, outSize, codePage);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar(const unsigned int* text,
                                                int count, char* out,
                                                int outSize, int codePage) {
  return TextCharToCharT(text, count, out, outSize, codePage);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar_Exact(
    const unsigned short* text, int count, char* out, int outSize,
    short& stopped, int& consumed, int codePage) {
  return TextCharToCharExactT(text, count, out, outSize, stopped, consumed,
                              codePage);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar_Exact(
    const unsigned int* text, int count, char* out, int outSize,
    short& stopped, int& consumed, int codePage) {
  return TextCharToCharExactT(text, count, out, outSize, stopped, consumed,
                              codePage);
}

template <class U>
int ZuFromUnicodeTranslatorImpl::TextCharToCharScriptT(const U* text, int count,
                                                       char* out, int outSize,
                                                       ZuFontDict* font,
                                                       int script) {
  if (SafeCount(text, count) == 0) return 0;
  int codePage = -1;
  if (!CanTranslateTextCharToChar(font, script, &codePage)) return 0;
  return TextCharToCharT(text, count, out, outSize, codePage);
}

template <class U>
int ZuFromUnicodeTranslatorImpl::TextCharToCharExactScriptT(
    const U* text, int count, char* out, int outSize, short& stopped,
    int& consumed, ZuFontDict* font, int script) {
  // Cleared here as well, because the two early returns below never reach the function that would
  // clear them.
  stopped = 0;
  consumed = 0;
  if (SafeCount(text, count) == 0) return 0;
  int codePage = -1;
  if (!CanTranslateTextCharToChar(font, script, &codePage)) return 0;
  return TextCharToCharExactT(text, count, out, outSize, stopped, consumed,
                              codePage);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar(const unsigned short* text,
                                                int count, char* out,
                                                int outSize, ZuFontDict* font,
                                                int script) {
  return TextCharToCharScriptT(text, count, out, outSize, font, script);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar(const unsigned int* text,
                                                int count, char* out,
                                                int outSize, ZuFontDict* font,
                                                int script) {
  return TextCharToCharScriptT(text, count, out, outSize, font, script);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar_Exact(
    const unsigned short* text, int count, char* out, int outSize,
    short& stopped, int& consumed, ZuFontDict* font, int script) {
  return TextCharToCharExactScriptT(text, count, out, outSize, stopped,
                                    consumed, font, script);
}

int ZuFromUnicodeTranslatorImpl::TextCharToChar_Exact(
    const unsigned int* text, int count, char* out, int outSize,
    short& stopped, int& consumed, ZuFontDict* font, int script) {
  return TextCharToCharExactScriptT(text, count, out, outSize, stopped,
                                    consumed, font, script);
}

// ---------------------------------------------------------------------------
// Singletons: the platform allocator, so that they do not depend on the
// host's hooks staying installed.

ZuToUnicodeTranslator* GetZuToUnicodeTranslator() {
  return gToUnicodeTranslator;
}

ZuFromUnicodeTranslator* GetZuFromUnicodeTranslator() {
  return gFromUnicodeTranslator;
}

ZuToUnicodeTranslator* ZuToUnicodeTranslatorInitialize() {
  // A second call keeps the existing object. If the allocation fails the pointer stays null, so
  // the result must be tested, and a later call tries again.
  if (!gToUnicodeTranslator)
    gToUnicodeTranslator = ::new (std::nothrow) ZuToUnicodeTranslatorImpl;
  return gToUnicodeTranslator;
}

ZuFromUnicodeTranslator* ZuFromUnicodeTranslatorInitialize() {
  if (!gFromUnicodeTranslator)
    gFromUnicodeTranslator = ::new (std::nothrow) ZuFromUnicodeTranslatorImpl;
  return gFromUnicodeTranslator;
}

void ZuToUnicodeTranslatorTerminate() {
  // Deleting null does nothing, so this may run without an Initialize or twice. Clearing the
  // pointer lets a later Initialize make a new object.
  delete gToUnicodeTranslator;
  gToUnicodeTranslator = nullptr;
}

void ZuFromUnicodeTranslatorTerminate() {
  delete gFromUnicodeTranslator;
  gFromUnicodeTranslator = nullptr;
}
