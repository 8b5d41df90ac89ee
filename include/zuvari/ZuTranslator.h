// Translators between Unicode in memory and byte encodings: flags, result
// codes, the cursor buffers, the parameter block of every translator
// function, the two translator interfaces and their singletons.
#pragma once

#include <cstdint>

#include "zuvari/ZuTypes.h"

// ---------------------------------------------------------------------------
// Flags of a translation (the flags word of ZuTranscodingParams and the
// `flags` argument of the translator operations).
enum TranscodeFlags : int {
  // Stop at a character boundary when the output is full; the input then
  // stops before the first character that did not fit.
  kTranscodeChunk = 0x1,
  // Escape unmappable characters in the mode given by kTranscodeEscapeMask.
  kTranscodeEscape = 0x4,
  // From Unicode: write CR as CR LF.
  kTranscodeCRtoCRLF = 0x8,
  // Translate one character only.
  kTranscodeOneChar = 0x10,
  // Escape modes.
  kTranscodeEscapeMask = 0xE0,
  kTranscodeEscapeHex = 0x20,      // "<" four or more hex digits ">"
  kTranscodeEscapeHex0x = 0x40,    // "<0x" hex digits ">"
  kTranscodeEscapeQuestion = 0x60, // "?"
  kTranscodeEscapeStop = 0x80,     // stop with kTranscodeStopped
  kTranscodeEscapeByte01 = 0xA0,   // the byte 0x01
  // Control-character modes of the 8-bit tables.
  kTranscodeControlMask = 0x700,
  kTranscodeControlKeepMost = 0x100,
  kTranscodeControlKeepAll = 0x200,
  // Private-use variants of the Macintosh tables; keep private-use values
  // in the legacy Arabic translators.
  kTranscodePrivateUse = 0x1000,
  // Match legacy Arabic byte sequences in reverse order.
  kTranscodeReverse = 0x2000,
  // Leave CR and LF untouched.
  kTranscodeKeepCRLF = 0x4000,
  // UTF-16 bytes are little-endian (the dispatcher sets it for code page
  // 1200).
  kTranscodeLittleEndian = 0x8000,
};

// Result of a translator function and of the translate operations.
enum TranscodeResult : int {
  kTranscodeOK = 0,
  kTranscodeHostFailed = 1,          // the host transcoder failed or is missing
  kTranscodeOptionUnsupported = 2,   // escapes asked of an encoding without
  kTranscodeOutputTooSmall = 3,      // only when the output size is not 0
  kTranscodeInvalidInput = 4,        // invalid or unmappable input
  kTranscodeEscapeUnsupported = 5,   // escape mode not readable this way
  kTranscodeStopped = 6,             // stopped at an unmappable character
  kTranscodeNoTranslator = 7,
};

// Code pages with a built-in Unicode translator.
constexpr int kZuCodePageUTF16LE = 1200;
constexpr int kZuCodePageUTF16BE = 1201;
constexpr int kZuCodePageUTF8 = 65001;

// ---------------------------------------------------------------------------
// A cursor over an array of T (char, unsigned short or unsigned int).
// Writing past the end only counts, so a translator measures and fills in
// one pass: GetOutputLen is the produced length, also beyond the size.
// Note that Get of a char buffer returns a (signed) char: read bytes as
// uint8_t(buffer.Get()).
template <class T>
class TranscodingBuffer {
 public:
  TranscodingBuffer() = default;

  void Init(const T* data, int n) {
    fData = const_cast<T*>(data);
    fSize = n < 0 ? 0 : n;
    fIndex = 0;
    fSaved = 0;
  }

  bool AtEnd() const { return fIndex >= fSize; }
  int Left() const { return fSize - fIndex; }  // negative after an overflow
  bool Overflow() const { return fIndex > fSize; }
  int GetSize() const { return fSize; }
  int GetCurrentIndex() const { return fIndex; }

  // The element at the cursor, advancing; 0 without moving at the end.
  T Get() { return fIndex < fSize ? fData[fIndex++] : T(0); }
  // The element k places after the cursor, or 0 beyond the end.
  T Current(int k = 0) const {
    int64_t at = int64_t(fIndex) + k;
    return at >= 0 && at < fSize ? fData[at] : T(0);
  }
  T* CurrentPtr() const { return fData + fIndex; }
  // The elements that can be stored from the cursor on (0 without
  // storage), for loops that read or write runs of elements directly.
  int Room() const { return fData && fIndex >= 0 && fIndex < fSize ? fSize - fIndex : 0; }

  // Stores v when there is room; counts in every case.
  void Put(T v) {
    if (fIndex >= 0 && fIndex < fSize && fData) fData[fIndex] = v;
    ++fIndex;
  }

  void Eat(int k) { fIndex += k; }
  void Save() { fSaved = fIndex; }
  void Restore() { fIndex = fSaved; }
  int GetOutputLen() const { return fIndex; }
  int GetWrittenLen() const { return fIndex < fSize ? fIndex : fSize; }

 private:
  T* fData = nullptr;
  int fSize = 0;
  int fIndex = 0;
  int fSaved = 0;
};

// The Unicode side of a translation: 16-bit units or 32-bit code points,
// chosen by Init.
//
// A 16-bit buffer holds UTF-16: Put of a code point above U+FFFF writes a
// surrogate pair (like every Put, as much of it as fits; chunk mode takes
// back a character that did not fit whole), and Get reads a lead-trail pair
// as one code point.
// A lone surrogate is read and written as it is. Put of a value above
// U+10FFFF writes U+FFFD into a 16-bit buffer. Current(k), Eat(k), sizes
// and lengths count units.
class UnicodeBuffer {
 public:
  UnicodeBuffer() = default;

  void Init(const unsigned short* data, int n) {
    f32Bit = 0;
    f16.Init(data, n);
  }
  void Init(const unsigned int* data, int n) {
    f32Bit = 1;
    f32.Init(data, n);
  }

  bool Is32Bit() const { return f32Bit != 0; }
  bool AtEnd() const { return f32Bit ? f32.AtEnd() : f16.AtEnd(); }
  int Left() const { return f32Bit ? f32.Left() : f16.Left(); }
  bool Overflow() const { return f32Bit ? f32.Overflow() : f16.Overflow(); }
  int GetSize() const { return f32Bit ? f32.GetSize() : f16.GetSize(); }
  int GetCurrentIndex() const {
    return f32Bit ? f32.GetCurrentIndex() : f16.GetCurrentIndex();
  }

  unsigned int Get() {
    if (f32Bit) return f32.Get();
    unsigned int u = f16.Get();
    if (IsLead(u) && IsTrail(f16.Current())) {
      unsigned int t = f16.Get();
      return 0x10000 + ((u - 0xD800) << 10) + (t - 0xDC00);
    }
    return u;
  }

  unsigned int Current(int k = 0) const {
    if (f32Bit) return f32.Current(k);
    unsigned int u = f16.Current(k);
    unsigned int t = f16.Current(k + 1);
    if (IsLead(u) && IsTrail(t))
      return 0x10000 + ((u - 0xD800) << 10) + (t - 0xDC00);
    return u;
  }

  void Put(unsigned int c) {
    if (f32Bit) {
      f32.Put(c);
    } else if (c <= 0xFFFF) {
      f16.Put(static_cast<unsigned short>(c));
    } else if (c <= 0x10FFFF) {
      unsigned int v = c - 0x10000;
      f16.Put(static_cast<unsigned short>(0xD800 | (v >> 10)));
      f16.Put(static_cast<unsigned short>(0xDC00 | (v & 0x3FF)));
    } else {
      f16.Put(0xFFFD);
    }
  }

  void Eat(int k) { f32Bit ? f32.Eat(k) : f16.Eat(k); }
  // For loops over runs of units: the room from the cursor on and the
  // storage there, of the buffer's width (null for the other width).
  int Room() const { return f32Bit ? f32.Room() : f16.Room(); }
  unsigned short* Units16() const { return f32Bit || !f16.Room() ? nullptr : f16.CurrentPtr(); }
  unsigned int* Units32() const { return f32Bit && f32.Room() ? f32.CurrentPtr() : nullptr; }
  void Save() { f32Bit ? f32.Save() : f16.Save(); }
  void Restore() { f32Bit ? f32.Restore() : f16.Restore(); }
  int GetOutputLen() const {
    return f32Bit ? f32.GetOutputLen() : f16.GetOutputLen();
  }
  int GetWrittenLen() const {
    return f32Bit ? f32.GetWrittenLen() : f16.GetWrittenLen();
  }

  static bool IsLead(unsigned int u) { return u >= 0xD800 && u <= 0xDBFF; }
  static bool IsTrail(unsigned int u) { return u >= 0xDC00 && u <= 0xDFFF; }

 private:
  uint8_t f32Bit = 0;
  TranscodingBuffer<unsigned short> f16;
  TranscodingBuffer<unsigned int> f32;
};

struct ZuTranscodingParams;

// A translator function: runs over the two buffers of the block and answers
// a TranscodeResult. It always counts the whole output, writing what fits,
// and answers kTranscodeOutputTooSmall only when the output size is not 0.
typedef int (*ZuTranslatorProc)(ZuTranscodingParams& params);

// The parameter block of one translation.
struct ZU_EXPORT ZuTranscodingParams {
  int fFlags = 0;                           // TranscodeFlags
  ZuTranslatorProc fTranslator = nullptr;   // null: no translator
  const uint16_t* fHighTable = nullptr;     // 128 values for bytes 0x80-0xFF
  const uint16_t* fLowTable = nullptr;      // 128 values for 0x00-0x7F; null:
                                            // the byte value itself
  const uint16_t* fMultiTable = nullptr;    // groups: byte, code points, 0;
                                            // ended by a 0 group
  UnicodeBuffer fUnicode;
  TranscodingBuffer<char> fBytes;

  ZuTranscodingParams() = default;

  // Byte buffer first, then the Unicode buffer.
  void Save() {
    fBytes.Save();
    fUnicode.Save();
  }
  void Restore() {
    fBytes.Restore();
    fUnicode.Restore();
  }
  int EscapeMode() const { return fFlags & kTranscodeEscapeMask; }
};

// ---------------------------------------------------------------------------
// Bytes to Unicode. Code pages are ZuCodePage numbers; a font, when given,
// is a host font handle. Produced lengths are in units of the output (16-bit
// units or code points), also beyond the capacity.
class ZU_EXPORT ZuToUnicodeTranslator {
 public:
  ZuToUnicodeTranslator() = default;
  virtual ~ZuToUnicodeTranslator();

  // Flags 0, built-in translators only: the produced length on success,
  // else 0.
  virtual int CharToTextChar(const char* bytes, int count, unsigned short* out,
                             int outSize, int codePage) = 0;
  // The code page of the script (and font); 0 for an empty input.
  virtual int CharToTextChar(const char* bytes, int count, unsigned short* out,
                             int outSize, ZuFontDict* font, int script) = 0;
  // The character of a glyph of a legacy font; 0 when there is none.
  virtual int GlyphIDToTextChar(int glyph, unsigned short* out,
                                ZuFontDict* font, int option) = 0;
  // -1 for an unsupported code page, else the produced length in code
  // points.
  virtual int GetTranslationLength(int flags, int codePage, ZuFontDict* font,
                                   char* bytes, int count) = 0;
  // Converts what fits: the input pointer moves past the bytes consumed,
  // count becomes the bytes left, outCount (capacity in) the units written.
  // Answers 0, or the translator's failure (then both counts become 0).
  // When output room is too small for even the next character, nothing is
  // consumed and the answer is kTranscodeOutputTooSmall.
  virtual int ChunkTranslate(int flags, int codePage, ZuFontDict* font,
                             char*& bytes, int& count, unsigned short* out,
                             int& outCount) = 0;
  // outCount: capacity in, produced length out (null output: measures).
  virtual int Translate(int flags, int codePage, ZuFontDict* font, char* bytes,
                        int count, unsigned short* out, int& outCount) = 0;

  virtual int CharToTextChar(const char* bytes, int count, unsigned int* out,
                             int outSize, int codePage) = 0;
  virtual int CharToTextChar(const char* bytes, int count, unsigned int* out,
                             int outSize, ZuFontDict* font, int script) = 0;
  virtual int GlyphIDToTextChar(int glyph, unsigned int* out, ZuFontDict* font,
                                int option) = 0;
  virtual int ChunkTranslate(int flags, int codePage, ZuFontDict* font,
                             char*& bytes, int& count, unsigned int* out,
                             int& outCount) = 0;
  virtual int Translate(int flags, int codePage, ZuFontDict* font, char* bytes,
                        int count, unsigned int* out, int& outCount) = 0;

  ZuToUnicodeTranslator(const ZuToUnicodeTranslator&) = delete;
  ZuToUnicodeTranslator& operator=(const ZuToUnicodeTranslator&) = delete;
};

// Unicode to bytes. Produced lengths are in bytes.
class ZU_EXPORT ZuFromUnicodeTranslator {
 public:
  ZuFromUnicodeTranslator() = default;
  virtual ~ZuFromUnicodeTranslator();

  // Flags 0: the produced byte count on success, else 0.
  virtual int TextCharToChar(const unsigned short* text, int count, char* out,
                             int outSize, int codePage) = 0;
  virtual int TextCharToChar(const unsigned short* text, int count, char* out,
                             int outSize, ZuFontDict* font, int script) = 0;
  // Stops at the first unmappable character: stopped 1 and consumed the
  // input bytes before it (2 per unit), or stopped 0 and consumed the whole
  // input. Answers the bytes written; 0 on any other failure.
  virtual int TextCharToChar_Exact(const unsigned short* text, int count,
                                   char* out, int outSize, short& stopped,
                                   int& consumed, int codePage) = 0;
  virtual int TextCharToChar_Exact(const unsigned short* text, int count,
                                   char* out, int outSize, short& stopped,
                                   int& consumed, ZuFontDict* font,
                                   int script) = 0;
  // -1 for an unsupported code page, else the produced length in bytes.
  virtual int GetTranslationLength(int flags, int codePage, ZuFontDict* font,
                                   unsigned short* text, int count) = 0;
  // Converts what fits: the input pointer moves past the units consumed,
  // count becomes the units left, outCount (capacity in) the output space
  // left (capacity minus bytes written). Answers 0, or a failure with
  // nothing updated; kTranscodeOutputTooSmall when the room is too small
  // for even the next character.
  virtual int ChunkTranslate(int flags, int codePage, ZuFontDict* font,
                             unsigned short*& text, int& count, char* out,
                             int& outCount) = 0;
  virtual int Translate(int flags, int codePage, ZuFontDict* font,
                        unsigned short* text, int count, char* out,
                        int& outCount) = 0;

  virtual int TextCharToChar(const unsigned int* text, int count, char* out,
                             int outSize, int codePage) = 0;
  virtual int TextCharToChar(const unsigned int* text, int count, char* out,
                             int outSize, ZuFontDict* font, int script) = 0;
  // consumed counts 4 bytes per code point.
  virtual int TextCharToChar_Exact(const unsigned int* text, int count,
                                   char* out, int outSize, short& stopped,
                                   int& consumed, int codePage) = 0;
  virtual int TextCharToChar_Exact(const unsigned int* text, int count,
                                   char* out, int outSize, short& stopped,
                                   int& consumed, ZuFontDict* font,
                                   int script) = 0;
  virtual int GetTranslationLength(int flags, int codePage, ZuFontDict* font,
                                   unsigned int* text, int count) = 0;
  virtual int ChunkTranslate(int flags, int codePage, ZuFontDict* font,
                             unsigned int*& text, int& count, char* out,
                             int& outCount) = 0;
  virtual int Translate(int flags, int codePage, ZuFontDict* font,
                        unsigned int* text, int count, char* out,
                        int& outCount) = 0;

  ZuFromUnicodeTranslator(const ZuFromUnicodeTranslator&) = delete;
  ZuFromUnicodeTranslator& operator=(const ZuFromUnicodeTranslator&) = delete;
};

// The process-wide translators: null before their Initialize; Initialize
// creates the instance when absent (null only when memory runs out) and
// returns it; Terminate deletes it. Not guarded: use each from one thread at
// a time.
ZU_EXPORT ZuToUnicodeTranslator* GetZuToUnicodeTranslator();
ZU_EXPORT ZuFromUnicodeTranslator* GetZuFromUnicodeTranslator();
ZU_EXPORT ZuToUnicodeTranslator* ZuToUnicodeTranslatorInitialize();
ZU_EXPORT ZuFromUnicodeTranslator* ZuFromUnicodeTranslatorInitialize();
ZU_EXPORT void ZuToUnicodeTranslatorTerminate();
ZU_EXPORT void ZuFromUnicodeTranslatorTerminate();
