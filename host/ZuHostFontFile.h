// One font of a font file, read through FreeType: names, character mapping,
// metrics in em at unit size with y growing downwards, the OS/2 script and
// code pages, and the layout engine over its GSUB, GPOS and GDEF tables.
#pragma once

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ot/OTLayout.h"
#include "zuvari/ZuTypes.h"

namespace zuhost {

class FontFile {
 public:
  // Opens face `faceIndex` of a font file; null when the file is missing or
  // not a font FreeType reads.
  static std::unique_ptr<FontFile> Open(const std::string& path, int faceIndex = 0);
  // Number of faces in a font file (0 when it is not a font).
  static int CountFaces(const std::string& path);
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  const std::string& Path() const { return fPath; }
  int FaceIndex() const { return fFaceIndex; }
  const std::string& FamilyName() const { return fFamily; }
  const std::string& StyleName() const { return fStyle; }
  const std::string& FullName() const { return fFull; }
  const std::string& PostScriptName() const { return fPostScript; }

  int NumGlyphs() const { return fNumGlyphs; }
  uint16_t UnitsPerEm() const { return fUnitsPerEm; }
  // Glyph of a Unicode code point, 0 (the notdef glyph) when missing.
  int32_t GlyphOf(uint32_t codePoint) const;
  // A code point that maps to the glyph (the smallest), 0 when none.
  uint32_t CharOf(int32_t glyph) const;
  // Advance width in em; 0 for glyphs out of range.
  float AdvanceEm(int32_t glyph) const;
  // Ink box in em, y down (left, top, right, bottom); false for glyphs out
  // of range.
  bool BoxEm(int32_t glyph, float* left, float* top, float* right, float* bottom) const;
  // Ascent (y down like the boxes, so negative), descent (positive) and
  // leading, in em: the library's font takes the ascent negated as the
  // height above the baseline.
  void MetricsEm(float* ascent, float* descent, float* leading) const;
  // The glyph's name from the font ("post" or CFF names), "gidN" when the
  // font names it not; empty for glyphs out of range.
  std::string GlyphName(int32_t glyph) const;

  bool HasOS2() const { return fHasOS2; }
  // Whether the font maps characters only through a Macintosh cmap.
  bool MacintoshOnly() const { return fMacOnly; }
  // Windows and OEM code pages the OS/2 table claims, in bit order.
  const std::vector<int>& CodePages() const { return fCodePages; }
  // The Macintosh encodings of its Macintosh cmaps: 10000 + script code.
  const std::vector<int>& MacintoshCodePages() const { return fMacPages; }
  // Whether the font's own bytes map to glyphs through its cmap one for
  // one: a symbol font (bytes at U+F000 + byte) or a Macintosh-only font.
  bool MapsBytes() const { return fSymbol || fMacOnly; }
  bool IsSymbol() const { return fSymbol; }
  // The glyph of one of the font's own bytes (0 when it has none), and the
  // byte of a glyph (-1 when none).
  int32_t GlyphOfByte(uint8_t byte) const;
  int ByteOfGlyph(int32_t glyph) const;
  // The writing script (classic script code) from the OS/2 ranges.
  ZuScriptCode Script() const { return fScript; }

  const ot::Layout& Layout() const { return *fLayout; }
  // Raw bytes of a table (empty when absent).
  const std::vector<uint8_t>& Table(uint32_t tag) const;

 private:
  FontFile() = default;
  bool Load();

  struct TableBytes {
    uint32_t tag;
    std::vector<uint8_t> bytes;
  };
  std::string fPath;
  int fFaceIndex = 0;
  void* fLibrary = nullptr;  // FT_Library
  void* fFace = nullptr;     // FT_Face
  std::string fFamily, fStyle, fFull, fPostScript;
  int fNumGlyphs = 0;
  uint16_t fUnitsPerEm = 1000;
  int fAscender = 0, fDescender = 0, fHeight = 0;
  bool fHasOS2 = false;
  bool fMacOnly = false;
  std::vector<int> fCodePages;
  std::vector<int> fMacPages;
  ZuScriptCode fScript = 0;
  std::vector<TableBytes> fTables;
  std::unique_ptr<ot::Layout> fLayout;
  // The character map, read once on first use so that mapping needs no
  // FreeType call (a FreeType face serves one thread at a time).
  // Once built, mapping a BMP character is one read of fBmp.
  void BuildMaps() const;
  mutable std::once_flag fMapOnce;
  mutable std::atomic<bool> fMapsBuilt{false};
  mutable std::vector<std::pair<uint32_t, int32_t>> fCmap;  // sorted by code point
  mutable std::vector<uint16_t> fBmp;                       // U+0000..U+FFFF -> glyph
  mutable std::vector<uint32_t> fReverse;                   // glyph -> code point
  mutable int32_t fByteGlyph[256] = {};                     // MapsBytes() fonts
  bool fSymbol = false;
  mutable std::mutex fFaceMutex;  // guards glyph loading
};

}  // namespace zuhost
