// The reference host's font access: a font collection built from font files
// and directories, read through FreeType, laid out by the host's own
// OpenType engine, with transcoders through iconv.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "ZuHostFontFile.h"
#include "zuvari/ZuFontAccess.h"

namespace zuhost {

class HostFontAccess : public IZuFontAccess {
 public:
  HostFontAccess();
  ~HostFontAccess() override;

  // Adds a font file (every face of a collection) or every font file below
  // a directory, in path order. Answers the number of fonts added.
  int AddPath(const std::string& path);
  int AddPaths(const std::vector<std::string>& paths);
  int NumFonts() const { return int(fFonts.size()); }
  // The font handle of a loaded font, by its full name or PostScript name
  // (null when absent).
  ZuFontDict* FindFont(const std::string& name) const;
  static FontFile* FileOf(ZuFontDict* font) { return reinterpret_cast<FontFile*>(font); }
  static ZuFontDict* DictOf(FontFile* file) { return reinterpret_cast<ZuFontDict*>(file); }

  ZuFontInstance* ZuNewFontInstance(ZuFontDict* font, const float* matrix, int reserved,
                                    ZuEncoding* encoding, int options) override;
  void ZuDisposeFontInstance(ZuFontInstance* instance) override;
  ZuEncoding* ZuGetEncoding(int kind) override;
  int ZuGetGlyphWidth(ZuFontInstance* instance, int32_t glyph, float* width) override;
  int ZuGetGlyphBBox(ZuFontInstance* instance, int32_t glyph, ZuFloatRect* box) override;
  int ZuApplyOTFeatures(ZuFontInstance* instance, ZuRealGlyphPoint* glyphs, int* count,
                        int* capacity, _t_ZuOTFeatureInfo* info, float* origin) override;
  int ZuCharsToGlyphs(ZuFontDict* font, const char* bytes, int n, ZuEncoding* encoding,
                      int options, ZuRealGlyphPoint* out, int* count) override;
  int ZuUnicodeToGlyphs(ZuFontDict* font, const uint32_t* codePoints, int n,
                        ZuEncoding* encoding, int options, int32_t* glyphs, int* count) override;
  int ZuGlyphToChars(ZuTranscoder* transcoder, int32_t glyph, char* bytes, int* length,
                     int option) override;
  int ZuGetGlyphClasses(ZuFontDict* font, const int32_t* glyphs, int n,
                        uint16_t* classes) override;
  ZuFamilyList* ZuNewFamilyList() override;
  void ZuDisposeFamilyList(ZuFamilyList* list) override;
  ZuFontDict* ZuGetNthFont(ZuFamily* family, int index) override;
  int ZuGetNumFamilies(ZuFamilyList* list) override;
  ZuFamily* ZuGetNthFamily(ZuFamilyList* list, int index) override;
  void ZuDisposeFamily(ZuFamily* family) override;
  int ZuGetNumFonts(ZuFamily* family) override;
  bool ZuGetFamilyName(ZuFontDict* font, char* buffer, int size) override;
  bool ZuGetFontName(ZuFontDict* font, char* buffer, int size) override;
  bool ZuGetFullName(ZuFontDict* font, char* buffer, int size) override;
  bool ZuGetStyleName(ZuFontDict* font, char* buffer, int size) override;
  ZuScriptCode ZuGetFontScript(ZuFontDict* font) override;
  int16_t ZuGetFontPlatform(ZuFontDict* font) override;
  int ZuGetNumCodePages(ZuFontDict* font) override;
  ZuCodePage ZuGetNthCodePage(ZuFontDict* font, int index) override;
  int32_t ZuGetNotDefGlyph(ZuFontDict* font) override;
  bool ZuHasOTFeature(ZuFontDict* font, ZuOTTag feature, const char* script,
                      const char* language) override;
  int ZuGetOTFeatures(ZuFontDict* font, int reserved, ZuOTTag* tags, int* count,
                      const char* script, const char* language) override;
  int ZuGetFontMetrics(ZuFontDict* font, float* ascent, float* descent,
                       float* leading) override;
  ZuTranscoder* ZuNewTranscoder(ZuFontDict* font, ZuEncoding* encoding) override;
  void ZuDisposeTranscoder(ZuTranscoder* transcoder) override;
  int ZuTranscode(ZuTranscoder* transcoder, const void* source, int* sourceBytes,
                  ZuEncoding* sourceEncoding, void* destination, int* capacity, int* written,
                  int flags) override;
  ZuEncoding* ZuNewCodePageEncoding(ZuCodePage codePage) override;
  void ZuDisposeEncoding(ZuEncoding* encoding) override;
  int ZuGetNumGlyphs(ZuFontDict* font) override;
  // Each names[i] (nameSize bytes) receives the glyph's NUL-terminated name,
  // "gidN" when the font has none or it does not fit, "" for a glyph out of
  // range; an unknown font or bad arguments write nothing.
  void ZuGetGlyphNames(ZuFontDict* font, const int32_t* glyphs, int n, char** names,
                       int nameSize) override;

  // The iconv name of a code page (empty when the host has none).
  static std::string IconvName(ZuCodePage codePage);

 private:
  struct Family {
    std::string name;
    std::vector<FontFile*> fonts;
  };
  bool Has(ZuFontDict* font) const;
  void AddFile(const std::string& path, int* added);

  std::vector<std::unique_ptr<FontFile>> fFonts;
  std::vector<std::unique_ptr<Family>> fFamilies;
  std::unordered_set<const void*> fKnown;  // handles of the loaded fonts
  std::unordered_set<std::string> fPaths;  // files read
};

// Status codes of the host beside the layout results.
constexpr int kHostOK = 0;
constexpr int kHostBadArgument = 3;
constexpr int kHostTooSmall = 6;
constexpr int kHostPartial = 10;  // transcoding stopped with the output full
constexpr int kHostNoMapping = 12;

}  // namespace zuhost
