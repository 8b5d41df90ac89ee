/*
 * Opens one face of an sfnt font through FreeType and answers questions about its names, code
 * pages, script, metrics and character maps. Open creates the object and runs Load, which copies
 * the layout tables, builds the layout engine and derives the names and script. The character maps
 * are built once by BuildMaps, either from Load or on first use, and are only read afterwards. The
 * FreeType face is shared state: BuildMaps, BoxEm and GlyphName hold fFaceMutex while they use it.
 */
#include "ZuHostFontFile.h"

#include <iconv.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_IDS_H

namespace zuhost {

namespace {

FT_Face AsFace(void* p) { return static_cast<FT_Face>(p); }

// Picks the shortest form that holds the value: U+0627 needs two bytes, 0xC0 | 0x18 and 0x80 |
// 0x27, giving D8 A7.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// A name record as UTF-8: Windows Unicode names are UTF-16BE, Macintosh
// Roman names are taken byte for byte when they are ASCII.
bool DecodeName(const FT_SfntName& n, std::string* out) {
  out->clear();
  if (n.platform_id == TT_PLATFORM_MICROSOFT || n.platform_id == TT_PLATFORM_APPLE_UNICODE) {
    // Two bytes per unit; an odd byte at the end is ignored.
    for (FT_UInt i = 0; i + 1 < n.string_len; i += 2) {
      uint32_t c = uint32_t(n.string[i]) << 8 | n.string[i + 1];
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < n.string_len) {
        uint32_t lo = uint32_t(n.string[i + 2]) << 8 | n.string[i + 3];
        if (lo >= 0xDC00 && lo < 0xE000) {
          // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
          // extra step of i passes over the low half.
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      AppendUtf8(*out, c);
    }
    return true;
  }
  if (n.platform_id == TT_PLATFORM_MACINTOSH && n.encoding_id == TT_MAC_ID_ROMAN) {
    for (FT_UInt i = 0; i < n.string_len; ++i) {
      // The characters before this byte are already in out, so the caller must ignore out when the
      // result is false, as FindName does.
      if (n.string[i] >= 0x80) return false;
      *out += char(n.string[i]);
    }
    return true;
  }
  return false;
}

// The best name of an ID: Windows US English first, then any Windows or
// Unicode name, then a Macintosh Roman one.
std::string FindName(FT_Face face, FT_UShort nameId) {
  FT_UInt n = FT_Get_Sfnt_Name_Count(face);
  int bestRank = 0;
  std::string best;
  for (FT_UInt i = 0; i < n; ++i) {
    FT_SfntName rec;
    if (FT_Get_Sfnt_Name(face, i, &rec) || rec.name_id != nameId) continue;
    int rank = 1;
    if (rec.platform_id == TT_PLATFORM_MICROSOFT) rank = rec.language_id == 0x409 ? 4 : 3;
    else if (rec.platform_id == TT_PLATFORM_APPLE_UNICODE) rank = 2;
    std::string s;
    // The rank is raised only after a record decodes to a non-empty name, so an unusable Windows
    // record does not shut out a usable Macintosh one. The strict comparison keeps the first of
    // several records of equal rank.
    if (rank > bestRank && DecodeName(rec, &s) && !s.empty()) {
      bestRank = rank;
      best = s;
    }
  }
  return best;
}

// One bit of the 64 code page bits in OS/2 and the code page it stands for.
struct CodePageBit {
  int bit;
  int codePage;
};
// ulCodePageRange1 (bits 0-31) and ulCodePageRange2 (32-63).
constexpr CodePageBit kCodePageBits[] = {
    {0, 1252},  {1, 1250},  {2, 1251},  {3, 1253},  {4, 1254},  {5, 1255},  {6, 1256},
    {7, 1257},  {8, 1258},  {16, 874},  {17, 932},  {18, 936},  {19, 949},  {20, 950},
    {21, 1361}, {29, 10000}, {48, 869}, {49, 866},  {50, 865},  {51, 864},  {52, 863},
    {53, 862},  {54, 861},  {55, 860},  {56, 857},  {57, 855},  {58, 852},  {59, 775},
    {60, 737},  {61, 708},  {62, 850},  {63, 437},
};

// Ties a Unicode range bit to a script and to the block in which Load counts the font's mapped
// characters.
struct ScriptBit {
  int bit;  // ulUnicodeRange bit
  ZuScriptCode script;
  uint32_t first, last;  // the script's main block
};
// Scripts whose fonts usually carry only themselves besides basic Latin.
constexpr ScriptBit kScriptBits[] = {
    {10, 24, 0x0530, 0x058F}, {11, 5, 0x0590, 0x05FF},  {13, 4, 0x0600, 0x06FF},
    {71, 86, 0x0700, 0x074F}, {72, 87, 0x0780, 0x07BF}, {15, 9, 0x0900, 0x097F},
    {16, 13, 0x0980, 0x09FF}, {17, 10, 0x0A00, 0x0A7F}, {18, 11, 0x0A80, 0x0AFF},
    {19, 12, 0x0B00, 0x0B7F}, {20, 14, 0x0B80, 0x0BFF}, {21, 15, 0x0C00, 0x0C7F},
    {22, 16, 0x0C80, 0x0CFF}, {23, 17, 0x0D00, 0x0D7F}, {73, 18, 0x0D80, 0x0DFF},
    {24, 21, 0x0E00, 0x0E7F}, {25, 22, 0x0E80, 0x0EFF}, {70, 26, 0x0F00, 0x0FFF},
    {74, 19, 0x1000, 0x109F}, {26, 23, 0x10A0, 0x10FF}, {75, 28, 0x1200, 0x137F},
    {76, 89, 0x13A0, 0x13FF}, {80, 20, 0x1780, 0x17FF}, {81, 27, 0x1800, 0x18AF},
    {83, 88, 0xA000, 0xA48F},
};

// The 128 range bits lie in four words: bit 71 is bit 7 of r[2].
bool Bit(const uint32_t (&r)[4], int bit) { return r[bit / 32] >> (bit % 32) & 1; }

// The character of a Macintosh Roman byte (0 when iconv has none).
uint32_t MacRomanToUnicode(uint8_t byte) {
  // ASCII is the same in Macintosh Roman, so half of the bytes need no converter.
  if (byte < 0x80) return byte;
  iconv_t cd = iconv_open("UTF-32LE", "MACINTOSH");
  if (cd == iconv_t(-1)) return 0;
  char in[1] = {char(byte)};
  char out[4] = {};
  char* src = in;
  char* dst = out;
  size_t srcLeft = 1, dstLeft = 4;
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // Anything but one full UTF-32 unit counts as no mapping, and BuildMaps leaves such a byte out
  // of the Unicode map. Byte 0x8E, for example, gives U+00E9.
  if (r == size_t(-1) || dstLeft != 0) return 0;
  return uint32_t(uint8_t(out[0])) | uint32_t(uint8_t(out[1])) << 8 |
         uint32_t(uint8_t(out[2])) << 16;
}

}  // namespace

int FontFile::CountFaces(const std::string& path) {
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return 0;
  FT_Face face;
  int n = 0;
  // Face index -1 only asks FreeType to identify the file and report its number of faces. A file
  // it cannot read counts as 0 faces, so AddFile's loop does not run.
  if (!FT_New_Face(lib, path.c_str(), -1, &face)) {
    n = int(face->num_faces);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return n;
}

std::unique_ptr<FontFile> FontFile::Open(const std::string& path, int faceIndex) {
  std::unique_ptr<FontFile> f(new FontFile());
  f->fPath = path;
  f->fFaceIndex = faceIndex;
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return nullptr;
  // The library and the face are stored as soon as they exist, so that the early returns free them
  // through the destructor.
  f->fLibrary = lib;
  FT_Face face;
  if (faceIndex < 0 || FT_New_Face(lib, path.c_str(), faceIndex, &face)) return nullptr;
  f->fFace = face;
  if (!f->Load()) return nullptr;
  return f;
}

FontFile::~FontFile() {
  // The face must go first: FT_Done_FreeType also destroys the faces still open in the library,
  // and a later FT_Done_Face would free this one twice.
  if (fFace) FT_Done_Face(AsFace(fFace));
  if (fLibrary) FT_Done_FreeType(static_cast<FT_Library>(fLibrary));
}

bool FontFile::Load() {
  FT_Face face = AsFace(fFace);
  // The name, layout and metric tables read below exist only in sfnt fonts.
  if (!FT_IS_SFNT(face)) return false;
  fNumGlyphs = int(face->num_glyphs);
  // A zero here would make the em conversions divide by zero, hence the fallback of 1000.
  fUnitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
  fAscender = face->ascender;
  fDescender = face->descender;
  fHeight = face->height;
  // The typographic family comes first because it joins weights that the older family name (ID 1)
  // splits up. FreeType's own name is the last resort; the style below follows the same order.
  fFamily = FindName(face, TT_NAME_ID_TYPOGRAPHIC_FAMILY);
  if (fFamily.empty()) fFamily = FindName(face, TT_NAME_ID_FONT_FAMILY);
  if (fFamily.empty() && face->family_name) fFamily = face->family_name;
  fStyle = FindName(face, TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY);
  if (fStyle.empty()) fStyle = FindName(face, TT_NAME_ID_FONT_SUBFAMILY);
  if (fStyle.empty() && face->style_name) fStyle = face->style_name;
  fFull = FindName(face, TT_NAME_ID_FULL_NAME);
  // Family and style joined by a space, or the family alone when there is no style.
  if (fFull.empty()) fFull = fFamily + (fStyle.empty() ? "" : " " + fStyle);
  fPostScript = FindName(face, TT_NAME_ID_PS_NAME);
  if (fPostScript.empty() && FT_Get_Postscript_Name(face)) fPostScript = FT_Get_Postscript_Name(face);

  bool mac = false, other = false;
  for (FT_Int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap cm = face->charmaps[i];
    (cm->platform_id == TT_PLATFORM_MACINTOSH ? mac : other) = true;
    // Encoding 1 becomes page 10001, the numbering that HostFontAccess::IconvName expects. The
    // search below keeps a page from being listed once per cmap.
    int page = 10000 + int(cm->encoding_id);
    if (cm->platform_id == TT_PLATFORM_MACINTOSH &&
        std::find(fMacPages.begin(), fMacPages.end(), page) == fMacPages.end())
      fMacPages.push_back(page);
  }
  // One cmap of any other platform is enough to make this false.
  fMacOnly = mac && !other;
  // FreeType returns 0 on success, so the branch runs only when there is no Unicode cmap. The
  // charmap selected here is the one BuildMaps walks later.
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE)) {
    // Symbol fonts map through their Microsoft symbol cmap.
    fSymbol = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
  }

  for (const char* tag : {"GSUB", "GPOS", "GDEF", "hmtx"}) {
    FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
    FT_ULong len = 0;
    // Called without a buffer, FreeType only reports the table's length. Missing and empty tables
    // are not stored.
    if (FT_Load_Sfnt_Table(face, t, 0, nullptr, &len) || len == 0) continue;
    TableBytes tb{uint32_t(t), std::vector<uint8_t>(len)};
    if (FT_Load_Sfnt_Table(face, t, 0, tb.bytes.data(), &len)) continue;
    fTables.push_back(std::move(tb));
  }
  auto span = [&](const char* tag) {
    // For a table that was not stored this is the empty vector, so the span has size 0.
    const std::vector<uint8_t>& b = Table(ot::MakeTag(tag[0], tag[1], tag[2], tag[3]));
    return ot::Span(b.data(), b.size());
  };
  ot::FaceTables ft;
  ft.gsub = span("GSUB");
  ft.gpos = span("GPOS");
  ft.gdef = span("GDEF");
  ft.hmtx = span("hmtx");
  ft.unitsPerEm = fUnitsPerEm;
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA)))
    ft.numHMetrics = hhea->number_Of_HMetrics;
  // Each full entry of hmtx takes 4 bytes: if hhea claims 300 entries and the table has 1000
  // bytes, the count is cut to 250, so the layout is not told of entries past the end.
  if (ft.numHMetrics > ft.hmtx.Size() / 4) ft.numHMetrics = uint16_t(ft.hmtx.Size() / 4);
  fLayout.reset(new ot::Layout(ft));

  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks a missing OS/2 table with version 0xFFFF.
  fHasOS2 = os2 && os2->version != 0xFFFF;
  if (fHasOS2) {
    uint32_t pages[2] = {uint32_t(os2->ulCodePageRange1), uint32_t(os2->ulCodePageRange2)};
    // Version 0 of the table has no code page fields. In the test below, bit 48 is bit 16 of the
    // second word.
    if (os2->version >= 1)
      for (const CodePageBit& b : kCodePageBits)
        if (pages[b.bit / 32] >> (b.bit % 32) & 1) fCodePages.push_back(b.codePage);
    const uint32_t ranges[4] = {uint32_t(os2->ulUnicodeRange1), uint32_t(os2->ulUnicodeRange2),
                                uint32_t(os2->ulUnicodeRange3), uint32_t(os2->ulUnicodeRange4)};
    // Of the scripts the ranges name, the one the font maps most characters
    // of decides, unless the font is a pan-European one (many Latin
    // letters, a few letters of other scripts), which its code pages
    // describe better.
    BuildMaps();
    // Counts the cmap entries from first to last inclusive by two binary searches, so fCmap must
    // already be sorted. The glyph bounds -1 and INT32_MAX place the searches before and after
    // every entry of the end characters.
    auto mapped = [this](uint32_t first, uint32_t last) {
      auto lo = std::lower_bound(fCmap.begin(), fCmap.end(), std::make_pair(first, int32_t(-1)));
      auto hi = std::upper_bound(fCmap.begin(), fCmap.end(), std::make_pair(last, INT32_MAX));
      return int(hi - lo);
    };
    int latin = mapped(0x00C0, 0x024F) + mapped(0x1E00, 0x1EFF);
    int best = 0;
    ZuScriptCode bestScript = 0;
    for (const ScriptBit& b : kScriptBits)
      if (Bit(ranges, b.bit)) {
        int n = mapped(b.first, b.last);
        // On equal counts the script listed earlier in kScriptBits stays.
        if (n > best) {
          best = n;
          bestScript = b.script;
        }
      }
    // At least 16 mapped characters are needed, so a few stray letters do not decide the script. A
    // font with 200 Arabic and 100 such Latin letters takes the Arabic entry; with 300 Latin ones
    // it goes to the code pages.
    if (best >= 16 && latin < 300) {
      fScript = bestScript;
    } else {
      struct PageScript { int page; ZuScriptCode script; };
      static constexpr PageScript kPageScripts[] = {
          {1252, 0}, {1250, 29}, {932, 1}, {950, 2}, {949, 3}, {936, 25}, {1256, 4},
          {1255, 5}, {1253, 6},  {1251, 7}, {874, 21}, {1258, 30}};
      fScript = 0;
      // The first page of the table that the font claims decides: a font with both 1252 and 1251
      // gets script 0, not 7.
      for (const PageScript& ps : kPageScripts)
        if (std::find(fCodePages.begin(), fCodePages.end(), ps.page) != fCodePages.end()) {
          fScript = ps.script;
          break;
        }
    }
  }
  return true;
}

const std::vector<uint8_t>& FontFile::Table(uint32_t tag) const {
  // Static, so that the reference returned for a missing table stays valid after the call.
  static const std::vector<uint8_t> kEmpty;
  for (const TableBytes& t : fTables)
    if (t.tag == tag) return t.bytes;
  return kEmpty;
}

void FontFile::BuildMaps() const {
  // Threads that arrive during the build wait for it to finish. The body takes fFaceMutex, so a
  // caller must not already hold it or it would deadlock.
  std::call_once(fMapOnce, [this] {
    std::lock_guard<std::mutex> hold(fFaceMutex);
    FT_Face face = AsFace(fFace);
    fReverse.assign(size_t(fNumGlyphs), 0);
    if (fMacOnly) {
      // Its bytes are Macintosh text: the Roman cmap when there is one.
      FT_CharMap roman = nullptr;
      // Takes the first charmap for want of a better one and replaces it when a Roman one comes
      // up.
      for (FT_Int i = 0; i < face->num_charmaps; ++i)
        if (!roman || face->charmaps[i]->encoding_id == TT_MAC_ID_ROMAN)
          roman = face->charmaps[i];
      FT_Set_Charmap(face, roman);
    }
    FT_UInt g = 0;
    // FreeType walks the codes in ascending order and sets g to 0 at the end, which also ends the
    // loop at once for an empty cmap.
    for (FT_ULong c = FT_Get_First_Char(face, &g); g != 0; c = FT_Get_Next_Char(face, c, &g)) {
      uint32_t code = uint32_t(c);
      // Codes below U+0100 come earlier in the walk, so when a font maps both U+0041 and U+F041,
      // the latter overwrites byte 0x41.
      if (fSymbol && code >= 0xF000 && code <= 0xF0FF) fByteGlyph[code - 0xF000] = int32_t(g);
      if (fSymbol && code < 0x100 && fByteGlyph[code] == 0) fByteGlyph[code] = int32_t(g);
      if (fMacOnly) {
        if (code > 0xFF) continue;
        // Stored under the raw byte before the code is translated, so a byte without a Unicode
        // character still finds its glyph.
        fByteGlyph[code] = int32_t(g);
        code = MacRomanToUnicode(uint8_t(code));
        if (code == 0) continue;
      }
      fCmap.push_back({code, int32_t(g)});
      // The first code to reach a glyph is kept: a glyph mapped from both U+0020 and U+00A0
      // answers U+0020. A value of 0 means no character.
      if (g < fReverse.size() && fReverse[g] == 0) fReverse[g] = code;
    }
    // GlyphOf and the counting in Load search this list by halves, which needs it in code order.
    std::sort(fCmap.begin(), fCmap.end());
    // The direct array of the BMP; a glyph beyond 16 bits (not in a valid
    // font) leaves the BMP to the search.
    bool fits = true;
    for (const auto& e : fCmap) fits = fits && uint32_t(e.second) <= 0xFFFF;
    if (fits) {
      fBmp.assign(0x10000, 0);
      for (const auto& e : fCmap)
        if (e.first <= 0xFFFF) fBmp[e.first] = uint16_t(e.second);
    }
    fMapsBuilt.store(true, std::memory_order_release);
  });
}

int32_t FontFile::GlyphOf(uint32_t codePoint) const {
  // The acquire load pairs with the release store at the end of BuildMaps: a thread that sees true
  // also sees the finished maps and can skip the call_once.
  if (!fMapsBuilt.load(std::memory_order_acquire)) BuildMaps();
  auto find = [this](uint32_t c) -> int32_t {
    // The direct array is empty when some glyph did not fit into 16 bits; the search below then
    // serves the BMP as well.
    if (c <= 0xFFFF && !fBmp.empty()) return fBmp[c];
    auto it = std::lower_bound(fCmap.begin(), fCmap.end(), std::make_pair(c, int32_t(-1)));
    return it != fCmap.end() && it->first == c ? it->second : 0;
  };
  int32_t g = find(codePoint);
  // Symbol fonts map their bytes at U+F000 and up.
  if (g == 0 && fSymbol && codePoint < 0x100) g = find(0xF000 + codePoint);
  return g;
}

int32_t FontFile::GlyphOfByte(uint8_t byte) const {
  BuildMaps();
  return MapsBytes() ? fByteGlyph[byte] : 0;
}

int FontFile::ByteOfGlyph(int32_t glyph) const {
  if (glyph <= 0 || !MapsBytes()) return -1;
  BuildMaps();
  // Answers the lowest byte when several map to the glyph. Glyph 0 is refused above because it
  // stands for bytes without a mapping.
  for (int b = 0; b < 256; ++b)
    if (fByteGlyph[b] == glyph) return b;
  return -1;
}

uint32_t FontFile::CharOf(int32_t glyph) const {
  if (glyph <= 0 || glyph >= fNumGlyphs) return 0;
  BuildMaps();
  return fReverse[size_t(glyph)];
}

float FontFile::AdvanceEm(int32_t glyph) const {
  if (glyph < 0 || glyph >= fNumGlyphs) return 0;
  // The layout gives font units: 1229 units at 2048 per em is about 0.6.
  return float(fLayout->Advance(glyph)) / float(fUnitsPerEm);
}

bool FontFile::BoxEm(int32_t glyph, float* left, float* top, float* right, float* bottom) const {
  if (glyph < 0 || glyph >= fNumGlyphs) return false;
  // Held until the metrics have been read, because every load overwrites the face's single glyph
  // slot.
  std::lock_guard<std::mutex> hold(fFaceMutex);
  FT_Face face = AsFace(fFace);
  // Without scaling the metrics come in font units, which the division below turns into em.
  // FreeType's y axis points up and the box's down: at 1000 units per em, a bearing of 700 and a
  // height of 900 give top -0.7 and bottom 0.2.
  if (FT_Load_Glyph(face, FT_UInt(glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
    return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  float u = float(fUnitsPerEm);
  *left = float(m.horiBearingX) / u;
  *right = float(m.horiBearingX + m.width) / u;
  *top = -float(m.horiBearingY) / u;
  *bottom = float(m.height - m.horiBearingY) / u;
  return true;
}

std::string FontFile::GlyphName(int32_t glyph) const {
  if (glyph < 0 || glyph >= fNumGlyphs) return std::string();
  char name[128] = "";
  {
    std::lock_guard<std::mutex> hold(fFaceMutex);
    FT_Face face = AsFace(fFace);
    if (!FT_HAS_GLYPH_NAMES(face) || FT_Get_Glyph_Name(face, FT_UInt(glyph), name, sizeof name))
      name[0] = 0;
  }
  // Covers fonts without glyph names, a failed lookup and an empty name alike, so a glyph in range
  // always gets a non-empty answer.
  if (name[0] == 0) return "gid" + std::to_string(glyph);
  return name;
}

void FontFile::MetricsEm(float* ascent, float* descent, float* leading) const {
  float u = float(fUnitsPerEm);
  *ascent = -float(fAscender) / u;
  *descent = float(-fDescender) / u;
  // The leading is what the line height exceeds ascender and descender by, never below 0. With
  // 800, -200, a height of 1200 and 1000 units per em, the ascent is -0.8, the descent 0.2 and the
  // leading 0.2; the ascent is negative because y grows downwards.
  int gap = fHeight - (fAscender - fDescender);
  *leading = float(gap > 0 ? gap : 0) / u;
}

}  // namespace zuhost
