#include "scripts/ZuHebrewScript.h"

// Placement rule of U+0590..U+05CF, sixteen a row: 0 none, 1 centred on the
// letter, 2 the mark's right edge on the letter's left, 3 left edges
// aligned, 4 right edges aligned, 5 the mark's left edge on the letter's
// right, 6 centred on the mark's own origin.
const int8_t ZuHebrewScript::fHBRules[kRuleCount] = {
    1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 5, 1, 1, 5, 1, 1,  // U+0590
    4, 3, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1, 5, 2, 1,  // U+05A0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 6, 1, 1, 1, 1, 0, 1,  // U+05B0
    0, 4, 3, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,  // U+05C0
};

int ZuHebrewScript::GetDiacPositionRule(unsigned int base, unsigned int mark) const {
  if (mark < kFirstRuleChar || mark - kFirstRuleChar >= unsigned(kRuleCount))
    return kDiacCentered;
  return fHBRules[mark - kFirstRuleChar];
}

IZuScript* MakeZuHebrewScript(CalyraImpl* composer) {
  return new ZuHebrewScript(composer);
}
