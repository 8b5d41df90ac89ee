// Kerning, cursive attachment and mark attachment through the font's own
// tables, over the fake host's scripted positioning answers.
#include "PositioningEnv.h"

using namespace postest;
using zutest::FakeLayoutAnswer;

namespace {

FakeFont KernFont() {
  FakeFont f = PosFont("Kern Sans");
  f.fFeatures.push_back({Tag("kern"), "latn", ""});
  f.fKerns[{G('A'), G('V')}] = -0.1f;
  return f;
}

std::vector<ZuOTTag> Tags(std::initializer_list<const char*> names) {
  std::vector<ZuOTTag> t;
  for (const char* n : names) t.push_back(Tag(n));
  return t;
}

}  // namespace

TEST(OTKerning, FontKerningAppliesKernAndPaltOnceAndAsksNoStylePairs) {
  Env env;
  env.fComposer->SetFont(env.Add(KernFont()), kSize);
  env.fClient.fDefault.fFeatures = {{int(Tag("kern")), -1}};
  env.fClient.fDefault.fPairKerns[{G('A'), G('V')}] = {-5, 0};
  env.SetText(U"AV");
  ASSERT_EQ(env.fComposer->DoShaping(0), 2);
  auto calls = PositionCallTags(env.fAccess);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], Tags({"dist", "kern", "palt"}));
  EXPECT_EQ(env.fClient.Calls("GetPairKerning"), 0);
  ExpectNear(Xs(*env.fComposer), {0, 4.8f}, "x");
}

TEST(OTKerning, WithoutFontKerningPaltIsLeftOutAndTheStyleKerns) {
  Env env;
  env.fComposer->SetFont(env.Add(KernFont()), kSize);
  env.fClient.fDefault.fFontKerning = false;
  env.fClient.fDefault.fFeatures = {{int(Tag("palt")), -1}, {int(Tag("kern")), -1}};
  env.fClient.fDefault.fPairKerns[{G('A'), G('V')}] = {-2, 0};
  env.SetText(U"AV");
  ASSERT_EQ(env.fComposer->DoShaping(0), 2);
  auto calls = PositionCallTags(env.fAccess);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], Tags({"dist"}));
  ExpectNear(Xs(*env.fComposer), {0, 6 - 2}, "x");
}

TEST(OTKerning, MarksBeforeTheRunsSecondBaseGetNoKerning) {
  Env env;
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  FakeLayoutAnswer a;
  a.fOffsets = {{0, 0}, {0.1f, 0.05f}, {0.2f, 0}, {0.2f, 0}};
  env.fAccess.fPositionAnswers.push_back(a);
  env.SetText(U"a\u0301bc");
  ASSERT_EQ(env.fComposer->DoShaping(0), 4);
  // The mark sits at its base's offset; b moves by 2.4, c keeps it.
  ExpectNear(Floats(env.fComposer->GetKernXOffsets().PeekArray(), 4), {0, 0, 2.4f, 0}, "kx");
  ExpectNear(Xs(*env.fComposer), {0, 6, 8.4f, 14.4f}, "x");
}

// A mark the call only moves (no attachment) keeps its own height after
// the run's second base: the kerning offset lowers the mark, and the glyph
// after it takes it back, as it takes back the mark's own move to the right.
TEST(OTKerning, AMarksOwnHeightIsKeptAfterTheSecondBase) {
  Env env;
  env.fComposer->SetFont(env.Add(PosFont()), kSize);
  FakeLayoutAnswer a;
  a.fOffsets = {{0, 0}, {0, 0}, {0.1f, 0.05f}, {0, 0}};
  env.fAccess.fPositionAnswers.push_back(a);
  env.SetText(U"ab\u0301c");
  ASSERT_EQ(env.fComposer->DoShaping(0), 4);
  ExpectNear(Floats(env.fComposer->GetKernYOffsets().PeekArray(), 4), {0, 0, 0.6f, -0.6f}, "ky");
  ExpectNear(Ys(*env.fComposer), {0, 0, 0.6f, 0}, "y");
  ExpectNear(Xs(*env.fComposer), {0, 6, 13.2f, 12}, "x");
}

// The font's call gives b's advance 0.1 em more and moves the mark after
// it down by 0.05 em on its own (a subjoined form that "dist" or "kern"
// places): the mark, not attached, stands where the call left it, after
// b's longer advance and lowered, and c comes back to the baseline after
// it. Attached in the call, the mark keeps b's pen and its move is its
// kern point, never its kerning too; right after the run's first base a
// mark gets no kerning at all.
TEST(OTKerning, AMarkTheCallDoesNotAttachStandsWhereTheCallLeftIt) {
  struct Case {
    const char* name;
    std::u32string text;
    uint8_t change;  // the mark's change byte
    std::vector<float> x, y;
  } cases[] = {
      {"not attached", U"ab\u0301c", 0, {0, 6, 13.2f, 13.2f}, {0, 0, 0.6f, 0}},
      {"attached", U"ab\u0301c", kZuOTChangeMarkOnBase, {0, 6, 12, 13.2f}, {0, 0, 0, 0}},
      {"after the first base", U"a\u0301bc", 0, {0, 6, 6, 12}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Env env;
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    FakeLayoutAnswer a;
    if (c.text[1] == 0x0301)
      a.fOffsets = {{0, 0}, {0, 0.05f}, {0, 0}, {0, 0}};
    else
      a.fOffsets = {{0, 0}, {0, 0}, {0.1f, 0.05f}, {0.1f, 0}};
    a.fChanges = {0, uint8_t(c.text[1] == 0x0301 ? c.change : 0),
                  uint8_t(c.text[1] == 0x0301 ? 0 : c.change), 0};
    env.fAccess.fPositionAnswers.push_back(a);
    env.SetText(c.text);
    ASSERT_EQ(env.fComposer->DoShaping(0), 4) << c.name;
    ExpectNear(Xs(*env.fComposer), c.x, c.name);
    ExpectNear(Ys(*env.fComposer), c.y, c.name);
  }
}

struct PlacementCase {
  const char* name;
  std::u32string text;
  uint8_t level;
  int flags;        // DoShaping's
  bool reported;    // the host reports each glyph's own placement
  std::vector<float> x, dx;
  bool notFinite = false;  // and reports b's as not finite
};

// b is moved 0.1 em back on its own and its advance shortened by as much
// (a right-to-left pair adjustment's usual form). The move is b's own
// offset, which its mark follows; the strikes keep only the advance.
TEST(OTKerning, APlacementIsTheGlyphsOwnOffset) {
  const PlacementCase cases[] = {
      {"own offset", U"abc", 0, 1, true, {0, 6, 10.8f}, {0, -1.2f, 0}},
      {"own offset, right to left", U"abc", 1, 1, true, {0, 6, 10.8f}, {0, -1.2f, 0}},
      {"the mark follows its base", U"ab\u0301c", 0, 1, true, {0, 6, 10.8f, 10.8f},
       {0, -1.2f, 0, 0}},
      {"the mark follows its base, right to left", U"ab\u0301c", 1, 1, true,
       {0, 6, 10.8f, 10.8f}, {0, -1.2f, -1.2f, 0}},
      {"no offsets asked: in the strikes", U"abc", 0, 0, true, {0, 4.8f, 10.8f}, {0, 0, 0}},
      {"a host that does not report: in the strikes", U"abc", 0, 1, false, {0, 4.8f, 10.8f},
       {0, 0, 0}},
      // A placement that is not finite counts as 0: the record is all pen.
      {"a placement that is not finite", U"abc", 0, 1, true, {0, 4.8f, 10.8f}, {0, 0, 0}, true},
  };
  for (const PlacementCase& c : cases) {
    Env env;
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    int n = int(c.text.size());
    FakeLayoutAnswer a;
    // Accumulated offsets: b's placement, then its advance change for all
    // after it.
    a.fOffsets.assign(size_t(n), {-0.1f, 0});
    a.fOffsets[0] = {0, 0};
    if (c.reported) {
      a.fPlacements.assign(size_t(n), {0, 0});
      a.fPlacements[1] = {-0.1f, 0};
      if (c.notFinite) a.fPlacements[1] = {INFINITY, NAN};
    }
    env.fAccess.fPositionAnswers.push_back(a);
    env.SetText(c.text);
    env.SetLevels(std::vector<uint8_t>(size_t(n), c.level), c.level);
    ASSERT_EQ(env.fComposer->DoShaping(c.flags), n) << c.name;
    ExpectNear(Xs(*env.fComposer), c.x, c.name);
    EXPECT_NEAR(env.fComposer->GetWidth(), 16.8f, 1e-3) << c.name;
    ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), n), c.dx, c.name);
  }
}

struct CursiveCase {
  const char* name;
  FakeLayoutAnswer answer;
  std::vector<float> x, y, dx, dy;
  float width;
};

// Three Thaana letters right to left, 6 units wide each. The cursive
// call's records carry the advance changes of the glyphs before (and, one
// past the run, of the last glyph) plus each glyph's own move, which the
// placements tell apart.
TEST(OTCursive, AdvanceChangesAndPlacementsFromTheCursiveCall) {
  FakeLayoutAnswer reported, unreported, failed;
  reported.fOffsets = {{0, 0}, {-0.1f, -0.2f}, {-0.1f, 0}, {-0.25f, 0}};
  reported.fPlacements = {{0, 0}, {0, -0.2f}, {0.05f, 0}, {0, 0}};
  unreported.fOffsets = reported.fOffsets;
  failed = reported;
  failed.fReplaceFirstGlyph = 77;
  const CursiveCase cases[] = {
      {"placements reported", reported, {0, 4.8f, 10.2f}, {0, 0, 0}, {0, 0, 0.6f}, {0, -2.4f, 0},
       15},
      // A host that does not report them: the records read as accumulated
      // offsets, each glyph's change from the one before it going into the
      // kerning (the raised glyph and its move back), with no own offsets.
      {"placements not reported", unreported, {0, 4.8f, 10.8f}, {0, -2.4f, 0}, {0, 0, 0},
       {0, 0, 0}, 16.8f},
      {"a call that changes a glyph", failed, {0, 6, 12}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 18},
  };
  for (const CursiveCase& c : cases) {
    Env env;
    FakeFont font = PosFont();
    for (int k = 0; k < 3; ++k) {
      font.fCmap[0x0780 + k] = 600 + k;
      font.fWidths[600 + k] = 0.5f;
    }
    env.fComposer->SetFont(env.Add(font), kSize);
    env.fAccess.fPositionAnswers = {FakeLayoutAnswer(), c.answer};
    env.SetText(U"\u0780\u0781\u0782");
    env.SetLevels({1, 1, 1}, 1);
    ASSERT_EQ(env.fComposer->DoShaping(1), 3) << c.name;
    ExpectNear(Xs(*env.fComposer), c.x, c.name);
    ExpectNear(Ys(*env.fComposer), c.y, c.name);
    EXPECT_NEAR(env.fComposer->GetWidth(), c.width, 1e-3) << c.name;
    ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), 3), c.dx, c.name);
    ExpectNear(Floats(env.fComposer->GetDiacYOffsets(), 3), c.dy, c.name);
    auto calls = PositionCallTags(env.fAccess);
    ASSERT_GE(calls.size(), 2u) << c.name;
    EXPECT_EQ(calls[1], Tags({"curs"})) << c.name;
  }
}

struct ResultCase {
  const char* name;
  FakeLayoutAnswer answer;
};

// Whatever the call answers, the strikes' pen positions never count as
// kerning and the style's pair kerning stays.
TEST(OTKerning, ResultsOtherThanZeroRestoreOrGiveTheStyleKerning) {
  FakeLayoutAnswer noTable, failed, changedGlyph, changedCount;
  noTable.fResult = kZuOTNoTable;
  failed.fResult = 1;
  failed.fOffsets = {{0, 0}, {0.5f, 0}, {0.5f, 0}};
  changedGlyph.fReplaceFirstGlyph = 77;
  changedGlyph.fOffsets = {{0, 0}, {0.5f, 0}, {0.5f, 0}};
  changedCount.fReportCount = 2;
  const ResultCase cases[] = {{"no table", noTable},
                              {"a failure", failed},
                              {"a changed glyph", changedGlyph},
                              {"a changed count", changedCount}};
  for (const ResultCase& c : cases) {
    Env env;
    env.fComposer->SetFont(env.Add(PosFont()), kSize);
    env.fClient.fDefault.fPairKerns[{G('A'), G('V')}] = {-1, 0};
    env.fAccess.fPositionAnswers.push_back(c.answer);
    env.SetText(U"AVA");
    ASSERT_EQ(env.fComposer->DoShaping(0), 3) << c.name;
    EXPECT_EQ(env.Glyphs(), (std::vector<int>{G('A'), G('V'), G('A')})) << c.name;
    ExpectNear(Xs(*env.fComposer), {0, 5, 11}, c.name);
  }
}

TEST(OTMarks, AttachmentKindsGiveOffsetsFromTheBaseOrTheMark) {
  struct Case {
    uint8_t level;
    std::vector<float> x;
  } cases[] = {
      // On the base: from the base's origin, 6 units back to it; on the
      // mark: from the mark's own pen.
      {0, {0, 2.4f - 6, 1.2f, 0}},
      // Right to left both count from the base's origin: the host measures
      // a mark on a mark from its left-to-right pen, the base's advance (6
      // units) past that origin.
      {1, {0, 2.4f, 1.2f + 6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.level));
    Env env;
    FakeFont font = PosFont();
    font.fFeatures.push_back({Tag("mark"), "latn", ""});
    env.fComposer->SetFont(env.Add(font), kSize);
    FakeLayoutAnswer kern, mark;
    mark.fOffsets = {{0, 0}, {0.2f, -0.5f}, {0.1f, -0.3f}, {0, 0}};
    mark.fChanges = {0, kZuOTChangeMarkOnBase, kZuOTChangeMarkOnMark, 0};
    mark.fProcGlyphs = {1};
    env.fAccess.fPositionAnswers = {kern, mark};
    env.SetText(U"a\u0301\u0301b");
    env.SetLevels(std::vector<uint8_t>(4, c.level), c.level);
    ASSERT_EQ(env.fComposer->DoShaping(1), 4);
    ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), 4), c.x, "x");
    ExpectNear(Floats(env.fComposer->GetDiacYOffsets(), 4), {0, -6, -3.6f, 0}, "y");
    const auto& call = env.fAccess.fLayoutCalls.back();
    EXPECT_EQ(call.fTags, Tags({"mark", "mkmk"}));
    EXPECT_FALSE(call.fFlags & kZuOTRightToLeft);
    EXPECT_EQ(call.fProcResults, std::vector<int>{0});
    EXPECT_FLOAT_EQ(call.fOrigin[0], env.fComposer->GetWidth());
  }
}

TEST(OTMarks, AFailedCallLeavesZeroOffsets) {
  // A host that fails leaves the zeroed copy; one that changes a glyph
  // counts as failed whatever it wrote.
  FakeLayoutAnswer failed, changedGlyph;
  failed.fResult = 1;
  changedGlyph.fReplaceFirstGlyph = 77;
  changedGlyph.fOffsets = {{0, 0}, {0.2f, -0.5f}, {0, 0}};
  changedGlyph.fChanges = {0, kZuOTChangeMarkOnBase, 0};
  for (const FakeLayoutAnswer& mark : {failed, changedGlyph}) {
    Env env;
    FakeFont font = PosFont();
    font.fFeatures.push_back({Tag("mark"), "latn", ""});
    env.fComposer->SetFont(env.Add(font), kSize);
    FakeLayoutAnswer kern;
    env.fAccess.fPositionAnswers = {kern, mark};
    env.SetText(U"a\u0301b");
    ASSERT_EQ(env.fComposer->DoShaping(1), 3);
    ExpectNear(Floats(env.fComposer->GetDiacXOffsets(), 3), {0, 0, 0}, "x");
    ExpectNear(Floats(env.fComposer->GetDiacYOffsets(), 3), {0, 0, 0}, "y");
  }
}
