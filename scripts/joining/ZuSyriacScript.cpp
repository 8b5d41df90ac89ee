/*
 * Extends the joining pass with the special Syriac alaph forms. ComputeCursivity lets the base
 * class fill the shaping buffer first, then walks the same run again and replaces some isolated
 * and final forms, looking at the letters on both sides. CursivityFormToOTTag gives the added
 * forms their tags.
 */
#include "scripts/joining/ZuSyriacScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"

// The order must follow the enum from kCursivityAlaphFinal2 on, since the index is the form minus
// 5: form 7 reads entry 2, "med2".
const ZuOTTag ZuSyriacScript::fCursivityTags[3] = {ZuMakeOTTag("fin2"), ZuMakeOTTag("fin3"),
                                                   ZuMakeOTTag("med2")};

const unsigned int ZuSyriacScript::fCharsUsedInSyriac[18] = {
    0x0303, 0x0304, 0x0306, 0x0307, 0x030A, 0x0320, 0x0323, 0x0324, 0x0325,
    0x032D, 0x032E, 0x0330, 0x0331, 0x060C, 0x061B, 0x061F, 0x0621, 0x0640};

bool ZuSyriacScript::UsedInSyriac(unsigned int ch) {
  if ((ch >= 0x064B && ch <= 0x0655) || (ch >= 0x0660 && ch <= 0x0670)) return true;
  for (unsigned int used : fCharsUsedInSyriac)
    if (used == ch) return true;
  return false;
}

bool ZuSyriacScript::IsCharCompatible(short& runScript, unsigned int ch) const {
  if (ZuScript::IsCharCompatible(runScript, ch)) return true;
  return runScript == GetScriptID() && UsedInSyriac(ch);
}

ZuOTTag ZuSyriacScript::CursivityFormToOTTag(int form) const {
  ZuOTTag tag = ZuCursiveScript::CursivityFormToOTTag(form);
  if (tag == 0 && form >= kCursivityAlaphFinal2 && form <= kCursivityAlaphMedial2)
    tag = fCursivityTags[form - kCursivityAlaphFinal2];
  return tag;
}

void ZuSyriacScript::ComputeCursivity(int start, int count, unsigned short language) {
  ZuCursiveScript::ComputeCursivity(start, count, language);
  CalyraImpl* c = fShaper;
  CalyraFont* font = c ? c->GetCalyraFont() : nullptr;
  ZuVector<int>* formsVector = c ? &c->GetShapingBuffer() : nullptr;
  // The base class empties the buffer when it cannot compute, so the size test keeps the loop from
  // indexing missing forms.
  if (!font || !formsVector || formsVector->Size() != count || count <= 0) return;
  ZuVector<int>& forms = *formsVector;
  const ZuRealGlyphPoint* strikes = c->GetStrikes();
  int end = start + count;
  if (end > c->GetNumStrikes()) end = c->GetNumStrikes();
  bool afterDalath = false, afterSyriacLetter = false;
  for (int i = start; i < end; ++i) {
    GlyphInfo* g = font->GetGlyphInfo(strikes[i].fGlyphID);
    if (g->IsDiac()) continue;
    if (g->GetAllographID(1) == -1) {
      afterDalath = afterSyriacLetter = false;
      continue;
    }
    if (afterSyriacLetter && g->IsAlaphLike()) {
      // Marks after the alaph are skipped, so that the next real glyph decides whether the word
      // goes on.
      int j = i + 1;
      while (j < end && font->GetGlyphInfo(strikes[j].fGlyphID)->IsDiac()) ++j;
      bool letterFollows = j < end && font->GetGlyphInfo(strikes[j].fGlyphID)->IsSyriacLetter();
      int& form = forms[i - start];
      // An alaph joined to the letter before it becomes "med2" when a Syriac letter follows. An
      // unjoined one at the end of a word becomes "fin3" after a dalath-like letter and "fin2"
      // after others; the remaining cases keep the base form.
      if (letterFollows && form == kCursivityFinal)
        form = kCursivityAlaphMedial2;
      else if (!letterFollows && form == kCursivityIsolated)
        form = afterDalath ? kCursivityAlaphFinal3 : kCursivityAlaphFinal2;
    }
    // Set last, so the tests above see the preceding letter and not the current one.
    afterDalath = g->IsDalatLike();
    afterSyriacLetter = g->IsSyriacLetter();
  }
}

IZuScript* MakeZuSyriacScript(CalyraImpl* composer) {
  return new ZuSyriacScript(composer);
}
