// The stages of the shaping pipeline, the output and glyph runs and the tab
// stops. They are not built yet: each changes nothing and answers empty.
#include "composer/CalyraImpl.h"

int CalyraImpl::DoShaping(int flags) { return 0; }

int CalyraImpl::TryToShape(bool markOffsets, bool secondPass) { return 0; }

bool CalyraImpl::UsesComplementaryFont(ZuFontDict* main, ZuFontDict* comp,
                                       const unsigned int* text, int n,
                                       ZuDigitSet digits,
                                       unsigned short language,
                                       unsigned int (*map)(unsigned int)) {
  return false;
}

bool CalyraImpl::NextOutputRun(CalyraOutputRun& run, int flags) {
  return false;
}

bool CalyraImpl::NextOutputRunBackward(CalyraOutputRun& run, int flags) {
  return false;
}

int CalyraImpl::PrepareGlyphRuns(bool visual) { return 0; }

void CalyraImpl::SetAutoTabs(float interval, float offset) {}

int CalyraImpl::AddTabStop(ZuTabStopType type, float position,
                           unsigned int alignChar, const unsigned int* leader) {
  return 0;
}

CodeInfo* CalyraImpl::GetAdjustedCodeInfo(unsigned int& ch, int index,
                                          float& scale) {
  return nullptr;
}

bool CalyraImpl::ProcessExceptions(int index, bool& wordSpace,
                                   bool& waitForMainFont) {
  wordSpace = false;
  waitForMainFont = false;
  return false;
}

int CalyraImpl::AppendNominalForm(CodeInfo* info, float scale, bool withRecord) {
  return 0;
}

int CalyraImpl::AppendGlyph(int glyph, float width, CalyraCharType type) {
  return 0;
}

int CalyraImpl::StartProprietarySegment() { return -1; }

int CalyraImpl::AppendProprietaryGlyph(int records, int glyph,
                                       CalyraCharType type, float x, float y,
                                       float advance, float extra) {
  return 0;
}

void CalyraImpl::EndProprietarySegment(int consumed) {}

int CalyraImpl::SyncInput(int flags) { return 0; }
