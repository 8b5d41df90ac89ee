// A table of Indic lines on the fake host and the runner that checks each:
// for every line the glyphs each cluster's font call receives with its tags
// and ranges, the final strikes and the log's groups. The fonts have one
// recognisable rule per feature, so the strikes show which ranges reached
// which glyphs. Every engine's table uses it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "IndicEnv.h"

namespace indictest {

// A cluster call as expected: glyphs and generated ranges; the engine's
// after tags are added over the cluster, then the extra after ranges
// ("init"). Two passes: the glyphs the second pass gets (the first's when
// empty).
struct Call {
  std::vector<int> fGlyphs;
  std::vector<Range> fRanges;
  std::vector<Range> fExtra;
  std::vector<int> fSecond;

  Call(std::vector<int> glyphs, std::vector<Range> ranges)
      : fGlyphs(std::move(glyphs)), fRanges(std::move(ranges)) {}
  Call(std::vector<int> glyphs, std::vector<Range> ranges, std::vector<Range> extra)
      : fGlyphs(std::move(glyphs)), fRanges(std::move(ranges)), fExtra(std::move(extra)) {}
  Call(std::vector<int> glyphs, std::vector<Range> ranges, std::vector<int> second)
      : fGlyphs(std::move(glyphs)), fRanges(std::move(ranges)), fSecond(std::move(second)) {}
  Call(std::vector<int> glyphs, std::vector<Range> ranges, std::vector<Range> extra,
       std::vector<int> second)
      : fGlyphs(std::move(glyphs)),
        fRanges(std::move(ranges)),
        fExtra(std::move(extra)),
        fSecond(std::move(second)) {}
};

struct Row {
  const char* fName;
  std::u32string fText;
  std::vector<Call> fCalls;
  std::vector<int> fStrikes;
  std::vector<Group> fGroups;
  FontSpec (*fFont)() = nullptr;  // the engine's font when null
};

struct Engine {
  ZuScriptCode fCode;
  FontSpec (*fFont)();
  std::vector<std::string> fAfter;
  // Two feature passes: each cluster makes a call with its generated
  // ranges, then one with the after tags.
  bool fTwoPass = false;
  int fBlockSize = 0x80;  // characters the font maps from the block start
};

inline const std::vector<std::string> kAfter = {"pres", "abvs", "blws", "psts"};

// The engine's font: a block longer than the usual 0x80 characters is
// mapped whole, but for the characters the font leaves out.
inline FakeFont EngineFont(const Engine& engine, const FontSpec& spec) {
  FakeFont f = IndicFont(spec);
  for (uint32_t c = spec.fFirst; c < spec.fFirst + uint32_t(engine.fBlockSize); ++c)
    f.fCmap[c] = int32_t(c);
  for (uint32_t c : spec.fMissing) f.fCmap.erase(c);
  return f;
}

inline void RunRow(const Engine& engine, const Row& row) {
  Env env;
  FontSpec spec = row.fFont ? row.fFont() : engine.fFont();
  env.fComposer->SetFont(env.Add(EngineFont(engine, spec), engine.fCode), 10);
  ASSERT_EQ(env.SetText(row.fText), 0);
  int n = int(row.fText.size());
  EXPECT_EQ(env.fComposer->DoShaping(0), n);
  EXPECT_EQ(env.Glyphs(), row.fStrikes);
  EXPECT_EQ(LogWords(*env.fComposer), GroupWords(row.fGroups));
  ExpectLine(*env.fComposer, n);

  // Each cluster's glyphs are the last ones of its calls.
  std::vector<ClusterCall> got = ClusterCalls(env);
  size_t k = 0;
  for (const Call& call : row.fCalls) {
    int size = int(call.fGlyphs.size());
    ASSERT_LT(k, got.size()) << Describe(got);
    int start = int(got[k].fGlyphs.size()) - size;
    if (!engine.fTwoPass || !call.fRanges.empty()) {
      ClusterCall seen = FromCluster(got[k++], start);
      EXPECT_EQ(seen.fGlyphs, call.fGlyphs) << Describe(got);
      std::vector<Range> want = call.fRanges;
      if (!engine.fTwoPass) want = ClusterRanges(want, engine.fAfter, size, call.fExtra);
      EXPECT_EQ(seen.fRanges, want) << Describe(got);
    }
    if (!engine.fTwoPass) continue;
    // The second pass gets the first pass's glyphs, its ranges cut to them.
    ASSERT_LT(k, got.size()) << Describe(got);
    ClusterCall seen = FromCluster(got[k++], start);
    const std::vector<int>& second = call.fSecond.empty() ? call.fGlyphs : call.fSecond;
    EXPECT_EQ(seen.fGlyphs, second) << Describe(got);
    EXPECT_EQ(seen.fRanges, ClusterRanges({}, engine.fAfter, int(second.size()), call.fExtra))
        << Describe(got);
  }
  EXPECT_EQ(k, got.size()) << Describe(got);
}

inline void PrintTo(const Row& row, std::ostream* os) { *os << row.fName; }

inline std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.fName; }

}  // namespace indictest
