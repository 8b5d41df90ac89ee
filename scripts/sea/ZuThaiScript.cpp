#include "scripts/sea/ZuThaiScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"

namespace {
#include "scripts/sea/generated/ZuSeaTables.inc"

constexpr int kTall = 0x1, kDescender = 0x2;
constexpr unsigned int kNikhahit = 0x0E4D, kSaraAa = 0x0E32;
}  // namespace

// Rows U+0E31..U+0E4D.
const uint16_t ZuThaiScript::fThaiVariants[29][3] = {
    {0, 0xF710, 0xF710},       // U+0E31
    {0, 0, 0},                 // U+0E32
    {0, 0, 0},                 // U+0E33
    {0, 0xF701, 0xF701},       // U+0E34
    {0, 0xF702, 0xF702},       // U+0E35
    {0, 0xF703, 0xF703},       // U+0E36
    {0, 0xF704, 0xF704},       // U+0E37
    {0xF718, 0, 0},            // U+0E38
    {0xF719, 0, 0},            // U+0E39
    {0xF71A, 0, 0},            // U+0E3A
    {0, 0, 0},                 // U+0E3B
    {0, 0, 0},                 // U+0E3C
    {0, 0, 0},                 // U+0E3D
    {0, 0, 0},                 // U+0E3E
    {0, 0, 0},                 // U+0E3F
    {0, 0, 0},                 // U+0E40
    {0, 0, 0},                 // U+0E41
    {0, 0, 0},                 // U+0E42
    {0, 0, 0},                 // U+0E43
    {0, 0, 0},                 // U+0E44
    {0, 0, 0},                 // U+0E45
    {0, 0, 0},                 // U+0E46
    {0, 0xF712, 0xF712},       // U+0E47
    {0xF70A, 0xF713, 0xF705},  // U+0E48
    {0xF70B, 0xF714, 0xF706},  // U+0E49
    {0xF70C, 0xF715, 0xF707},  // U+0E4A
    {0xF70D, 0xF716, 0xF708},  // U+0E4B
    {0xF70E, 0xF717, 0xF709},  // U+0E4C
    {0, 0xF711, 0xF711},       // U+0E4D
};

SouthEastAsianCharType ZuThaiScript::GetLetterCategory(int offset) {
  return offset >= 0 && offset < 128 ? SouthEastAsianCharType(kThaiLetterCategories[offset]) : kSEANone;
}

void ZuThaiScript::AdjustConsonant(unsigned int& consonant, unsigned int mark) {
  unsigned int low = mark & 0x7F;
  if (low != 0x38 && low != 0x39 && low != 0x3A) return;
  // The descender-less forms; a font without them gets the plain
  // consonants' glyphs under these code points when it is opened.
  if (consonant == 0x0E0D) consonant = 0xF70F;
  else if (consonant == 0x0E10) consonant = 0xF700;
}

bool ZuThaiScript::FontPositionsMarks() const {
  CalyraFont* font = fShaper ? fShaper->GetCalyraFont() : nullptr;
  return font && font->ProbeBasicSupport(fShaper->CurrentScript(), IZuFont::kSelMarkPositioning) ==
                     IZuFont::kSupportFont;
}

unsigned int ZuThaiScript::Available(unsigned int variant, unsigned int mark) const {
  // A font with neither mark positioning nor the private-use glyphs shows
  // the plain mark rather than .notdef.
  if (variant == mark || !RunFontHas(variant)) return mark;
  // The character database knows nothing of the private-use code points,
  // so in a font without glyph classes the variant would keep its advance
  // and push the next consonant away: it is a mark as the plain one is.
  CalyraFont* font = fShaper->GetCalyraFont();
  GlyphInfo* drawn = font->GetGlyphInfo(font->GetNominalGlyphID(variant));
  int plainGlyph = font->GetNominalGlyphID(mark);
  if (drawn && !drawn->IsDiac() && plainGlyph >= 0 && plainGlyph != font->GetNotDefGlyphID()) {
    GlyphInfo* plain = font->GetGlyphInfo(plainGlyph);
    if (plain && plain->IsDiac()) {
      drawn->SetClass(GlyphInfo::kIsDiac);
      drawn->SetGlyphClass(plain->GetGlyphClass());
    }
  }
  return variant;
}

namespace {
int HolderOf(unsigned int consonant) {
  if (consonant == 0xF700 || consonant == 0xF70F) return 4;
  return consonant >= 0x0E00 && consonant < 0x0E60 ? kThaiDiacHolderProps[consonant - 0x0E00] : 0;
}
int ClassOf(unsigned int mark) {
  return mark >= 0x0E00 && mark < 0x0E60 ? kThaiDiacProps[mark - 0x0E00] : 0;
}
}  // namespace

unsigned int ZuThaiScript::GetNikhahit(unsigned int consonant) {
  if (FontPositionsMarks() || !(HolderOf(consonant) & kTall)) return kNikhahit;
  return Available(GetMarkVariant(kNikhahit, 2), kNikhahit);
}

unsigned int ZuThaiScript::GetVariant(unsigned int consonant, unsigned int mark,
                                      bool& upperTaken) {
  int holder = HolderOf(consonant);
  int cls = ClassOf(mark);
  if (cls == 0) {
    upperTaken = false;
    return kSaraAa;
  }
  if (cls > 6 || FontPositionsMarks()) return mark;
  unsigned int out = mark;
  switch (cls) {
    case 1:
    case 2:
    case 4:
    case 6:
      if (holder & kTall)
        out = GetMarkVariant(mark, upperTaken ? 1 : 2);
      else if (!upperTaken)
        out = GetMarkVariant(mark, 0);
      upperTaken = true;
      break;
    case 3:
    case 5:
      if (holder & kDescender) out = GetMarkVariant(mark, 0);
      break;
  }
  return Available(out, mark);
}

unsigned int ZuThaiScript::GetMarkVariant(unsigned int mark, int column) const {
  if (mark < 0x0E31 || mark > 0x0E4D || column < 0 || column > 2) return mark;
  unsigned int v = fThaiVariants[mark - 0x0E31][column];
  return v ? v : mark;
}

IZuScript* MakeZuThaiScript(CalyraImpl* composer) { return new ZuThaiScript(composer); }
