// Indic lines on the fake host: fonts whose glyph is the code point, with
// substitution rules per tag, and the pieces every table of cases reads
// back: the cluster calls with their tags and ranges, and the log words.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "composer_pipeline/PipelineEnv.h"
#include "sea/SeaEnv.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace indictest {

using pipetest::Env;
using pipetest::Probe;
using zutest::FakeFont;
using zutest::FakeRule;
// A cluster's record in the log, and the words of a line's records.
using seatest::Group;
using seatest::GroupWords;
using seatest::LogWords;

inline ZuOTTag T(const char* s) {
  const char t[5] = {s[0], s[1], s[2], s[3], 0};
  return ZuMakeOTTag(t);
}

constexpr uint32_t kZWJ = 0x200D, kZWNJ = 0x200C;

struct FontSpec {
  uint32_t fFirst = 0x0900;       // the block
  const char* fScript = "deva";   // where the rules' tags are offered
  bool fZWJGlyph = true;          // U+200D mapped
  std::vector<uint32_t> fMissing;  // characters of the block left out
  std::vector<FakeRule> fRules;
  // More script tags under which the rules' tags are offered.
  std::vector<const char*> fMoreScripts;
};

// Glyph = code point for ASCII, the block, U+0964/U+0965 and the joiners;
// .notdef 0; every rule's tag offered for the script.
inline FakeFont IndicFont(const FontSpec& spec) {
  FakeFont f;
  f.fFamily = f.fName = "Indic Sans";
  f.fNumGlyphs = 0x10000;
  f.fNotDef = 0;
  f.fAscent = -0.8f;
  for (uint32_t c = 0x20; c < 0x7F; ++c) f.fCmap[c] = int32_t(c);
  for (uint32_t c = spec.fFirst; c < spec.fFirst + 0x80; ++c) f.fCmap[c] = int32_t(c);
  f.fCmap[0x0964] = 0x0964;
  f.fCmap[0x0965] = 0x0965;
  for (uint32_t c : spec.fMissing) f.fCmap.erase(c);
  f.fCmap[kZWNJ] = int32_t(kZWNJ);
  if (spec.fZWJGlyph) f.fCmap[kZWJ] = int32_t(kZWJ);
  f.fRules = spec.fRules;
  std::vector<const char*> scripts{spec.fScript};
  scripts.insert(scripts.end(), spec.fMoreScripts.begin(), spec.fMoreScripts.end());
  for (const char* script : scripts)
    for (const FakeRule& r : spec.fRules) {
      bool known = std::any_of(f.fFeatures.begin(), f.fFeatures.end(), [&](const auto& ft) {
        return ft.fTag == r.fTag && ft.fScript == script;
      });
      if (!known) f.fFeatures.push_back({r.fTag, script, ""});
    }
  return f;
}


// A tag with its range, relative to the cluster's first glyph.
struct Range {
  std::string fTag;
  int fFirst, fLast;
  bool operator==(const Range& o) const {
    return fTag == o.fTag && fFirst == o.fFirst && fLast == o.fLast;
  }
};

inline void PrintTo(const Range& r, std::ostream* os) {
  *os << r.fTag << " " << r.fFirst << "-" << r.fLast;
}

inline std::string TagName(ZuOTTag t) {
  std::string s(4, ' ');
  for (int k = 0; k < 4; ++k) s[size_t(k)] = char((t >> (8 * k)) & 0xFF);
  return s;
}

// One call of a cluster's features: the glyphs of the cluster the host got,
// and the tags with their ranges from the cluster's first glyph.
struct ClusterCall {
  std::vector<int> fGlyphs;
  std::vector<Range> fRanges;
};

// The substitution calls of the clusters, leaving out the one-glyph form
// probes, the khanda-ta probe, the line's "locl" + "ccmp" call and the
// positioning calls: every glyph the host got, and the tags with their
// ranges.
inline std::vector<ClusterCall> ClusterCalls(const Env& env) {
  std::vector<ClusterCall> calls;
  for (const zutest::FakeLayoutCall& call : env.fAccess.fLayoutCalls) {
    if (call.fFlags != kZuOTSubstitute || call.fTags.empty() || call.fRanges.empty()) continue;
    if (call.fGlyphsIn.size() <= 1 && call.fTags.size() <= 1) continue;
    if (call.fTags.size() == 2 && call.fTags[0] == T("half") && call.fTags[1] == T("pres") &&
        call.fGlyphsIn.size() == 3)
      continue;
    if (call.fTags[0] == T("locl") || call.fTags[0] == T("ccmp")) continue;
    ClusterCall c;
    for (const ZuRealGlyphPoint& g : call.fGlyphsIn) c.fGlyphs.push_back(g.fGlyphID);
    for (size_t k = 0; k < call.fTags.size(); ++k)
      c.fRanges.push_back({TagName(call.fTags[k]), call.fRanges[2 * k], call.fRanges[2 * k + 1]});
    calls.push_back(c);
  }
  return calls;
}

// The call as seen from the cluster's first glyph at start: its glyphs
// from there, and ranges relative to it.
inline ClusterCall FromCluster(const ClusterCall& call, int start) {
  ClusterCall c;
  for (size_t k = size_t(std::max(start, 0)); k < call.fGlyphs.size(); ++k)
    c.fGlyphs.push_back(call.fGlyphs[k]);
  for (const Range& r : call.fRanges) c.fRanges.push_back({r.fTag, r.fFirst - start, r.fLast - start});
  return c;
}

inline std::string Describe(const std::vector<ClusterCall>& calls) {
  std::string s;
  char buf[64];
  for (const ClusterCall& c : calls) {
    s += "[";
    for (int g : c.fGlyphs) {
      snprintf(buf, sizeof buf, " %04X", g);
      s += buf;
    }
    s += " ]";
    for (const Range& r : c.fRanges) {
      snprintf(buf, sizeof buf, " %s %d-%d", r.fTag.c_str(), r.fFirst, r.fLast);
      s += buf;
    }
    s += "\n";
  }
  return s;
}

// A verified log that replays to the strikes, every per-glyph array at the
// strike count, and one character type per input character.
inline void ExpectLine(Probe& c, int inputCount) {
  pipetest::ExpectConsistent(c, inputCount);
  EXPECT_EQ(c.fInputCharTypes.Size(), inputCount);
  EXPECT_EQ(c.GetLog().GetOutputCount(), c.GetNumStrikes());
}

}  // namespace indictest

namespace indictest {

// Adds a range as a feature set does: the first entry of the tag whose
// range overlaps or touches it widens, else it is appended.
inline void AddRange(std::vector<Range>& ranges, const Range& r) {
  for (Range& e : ranges)
    if (e.fTag == r.fTag && r.fFirst <= e.fLast + 1 && e.fFirst <= r.fLast + 1) {
      e.fFirst = std::min(e.fFirst, r.fFirst);
      e.fLast = std::max(e.fLast, r.fLast);
      return;
    }
  ranges.push_back(r);
}

// The features of a cluster call: the generated ranges, then the after
// tags over the whole cluster of n glyphs, then the extra after ranges.
inline std::vector<Range> ClusterRanges(std::vector<Range> generated,
                                        const std::vector<std::string>& afterTags, int n,
                                        const std::vector<Range>& extra = {}) {
  for (const std::string& tag : afterTags) AddRange(generated, {tag, 0, n - 1});
  for (const Range& r : extra) AddRange(generated, r);
  return generated;
}

}  // namespace indictest
