/*
 * Decides which characters an Arabic run may hold and ranks its joins for justification.
 * PrepareJustification refines the connection class 1 that ZuCursiveScript::ComputeCursivity
 * writes into the records, so it has to run after that step.
 */
#include "scripts/joining/ZuArabicScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"

bool ZuArabicScript::UsedInArabic(unsigned int ch) {
  // The private-use characters of Arabic fonts.
  if (ch >= 0xF600 && ch <= 0xF6FF) return true;
  switch (ch) {
    case 0x0021: case 0x0024: case 0x0028: case 0x0029: case 0x002A:
    case 0x002B: case 0x002D: case 0x002E: case 0x002F: case 0x003A:
    case 0x005B: case 0x005D: case 0x007B: case 0x007D: case 0x00AB:
    case 0x00BB: case 0x00F7: case 0xFD3D: case 0xFDFD:
      return true;
    default:
      return false;
  }
}

bool ZuArabicScript::IsCharCompatible(short& runScript, unsigned int ch) const {
  if (ZuScript::IsCharCompatible(runScript, ch)) return true;
  // The extra characters extend a run that is already Arabic; by themselves they do not make a run
  // Arabic.
  return runScript == GetScriptID() && UsedInArabic(ch);
}

void ZuArabicScript::PrepareJustification(int start, int count) {
  CalyraImpl* c = fShaper;
  CalyraFont* font = c ? c->GetCalyraFont() : nullptr;
  if (!font || start < 0 || count <= 0) return;
  ZuVector<JustificationData>& records = c->GetJustificationDataVector();
  const ZuRealGlyphPoint* strikes = c->GetStrikes();
  int end = start + count;
  if (end > c->GetNumStrikes()) end = c->GetNumStrikes();
  if (end > records.Size()) end = records.Size();
  bool afterSeen = false, afterKaf = false;
  for (int i = start; i < end; ++i) {
    GlyphInfo* g = font->GetGlyphInfo(strikes[i].fGlyphID);
    // Marks leave both flags alone, so a letter still sees the letter before its marks.
    if (g->IsDiac()) continue;
    if (g->GetAllographID(1) == -1) {
      afterSeen = afterKaf = false;
      continue;
    }
    JustificationData& record = records[i];
    // Only class 1 is raised, which leaves consumed connections as they are. A connected letter
    // after seen goes from 1 to 2, and seen is tested before kaf.
    if (record.fConnection == 1) {
      if (afterSeen)
        record.fConnection = 2;
      else if (afterKaf && g->IsAlifLike())
        record.fConnection = 3;
    }
    // Updated after the test, so that the flags describe the previous letter.
    afterKaf = g->IsKafLike();
    afterSeen = g->IsSeenLike();
  }
}

IZuScript* MakeZuArabicScript(CalyraImpl* composer) {
  return new ZuArabicScript(composer);
}
