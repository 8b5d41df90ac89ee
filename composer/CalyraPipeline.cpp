// What the shaping pipeline leaves to later work: tab stops, the external
// engine's segments, and the stages of stretching, justification, tabs and
// leaders, the year-sign and end-of-ayah layouts. Each changes nothing and
// answers empty.
#include "composer/CalyraImpl.h"

void CalyraImpl::SetAutoTabs(float interval, float offset) {}

int CalyraImpl::AddTabStop(ZuTabStopType type, float position,
                           unsigned int alignChar, const unsigned int* leader) {
  return 0;
}

int CalyraImpl::StartProprietarySegment() { return -1; }

int CalyraImpl::AppendProprietaryGlyph(int records, int glyph,
                                       CalyraCharType type, float x, float y,
                                       float advance, float extra) {
  return 0;
}

void CalyraImpl::EndProprietarySegment(int consumed) {}

void CalyraImpl::ProprietaryCompleteStrikeArray(int start, int count,
                                                bool reversed) {}

void CalyraImpl::NormalizeStretches() {}

void CalyraImpl::LayoutTabAreas() {}

void CalyraImpl::ConstrainTrailingSpaces() {}

void CalyraImpl::InsertTabLeaders() {}

int CalyraImpl::ComputeTabWidths() { return -1; }

void CalyraImpl::SanahLayout() {}

void CalyraImpl::EndOfAyahLayout() {}
