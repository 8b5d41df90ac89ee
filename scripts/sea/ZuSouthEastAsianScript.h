// The South-East Asian engine base of Thai and Lao: a syllable is a
// consonant, its vowel signs and tone marks, and an optional SARA AM, which
// splits into a NIKHAHIT after the consonant and a SARA AA at its own place.
// The derived engines give the code page, the letter categories, the
// NIKHAHIT and the choice of mark variants.
#pragma once

#include <cstdint>

#include "composer/CalyraScript.h"

// Letter categories of the syllable parser.
enum SouthEastAsianCharType : uint16_t {
  kSEANone = 0,
  kSEASpacingVowel = 0x0002,
  kSEAConsonant = 0x0004,
  kSEAOtherLetter = 0x0010,
  kSEAVowelSign = 0x0020,  // above or below
  kSEAToneMark = 0x0040,
  kSEAPunctuation = 0x0080,
  kSEADigit = 0x0100,
  kSEAJoiner = 0x0400,  // ZWNJ, ZWJ
  kSEASaraAm = 0x1000,
};

// ZWNJ and ZWJ.
bool IsJoiner(unsigned int ch);

class ZuSouthEastAsianScript : public ZuScript {
 public:
  // The longest syllable in input characters: with SARA AM its group gains
  // one glyph and a group holds at most 255.
  static constexpr int kMaxSyllable = 254;

  explicit ZuSouthEastAsianScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuSouthEastAsianScript() override = default;

  void Reset() override {}
  int GetNextClusterNominalGlyphs(int index, int outIndex) override;
  int GetDiacPositionRule(unsigned int base, unsigned int mark) const override {
    return kDiacNoAdjustment;
  }

  virtual void AdjustConsonant(unsigned int& consonant, unsigned int mark) {}
  virtual unsigned int GetNikhahit(unsigned int consonant) = 0;
  virtual unsigned int GetVariant(unsigned int consonant, unsigned int mark,
                                  bool& upperTaken) = 0;
  virtual unsigned int GetUnicodePage() const = 0;
  virtual SouthEastAsianCharType GetLetterCategory(int offset) = 0;
  virtual unsigned int GetMarkVariant(unsigned int mark, int column) const { return 0; }

  // The category of the character at index (false: past the run, not a
  // letter, or another font must take it); ch becomes the adjusted
  // character.
  bool GetCharType(int index, unsigned int& ch, unsigned short& type);
  // end = index when no syllable starts at index.
  void ParseSyllable(int index, int& end, unsigned int& consonant,
                     unsigned int& nikhahit);

 protected:
  // Whether the run font maps ch to a glyph of its own.
  bool RunFontHas(unsigned int ch) const;
};
