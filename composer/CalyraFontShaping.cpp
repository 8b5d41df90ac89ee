// The font operations that work on a composer's run: the library's
// ligature matcher, feature application and joining forms.
#include "composer/CalyraFontOT.h"

#if __has_include("composer/CalyraImpl.h")
#error "to be written against the composer"
#else
int CalyraFont::ApplyLigatures(int, CalyraImpl*, CalyraFeatureSet&, int, int) { return 0; }
int CalyraFont::CommitCursivity(CalyraImpl*) { return 0; }
void CalyraFont::ApplyFeatures(CalyraImpl*, CalyraFeatureSet&, SubstitutionLog&) {}
int CalyraFontOT::CommitCursivity(CalyraImpl*) { return 0; }
void CalyraFontOT::ApplyFeatures(CalyraImpl*, CalyraFeatureSet&, SubstitutionLog&) {}
ZuOTTag* CalyraFontOT::PeekAvailableFeatures(unsigned short, int& count) {
  count = 0;
  return nullptr;
}
CalyraFontOT::~CalyraFontOT() = default;
#endif
