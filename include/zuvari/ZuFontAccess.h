// The host's font interface. The host implements every pure operation; the
// others have library defaults that a host may override.
#pragma once

#include <cstdint>

#include "zuvari/ZuFontContext.h"
#include "zuvari/ZuTypes.h"

class ZuPath;
struct _t_ZuOTFeatureInfo;

// More opaque host handles.
struct ZuEncoding;
struct ZuTranscoder;

// A box in em for a unit size, y growing downwards.
struct ZuFloatRect {
  float fLeft;
  float fTop;
  float fRight;
  float fBottom;
};
static_assert(sizeof(ZuFloatRect) == 16, "box layout");

// Encoding kinds of ZuGetEncoding.
enum : int { kZuUnicodeEncodingKind = 13 };

class ZU_EXPORT IZuFontAccess : public ZuFontContextComponent {
 public:
  // Font instances: a font at a size given by a six-float matrix.
  virtual ZuFontInstance* ZuNewFontInstance(ZuFontDict* font,
                                            const float* matrix, int reserved,
                                            ZuEncoding* encoding,
                                            int options) = 0;
  virtual void ZuDisposeFontInstance(ZuFontInstance* instance) = 0;
  // Kinds 0, 1, 3 and 13 (Unicode); never released.
  virtual ZuEncoding* ZuGetEncoding(int kind) = 0;
  virtual int ZuGetGlyphWidth(ZuFontInstance* instance, int32_t glyph,
                              float* width) = 0;
  virtual int ZuGetGlyphBBox(ZuFontInstance* instance, int32_t glyph,
                             ZuFloatRect* box) = 0;
  // Default: a zero box and false.
  virtual bool ZuGetICFBox(ZuFontDict* font, ZuFloatRect* box);
  // The host's layout engine. origin is null for substitution and points to
  // two floats for positioning. Results: 0, 6 (array too small: count and
  // capacity written back, nothing changed) or 11 (no such table).
  virtual int ZuApplyOTFeatures(ZuFontInstance* instance,
                                ZuRealGlyphPoint* glyphs, int* count,
                                int* capacity, _t_ZuOTFeatureInfo* info,
                                float* origin) = 0;
  // count: capacity in, produced out. 0 is success.
  virtual int ZuCharsToGlyphs(ZuFontDict* font, const char* bytes, int n,
                              ZuEncoding* encoding, int options,
                              ZuRealGlyphPoint* out, int* count) = 0;
  virtual int ZuUnicodeToGlyphs(ZuFontDict* font, const uint32_t* codePoints,
                                int n, ZuEncoding* encoding, int options,
                                int32_t* glyphs, int* count) = 0;
  // length: 2 in, bytes out. 0 or 10 is success.
  virtual int ZuGlyphToChars(ZuTranscoder* transcoder, int32_t glyph,
                             char* bytes, int* length, int option) = 0;
  // The glyph classes of the font's definition table (1 base, 2 ligature,
  // 3 mark, 4 component); 11 when the font has none.
  virtual int ZuGetGlyphClasses(ZuFontDict* font, const int32_t* glyphs, int n,
                                uint16_t* classes) = 0;
  virtual ZuFamilyList* ZuNewFamilyList() = 0;
  virtual void ZuDisposeFamilyList(ZuFamilyList* list) = 0;
  // Default: the first family whose first font bears the name exactly; the
  // caller releases it with ZuDisposeFamily.
  virtual ZuFamily* ZuGetNamedFamily(ZuFamilyList* list, const char* name);
  virtual ZuFontDict* ZuGetNthFont(ZuFamily* family, int index) = 0;
  virtual int ZuGetNumFamilies(ZuFamilyList* list) = 0;
  // Released with ZuDisposeFamily.
  virtual ZuFamily* ZuGetNthFamily(ZuFamilyList* list, int index) = 0;
  virtual void ZuDisposeFamily(ZuFamily* family) = 0;
  virtual int ZuGetNumFonts(ZuFamily* family) = 0;
  // True when a NUL-terminated name of at most size bytes was written.
  virtual bool ZuGetFamilyName(ZuFontDict* font, char* buffer, int size) = 0;
  virtual bool ZuGetFontName(ZuFontDict* font, char* buffer, int size) = 0;
  virtual bool ZuGetFullName(ZuFontDict* font, char* buffer, int size) = 0;
  virtual bool ZuGetStyleName(ZuFontDict* font, char* buffer, int size) = 0;
  virtual ZuScriptCode ZuGetFontScript(ZuFontDict* font) = 0;
  // 0 or 1 for fonts with Windows code pages.
  virtual int16_t ZuGetFontPlatform(ZuFontDict* font) = 0;
  virtual int ZuGetNumCodePages(ZuFontDict* font) = 0;
  virtual ZuCodePage ZuGetNthCodePage(ZuFontDict* font, int index) = 0;
  // Mapping to this glyph means the character is missing.
  virtual int32_t ZuGetNotDefGlyph(ZuFontDict* font) = 0;
  // Default: the font's "kern" feature for the pair through the layout call.
  virtual bool ZuGetPairKern(ZuFontInstance* instance, int32_t first,
                             int32_t second, float* kerning);
  virtual bool ZuHasOTFeature(ZuFontDict* font, ZuOTTag feature,
                              const char* script, const char* language) = 0;
  // Null tags ask for the count only. 0 is success.
  virtual int ZuGetOTFeatures(ZuFontDict* font, int reserved, ZuOTTag* tags,
                              int* count, const char* script,
                              const char* language) = 0;
  // At size 1.
  virtual int ZuGetFontMetrics(ZuFontDict* font, float* ascent, float* descent,
                               float* leading) = 0;
  // Default: ZuGetEncoding(13).
  virtual ZuEncoding* ZuGetUnicodeEncoding();
  virtual ZuTranscoder* ZuNewTranscoder(ZuFontDict* font,
                                        ZuEncoding* encoding) = 0;
  virtual void ZuDisposeTranscoder(ZuTranscoder* transcoder) = 0;
  // flags 1 or 33. 0 or 10 is success.
  virtual int ZuTranscode(ZuTranscoder* transcoder, const void* source,
                          int* sourceBytes, ZuEncoding* sourceEncoding,
                          void* destination, int* capacity, int* written,
                          int flags) = 0;
  // Reserved; the library never calls it.
  virtual void ZuReserved();
  virtual ZuEncoding* ZuNewCodePageEncoding(ZuCodePage codePage) = 0;
  virtual void ZuDisposeEncoding(ZuEncoding* encoding) = 0;
  virtual int ZuGetNumGlyphs(ZuFontDict* font) = 0;
  // Defaults: nothing; whether the font maps the code point to a real glyph;
  // no paths; 3 with the path untouched.
  virtual void ZuGetGlyphNames(ZuFontDict* font, const int32_t* glyphs, int n,
                               char** names, int nameSize);
  virtual bool ZuHasGlyph(ZuFontDict* font, uint32_t codePoint);
  virtual int ZuGetNumPaths(ZuFontDict* font);
  virtual int ZuGetNthPath(ZuFontDict* font, int index, ZuPath& path);
};
