// Thai, Lao and Khmer lines on the fake host: fonts whose glyph is the code
// point, with or without mark positioning for the script and private-use
// variants, and the checks every line gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer_pipeline/PipelineEnv.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace seatest {

using pipetest::Env;
using pipetest::Probe;
using zutest::FakeFont;

constexpr ZuOTTag kMark = ZuMakeOTTag("mark");

struct FontSpec {
  uint32_t fFirst = 0x0E00, fLast = 0x0E7F;  // the script's block
  const char* fScript = "thai";               // where "mark" is offered
  bool fMark = false;                         // "mark" for the script
  bool fPrivateUse = false;                   // U+F700..U+F71A mapped
  bool fDottedCircle = true;                  // U+25CC mapped
  std::vector<uint32_t> fMarks;               // GDEF class 3
};

// Glyph = code point; ASCII and the joiners too; .notdef 0.
inline FakeFont SeaFont(const FontSpec& spec) {
  FakeFont f;
  f.fFamily = f.fName = "Sea Sans";
  f.fNumGlyphs = 0x10000;
  f.fNotDef = 0;
  f.fAscent = -0.8f;
  for (uint32_t c = 0x20; c < 0x7F; ++c) f.fCmap[c] = int32_t(c);
  for (uint32_t c = spec.fFirst; c <= spec.fLast; ++c) f.fCmap[c] = int32_t(c);
  f.fCmap[0x200C] = 0x200C;
  f.fCmap[0x200D] = 0x200D;
  if (spec.fPrivateUse)
    for (uint32_t c = 0xF700; c <= 0xF71A; ++c) f.fCmap[c] = int32_t(c);
  if (spec.fDottedCircle) f.fCmap[0x25CC] = 0x25CC;
  if (spec.fMark) f.fFeatures.push_back({kMark, spec.fScript, ""});
  if (!spec.fMarks.empty()) {
    f.fHasGDEF = true;
    for (uint32_t m : spec.fMarks) f.fGlyphClasses[int32_t(m)] = 3;
  }
  return f;
}

struct Group {
  int fIn, fAt, fOut;
};

// The log words the groups make, recorded as the engine would.
inline std::vector<uint16_t> GroupWords(const std::vector<Group>& groups) {
  SubstitutionLog log;
  for (const Group& g : groups) {
    if (g.fOut == 0)
      log.RecordDelete(g.fIn, g.fAt);
    else
      log.RecordGroup(g.fIn, g.fAt, g.fOut);
  }
  return std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize());
}

inline std::vector<uint16_t> LogWords(Probe& c) {
  SubstitutionLog& log = c.GetLog();
  return std::vector<uint16_t>(log.GetSubs(), log.GetSubs() + log.GetSubsSize());
}

// A verified log that replays to the strikes, every per-glyph array at the
// strike count, and still one character type per input character.
inline void ExpectLine(Probe& c, int inputCount) {
  pipetest::ExpectConsistent(c, inputCount);
  EXPECT_EQ(c.fInputCharTypes.Size(), inputCount);
  EXPECT_EQ(c.GetLog().GetOutputCount(), c.GetNumStrikes());
}

}  // namespace seatest
