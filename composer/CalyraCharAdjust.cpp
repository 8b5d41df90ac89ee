// Engines map characters to glyphs through GetAdjustedCodeInfo: it applies
// the style's digit substitution, capitalization and mirroring, picks the
// font that has the character and answers that font's record, or null
// after asking for a font switch.
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuUnicodeData.h"

namespace {

constexpr uint8_t kEnd = 255;

// Font search orders for digits, by prefer-others, complementary allowed
// and fallback allowed: 0 the slice's main font, 1 the complementary font,
// 2 the fallback font of the digit set's script.
constexpr uint8_t kScenarios[8][3] = {
    {0, kEnd, kEnd}, {0, 2, kEnd}, {0, 1, kEnd}, {0, 1, 2},
    {0, kEnd, kEnd}, {2, 0, kEnd}, {1, 0, kEnd}, {1, 2, 0},
};

struct CasePair {
  unsigned int fFrom, fTo;
};

// Uppercase of Greek letters whose Unicode uppercase takes several
// characters: the capital with the diacritics it keeps. Sorted by fFrom.
constexpr CasePair kGreekUpperCase[] = {
#include "composer/generated/CalyraGreekUpperCase.inc"
};
constexpr int kGreekPairs = int(sizeof kGreekUpperCase / sizeof kGreekUpperCase[0]);

constexpr unsigned int kDottedCapitalI = 0x130, kDotlessSmallI = 0x131;
constexpr int kTurkish = 41, kHebrew = 21;

bool IsAsciiDigit(unsigned int c) { return c >= '0' && c <= '9'; }

// The first code point of a case mapping; ch itself when there is none.
unsigned int CaseMapping(unsigned int ch, ZuUDProperty property) {
  uint32_t list[8] = {};
  int size = int(sizeof list);
  if (ZuUDGetCharacterProperty(ch, property, list, &size) != kZuUDOK || size < 4) return ch;
  return list[0] ? list[0] : ch;
}

unsigned int Lowercase(unsigned int ch, int language) {
  if (language == kTurkish) {
    if (ch == 'I') return kDotlessSmallI;
    if (ch == kDottedCapitalI) return 'i';
  }
  return CaseMapping(ch, ZuUDLowercase);
}

unsigned int Uppercase(unsigned int ch, int language) {
  if (language == kTurkish) {
    if (ch == 'i') return kDottedCapitalI;
    if (ch == kDotlessSmallI) return 'I';
  }
  if (ch >= kGreekUpperCase[0].fFrom && ch <= kGreekUpperCase[kGreekPairs - 1].fFrom)
    for (const CasePair& pair : kGreekUpperCase)
      if (pair.fFrom == ch) return pair.fTo;
  return CaseMapping(ch, ZuUDTitlecase);
}

bool HasGlyph(const CodeInfo* info) { return info && info->GetNominalGlyphID() != -1; }

}  // namespace

short CalyraImpl::GetScriptFromSet(const ZuDigitSet& set) {
  // The script whose fonts hold each set's digits; sets without a script of
  // their own (0, 1 and unknown ones) are Roman.
  static constexpr short kScripts[19] = {0, 0, 4, 4, 4, 21, 22, 9, 13, 10,
                                         11, 12, 14, 15, 16, 17, 26, 20, 19};
  return set >= 0 && set <= 18 ? kScripts[set] : 0;
}

CodeInfo* CalyraImpl::GetAdjustedCodeInfo(unsigned int& ch, int index, float& scale) {
  scale = 1.0f;
  int n = fUnicodes.Size();
  if (!fMainFont || index < 0 || index >= n) {
    fNextCompIndex = 0;
    return nullptr;
  }
  bool digit = IsAsciiDigit(ch) || ch == '%' ||
               (ch == '.' && index > 0 && index + 1 < n && IsAsciiDigit(fUnicodes[index - 1]) &&
                IsAsciiDigit(fUnicodes[index + 1]));
  if (digit && !fMainFont->IsDingbatFont()) return SubstituteDigit(ch, index);

  void* style = index < fStyles.Size() ? fStyles[index] : nullptr;
  int caps = fStyleClient ? fStyleClient->GetStyleCapitalization(style) : 0;
  int language = fLanguage & 0xFF;
  auto fontHas = [this](IZuFont::ScriptSupportSelector selector) {
    return fRunFont && fRunFont->ProbeBasicSupport(fScript, selector) == IZuFont::kSupportFont;
  };
  if (caps == 4) {
    ch = Lowercase(ch, language);
  } else if (caps == 1 || caps == 2 || caps == 3 || caps == 5) {
    unsigned int upper = Uppercase(ch, language);
    if (upper == ch) {
      if (caps == 3) {
        unsigned int lower = Lowercase(ch, language);
        if (lower != upper && !fontHas(IZuFont::kSelCapsToSmallCaps)) {
          if (fontHas(IZuFont::kSelSmallCaps))
            ch = lower;
          else
            scale = GetSmallcapScale(fStyle);
        }
      }
    } else if (caps == 2) {
      ch = upper;
    } else if (caps == 1 || caps == 3) {
      if (!fontHas(IZuFont::kSelSmallCaps)) {
        ch = upper;
        scale = GetSmallcapScale(fStyle);
      }
    } else {
      // Title case: the line starts after the hidden characters, which
      // shaping keeps at its front.
      int lineStart = fHiddenPositions.Size();
      if (index == lineStart ||
          (index > 0 && index - 1 < fJustificationData.Size() &&
           fJustificationData[index - 1].fCharType == kCalyraCharWordSpace))
        ch = upper;
    }
  }

  fNextCompIndex = 0;
  CodeInfo* info = fMainFont->GetCodeInfo(ch);
  if (index < fLevels.Size() && (fLevels[index] & 1) && fStyleClient &&
      fStyleClient->IsStyleMirroring(style) && !fMainFont->IsDingbatFont() &&
      info->GetSymetric() != 0) {
    ch = info->GetSymetric();
    info = fMainFont->GetCodeInfo(ch);
  }
  if (!HasGlyph(info) && UseComplementaryFont(fStyle) && SetupComplementaryFont(-1)) {
    CodeInfo* other = fExtraFont->GetCodeInfo(ch);
    if (HasGlyph(other)) {
      if (fCompIndex == 1) return other;
      fNextCompIndex = 1;
      return nullptr;
    }
  }
  IZuFontInfo* fontInfo = Info();
  if (!HasGlyph(info) && UseScriptFallback(fStyle) && fontInfo &&
      !fontInfo->CheckScriptSupport(fSliceFontDict, fScript) &&
      SetupComplementaryFont(short(fScript > 0 ? fScript : 0))) {
    CodeInfo* other = fExtraFont->GetCodeInfo(ch);
    if (HasGlyph(other)) {
      int wanted = fScript >= 1 ? -1 - fScript : -1;
      if (fCompIndex == wanted) return other;
      fNextCompIndex = int8_t(wanted);
      return nullptr;
    }
  }
  if (fCompIndex == 0) return info;
  fNextCompIndex = 0;
  return nullptr;
}

CodeInfo* CalyraImpl::SubstituteDigit(unsigned int& ch, int index) {
  void* style = index >= 0 && index < fStyles.Size() ? fStyles[index] : nullptr;
  int set = int(GetDigitSubstitution(style));
  // A set the library does not know shows Western digits.
  if (set < -1 || set > 18) set = 1;
  bool preferOthers = false;
  IZuFontInfo* fontInfo = Info();
  if (set == 0 || set == -1) {
    int language = (fStyleClient ? fStyleClient->GetStyleLanguage(style) : 0) & 0xFF;
    set = int(ZuPlatformUtils::LanguageToDigitSet(uint16_t(language), set == -1));
    if (set < 0 || set > 18) set = 1;
    if (language == kHebrew)
      preferOthers = !fontInfo || fontInfo->GetWritingScript(fSliceFontDict) != 5;
  }
  int row = (preferOthers ? 4 : 0) + (UseComplementaryFont(fStyle) ? 2 : 0) +
            (UseScriptFallback(fStyle) ? 1 : 0);
  CalyraFont* chosen = nullptr;
  for (;;) {
    for (int k = 0; k < 3 && kScenarios[row][k] != kEnd && !chosen; ++k) {
      int code = kScenarios[row][k];
      CalyraFont* candidate = nullptr;
      if (code == 0) {
        candidate = fMainFont;
      } else if (code == 1) {
        if (!SetupComplementaryFont(-1)) continue;
        if (preferOthers && fontInfo && fontInfo->GetWritingScript(fExtraFontDict) != 5 &&
            fMainFont->ProbeDigitSupport(ZuDigitSet(set)))
          continue;
        candidate = fExtraFont;
      } else {
        short script = GetScriptFromSet(ZuDigitSet(set));
        if (!SetupComplementaryFont(script)) continue;
        candidate = fExtraFont;
        code = -1 - script;
      }
      if (!candidate || !candidate->ProbeDigitSupport(ZuDigitSet(set))) continue;
      if (fCompIndex != code) {
        fNextCompIndex = int8_t(code);
        return nullptr;
      }
      chosen = candidate;
    }
    if (chosen) break;
    if (set == 1) {
      // The digit stays as it is, in the main font: in a sub-slice of
      // another font that means switching back first.
      if (fCompIndex != 0) {
        fNextCompIndex = 0;
        return nullptr;
      }
      return fMainFont->GetCodeInfo(ch);
    }
    set = 1;
  }
  if (set == 3 && fRunFont && fRunFont->ProbeDigitSupport(ZuDigitSet(4))) set = 4;
  const unsigned int* table = fScriptObj ? fScriptObj->GetDigitSet(ZuDigitSet(set)) : ZuDigitTable(ZuDigitSet(set));
  ch = ch == '%' ? table[10] : ch == '.' ? table[11] : table[ch & 0xF];
  CodeInfo* info = chosen->GetCodeInfo(ch);
  if (ch == 0x66B && !HasGlyph(info) && fRunFont) {
    ch = ',';
    info = fRunFont->GetCodeInfo(ch);
  }
  return info;
}
