/*
 * Parses a syllable first and emits it afterwards, because a later mark can still change the
 * consonant's form. The derived engine is asked through virtual calls for categories, the adjusted
 * consonant, the NIKHAHIT and each mark's variant. Where no syllable starts, the general engine
 * takes the character.
 */
#include "scripts/sea/ZuSouthEastAsianScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "scripts/sea/ZuSyllableGroup.h"
#include "zuvari/ZuSubstitutionLog.h"

bool IsJoiner(unsigned int ch) { return ch == 0x200C || ch == 0x200D; }

bool ZuSouthEastAsianScript::RunFontHas(unsigned int ch) const {
  CalyraFont* font = fShaper ? fShaper->GetCalyraFont() : nullptr;
  if (!font) return false;
  int glyph = font->GetNominalGlyphID(ch);
  return glyph >= 0 && glyph != font->GetNotDefGlyphID();
}

bool ZuSouthEastAsianScript::GetCharType(int index, unsigned int& ch,
                                         unsigned short& type) {
  CalyraImpl* c = fShaper;
  if (index < 0 || index >= c->CurrentRunStart() + c->CurrentRunCount()) return false;
  ch = c->GetUnicode(index);
  if (IsJoiner(ch)) {
    type = kSEAJoiner;
    return true;
  }
  // A letter of another page is reported as found, but its type matches nothing the parser
  // accepts, so it ends the syllable.
  if ((ch & 0xFF80) != GetUnicodePage()) {
    type = kSEAOtherLetter;
    return true;
  }
  float scale = 1.0f;
  if (!c->GetAdjustedCodeInfo(ch, index, scale)) return false;
  type = GetLetterCategory(int(ch & 0x7F));
  return type != 0;
}

void ZuSouthEastAsianScript::ParseSyllable(int index, int& end, unsigned int& consonant,
                                           unsigned int& nikhahit) {
  end = index;
  nikhahit = 0;
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!GetCharType(end, ch, type) || type != kSEAConsonant) return;
  consonant = ch;
  ++end;
  // Marks without limit would make a group the log cannot hold: the
  // syllable ends before the character that would pass the longest.
  while (end - index < kMaxSyllable && GetCharType(end, ch, type) &&
         (type == kSEAVowelSign || type == kSEAToneMark)) {
    // In Thai, U+0E0D followed by U+0E38 becomes U+F70F here, and the later choices of NIKHAHIT
    // and variants see that form.
    AdjustConsonant(consonant, ch);
    ++end;
  }
  if (end - index < kMaxSyllable && GetCharType(end, ch, type) && type == kSEASaraAm) {
    ++end;
    nikhahit = GetNikhahit(consonant);
  }
}

int ZuSouthEastAsianScript::GetNextClusterNominalGlyphs(int index, int outIndex) {
  CalyraImpl* c = fShaper;
  if (!c) return -1;
  int end = index;
  unsigned int consonant = 0, nikhahit = 0;
  ParseSyllable(index, end, consonant, nikhahit);
  if (end == index) return ZuScript::GetNextClusterNominalGlyphs(index, outIndex);

  SubstitutionLog& log = c->GetLog();
  int logOutput = log.GetOutputCount();
  auto emit = [&](unsigned int ch, int at, bool withRecord) {
    float scale = 1.0f;
    CodeInfo* info = c->GetAdjustedCodeInfo(ch, at, scale);
    return c->AppendNominalForm(info, scale, withRecord);
  };
  if (emit(consonant, index, true) != 0) return -1;
  bool upperTaken = false;
  if (nikhahit != 0) {
    // Gets no record of its own, as SARA AM is one input character with two glyphs; the record
    // comes with its SARA AA in the loop below.
    if (emit(nikhahit, index + 1, false) != 0) return -1;
    // Tells GetVariant that a mark already sits above the consonant.
    upperTaken = true;
  }
  for (int p = index + 1; p < end; ++p) {
    unsigned int mark = GetVariant(consonant, c->GetUnicode(p), upperTaken);
    if (emit(mark, p, true) != 0) return -1;
  }
  // Without a NIKHAHIT the loop gives one glyph per input character and no group is needed. With
  // one, consonant, tone mark and SARA AM make 3 inputs and 4 glyphs.
  if (nikhahit != 0) {
    // Tail glyphs appended on the way are already in the log: the group
    // covers them too.
    int covered = (end - index) + (log.GetOutputCount() - logOutput);
    if (RecordSyllableGroup(log, covered, outIndex, c->GetNumStrikes() - outIndex) != 0) {
      c->FailFromEngine(kZuErrNoMemory);
      return -1;
    }
  }
  return end;
}
