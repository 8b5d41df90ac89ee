// What the shaping pipeline leaves to later work: tab stops, and the stages
// of stretching, justification, tabs and leaders. Each changes nothing and
// answers empty.
#include "composer/CalyraImpl.h"

void CalyraImpl::SetAutoTabs(float interval, float offset) {}

int CalyraImpl::AddTabStop(ZuTabStopType type, float position,
                           unsigned int alignChar, const unsigned int* leader) {
  return 0;
}

void CalyraImpl::NormalizeStretches() {}

void CalyraImpl::LayoutTabAreas() {}

void CalyraImpl::ConstrainTrailingSpaces() {}

void CalyraImpl::InsertTabLeaders() {}

int CalyraImpl::ComputeTabWidths() { return -1; }
