// What the shaping pipeline leaves to later work: the external engine's
// segments, the year-sign and end-of-ayah layouts. Each changes
// nothing and answers empty.
#include "composer/CalyraImpl.h"

int CalyraImpl::StartProprietarySegment() { return -1; }

int CalyraImpl::AppendProprietaryGlyph(int records, int glyph,
                                       CalyraCharType type, float x, float y,
                                       float advance, float extra) {
  return 0;
}

void CalyraImpl::EndProprietarySegment(int consumed) {}

void CalyraImpl::ProprietaryCompleteStrikeArray(int start, int count,
                                                bool reversed) {}

void CalyraImpl::SanahLayout() {}

void CalyraImpl::EndOfAyahLayout() {}
