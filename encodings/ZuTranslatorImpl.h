// The library's implementations of the two translator interfaces and the
// dispatcher they share.
#pragma once

#include "zuvari/ZuTranslator.h"

struct ZuTranscoder;
struct ZuEncoding;
class IZuFontAccess;

// Whether fonts of the family are transcoded by the host's own engine (the
// symbol and dingbat families; exact, case-sensitive names).
bool ZuIsHostTranscodedFamily(const char* family);

// Chooses a translator function and its tables for a code page, and answers
// the questions that need the host's fonts.
class ZuUnicodeTranslatorImpl {
 public:
  virtual ~ZuUnicodeTranslatorImpl() = default;

  // Whether the library can translate the code page: through a built-in
  // translator, or through the host (the double-byte and the Macintosh pages
  // that only the host transcodes).
  virtual bool IsCodepageSupported(int codePage);

  // Fills the translator function and the tables of the block for the code
  // page and direction (the block's flags must be set already); answers
  // whether there is a built-in translator.
  static bool GetTranscodingParams(ZuTranscodingParams& params, int codePage,
                                   bool toUnicode);

  // Sets the flags and fills the block for the built-in path; false when
  // the font or the code page needs the host.
  static bool PrepareBuiltIn(ZuTranscodingParams& params, int flags,
                             int codePage, ZuFontDict* font, bool toUnicode);

  // Whether every operation for the font goes to the host (the symbol and
  // dingbat families). False without a font or a font context.
  static bool UseBriskoForTranscoding(ZuFontDict* font);
  // The first host font for the code page or script; null without a font
  // context.
  static ZuFontDict* FindFontByCodePage(int codePage);
  static ZuFontDict* FindFontByScript(int script);

  // Whether text of the script (and font) can be translated; *codePage gets
  // the script's code page, or -1 when there is none.
  bool CanTranslateCharToTextChar(ZuFontDict* font, int script, int* codePage);
  bool CanTranslateTextCharToChar(ZuFontDict* font, int script, int* codePage);

 // Gives the held transcoder and encoding back to the font access that
  // made them (before that access goes away with its context).
  void ReleaseHostTranscoder();

 protected:
  // Makes the host transcoder of a host-path call for the code page and
  // font (or the first font for the code page), after releasing the held
  // one; answers it, or null. A font without a name changes nothing and
  // answers null.
  ZuTranscoder* MakeHostTranscoder(int codePage, ZuFontDict* font,
                                   bool toUnicode);

  // The host transcoder of the last host-path call, its code page, the font
  // name it was made for and the code-page encoding it uses, and the font
  // access that made them.
  ZuTranscoder* fTranscoder = nullptr;
  int fTranscoderCodePage = 0;
  char fTranscoderFontName[256] = {};
  ZuEncoding* fEncoding = nullptr;
  IZuFontAccess* fTranscoderAccess = nullptr;
};

// Releases the host handles both translator singletons hold (the font
// context is about to change).
void ZuReleaseHostTranscoders();

class ZuToUnicodeTranslatorImpl : public ZuToUnicodeTranslator,
                                  public ZuUnicodeTranslatorImpl {
 public:
  ZuToUnicodeTranslatorImpl() = default;
  ~ZuToUnicodeTranslatorImpl() override;

  int CharToTextChar(const char* bytes, int count, unsigned short* out,
                     int outSize, int codePage) override;
  int CharToTextChar(const char* bytes, int count, unsigned short* out,
                     int outSize, ZuFontDict* font, int script) override;
  int GlyphIDToTextChar(int glyph, unsigned short* out, ZuFontDict* font,
                        int option) override;
  int GetTranslationLength(int flags, int codePage, ZuFontDict* font,
                           char* bytes, int count) override;
  int ChunkTranslate(int flags, int codePage, ZuFontDict* font, char*& bytes,
                     int& count, unsigned short* out, int& outCount) override;
  int Translate(int flags, int codePage, ZuFontDict* font, char* bytes,
                int count, unsigned short* out, int& outCount) override;

  int CharToTextChar(const char* bytes, int count, unsigned int* out,
                     int outSize, int codePage) override;
  int CharToTextChar(const char* bytes, int count, unsigned int* out,
                     int outSize, ZuFontDict* font, int script) override;
  int GlyphIDToTextChar(int glyph, unsigned int* out, ZuFontDict* font,
                        int option) override;
  int ChunkTranslate(int flags, int codePage, ZuFontDict* font, char*& bytes,
                     int& count, unsigned int* out, int& outCount) override;
  int Translate(int flags, int codePage, ZuFontDict* font, char* bytes,
                int count, unsigned int* out, int& outCount) override;

 private:
  template <class U>
  int TranslateT(int flags, int codePage, ZuFontDict* font, char* bytes,
                 int count, U* out, int& outCount);
  // The host path of ChunkTranslate.
  int HostChunkTranslate(int codePage, ZuFontDict* font, char*& bytes,
                         int& count, unsigned short* out, int& outCount);
  int HostChunkTranslate(int codePage, ZuFontDict* font, char*& bytes,
                         int& count, unsigned int* out, int& outCount);
  // Makes the transcoder and converts what fits into UTF-16 units, moving
  // the input past what the host consumed; wholePairs asks again, one unit
  // shorter, when the room cut a pair in two.
  int HostChunkUnits(int codePage, ZuFontDict* font, char*& bytes, int& count,
                     uint16_t* units, int capacity, bool wholePairs,
                     int* written);
  // One host call into 16-bit units: 0, or 1 when the host failed or
  // answered counts out of range.
  int HostTranscodeUnits(ZuTranscoder* transcoder, char* bytes, int count,
                         uint16_t* out, int capacity, int* consumed,
                         int* written);
  template <class U>
  int GlyphIDToTextCharT(int glyph, U* out, ZuFontDict* font, int option);
  template <class U>
  int ChunkTranslateT(int flags, int codePage, ZuFontDict* font, char*& bytes,
                      int& count, U* out, int& outCount);
  template <class U>
  int CharToTextCharT(const char* bytes, int count, U* out, int outSize,
                      int codePage);
  template <class U>
  int CharToTextCharScriptT(const char* bytes, int count, U* out, int outSize,
                            ZuFontDict* font, int script);
};

class ZuFromUnicodeTranslatorImpl : public ZuFromUnicodeTranslator,
                                    public ZuUnicodeTranslatorImpl {
 public:
  ZuFromUnicodeTranslatorImpl() = default;
  ~ZuFromUnicodeTranslatorImpl() override;

  int TextCharToChar(const unsigned short* text, int count, char* out,
                     int outSize, int codePage) override;
  int TextCharToChar(const unsigned short* text, int count, char* out,
                     int outSize, ZuFontDict* font, int script) override;
  int TextCharToChar_Exact(const unsigned short* text, int count, char* out,
                           int outSize, short& stopped, int& consumed,
                           int codePage) override;
  int TextCharToChar_Exact(const unsigned short* text, int count, char* out,
                           int outSize, short& stopped, int& consumed,
                           ZuFontDict* font, int script) override;
  int GetTranslationLength(int flags, int codePage, ZuFontDict* font,
                           unsigned short* text, int count) override;
  int ChunkTranslate(int flags, int codePage, ZuFontDict* font,
                     unsigned short*& text, int& count, char* out,
                     int& outCount) override;
  int Translate(int flags, int codePage, ZuFontDict* font,
                unsigned short* text, int count, char* out,
                int& outCount) override;

  int TextCharToChar(const unsigned int* text, int count, char* out,
                     int outSize, int codePage) override;
  int TextCharToChar(const unsigned int* text, int count, char* out,
                     int outSize, ZuFontDict* font, int script) override;
  int TextCharToChar_Exact(const unsigned int* text, int count, char* out,
                           int outSize, short& stopped, int& consumed,
                           int codePage) override;
  int TextCharToChar_Exact(const unsigned int* text, int count, char* out,
                           int outSize, short& stopped, int& consumed,
                           ZuFontDict* font, int script) override;
  int GetTranslationLength(int flags, int codePage, ZuFontDict* font,
                           unsigned int* text, int count) override;
  int ChunkTranslate(int flags, int codePage, ZuFontDict* font,
                     unsigned int*& text, int& count, char* out,
                     int& outCount) override;
  int Translate(int flags, int codePage, ZuFontDict* font, unsigned int* text,
                int count, char* out, int& outCount) override;

 private:
  template <class U>
  int TranslateT(int flags, int codePage, ZuFontDict* font, U* text, int count,
                 char* out, int& outCount);
  template <class U>
  int ChunkTranslateT(int flags, int codePage, ZuFontDict* font, U*& text,
                      int& count, char* out, int& outCount);
  template <class U>
  int TextCharToCharT(const U* text, int count, char* out, int outSize,
                      int codePage);
  template <class U>
  int TextCharToCharExactT(const U* text, int count, char* out, int outSize,
                           short& stopped, int& consumed, int codePage);
  template <class U>
  int TextCharToCharScriptT(const U* text, int count, char* out, int outSize,
                            ZuFontDict* font, int script);
  template <class U>
  int TextCharToCharExactScriptT(const U* text, int count, char* out,
                                 int outSize, short& stopped, int& consumed,
                                 ZuFontDict* font, int script);
  template <class U>
  int HostTranslate(int flags, int codePage, ZuFontDict* font, U* text,
                    int count, char* out, int& outCount);
};
