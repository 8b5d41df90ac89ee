// The node model's pool and queues: moves between queues, the feature step
// through the host with its ranges and ligatures, the callback's bounds,
// the input and output queues, and that every node goes back to the pool.
#include <climits>

#include "NodeEnv.h"
#include "ZuTestHooks.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace nodetest {
namespace {

// The array bound of 5, four letters and the terminator, makes a tag of another length fail to
// compile.
constexpr ZuOTTag kTag(const char (&t)[5]) { return ZuMakeOTTag(t); }

TEST(NodeQueues, MovesKeepOrderAndLinks) {
  struct Case {
    const char* name;
    void (Queue::*move)(Queue&);
    std::u32string expected;  // the destination after moving "abc" into "xy"
  };
  // Keeping the order at the front means placing c, b, a in turn; placing a, b, c in turn gives
  // the reversed "cbaxy". At the back it is the other way round.
  const Case cases[] = {
      {"front", &Queue::MoveToFront, U"abcxy"},
      {"back", &Queue::MoveToBack, U"xyabc"},
      {"front reversed", &Queue::MoveToFrontReversed, U"cbaxy"},
      {"back reversed", &Queue::MoveToBackReversed, U"xycba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the queues so that it is destroyed after them: they hand their nodes back to
    // the pool that Env deletes. A fresh one per case also starts the node count from 0.
    Env env;
    InternalQueue src(env.fEngine, env.fPool), dest(env.fEngine, env.fPool);
    env.Fill(src, U"abc");
    env.Fill(dest, U"xy");
    (src.*c.move)(dest);
    EXPECT_TRUE(src.IsEmpty());
    Env::ExpectLinked(src);
    Env::ExpectLinked(dest);
    std::vector<unsigned int> want(c.expected.begin(), c.expected.end());
    EXPECT_EQ(Env::Chars(dest), want);
    // 3 + 2: a move relinks nodes and neither makes nor frees any, and the sentinels are not
    // counted.
    EXPECT_EQ(env.fPool->LiveNodes(), 5);
  }
}

TEST(NodeQueues, MovesUntilStopAtThePredicate) {
  Env env;
  auto isB = [](Node* n) { return n->GetUnicode() == 'b'; };
  InternalQueue src(env.fEngine, env.fPool), dest(env.fEngine, env.fPool);
  env.Fill(src, U"abcd");
  src.MoveToFrontUntil(dest, isB);  // d and c from the back
  EXPECT_EQ(Env::Chars(dest), (std::vector<unsigned int>{'c', 'd'}));
  EXPECT_EQ(Env::Chars(src), (std::vector<unsigned int>{'a', 'b'}));
  dest.Reset();
  env.Fill(src, U"e");
  src.MoveToBackUntil(dest, isB);  // a from the front, then b stops it
  EXPECT_EQ(Env::Chars(dest), (std::vector<unsigned int>{'a'}));
  EXPECT_EQ(Env::Chars(src), (std::vector<unsigned int>{'b', 'e'}));
  // A predicate that never holds empties the source.
  src.MoveToBackUntil(dest, [](Node*) { return false; });
  EXPECT_TRUE(src.IsEmpty());
  EXPECT_EQ(Env::Chars(dest), (std::vector<unsigned int>{'a', 'b', 'e'}));
  Env::ExpectLinked(dest);
  // Onto itself nothing moves (and the move ends).
  dest.MoveToBack(dest);
  dest.MoveToFrontReversed(dest);
  EXPECT_EQ(Env::Chars(dest), (std::vector<unsigned int>{'a', 'b', 'e'}));
}

TEST(NodeQueues, EmptyQueueAnswersItsSentinel) {
  Env env;
  InternalQueue q(env.fEngine, env.fPool);
  // Pulling, peeking and indexing answer the sentinel, not null, so a caller can ask GetClass()
  // without a null check. The two pulls must leave it in place for the calls after them.
  for (Node* n : {q.PullFront(), q.PullBack(), q.Front(), q.Last(), q.GetNthItem(0)}) {
    EXPECT_EQ(n, q.Sentinel());
    EXPECT_EQ(n->GetClass(), kSentinelClass);
  }
  EXPECT_EQ(q.Length(), 0);
  EXPECT_TRUE(q.IsEmpty());
  // The sentinel allows nothing and is never linked into another queue.
  InternalQueue other(env.fEngine, env.fPool);
  // Linking q's sentinel among another queue's nodes would break both queues, so the push must be
  // dropped.
  other.PushBack(q.PullFront());
  EXPECT_EQ(other.Length(), 0);
  Env::ExpectLinked(other);
}

TEST(NodeQueues, NodesTakeTheDefaultMaskAndGoBackToThePool) {
  Env env;
  // 0x63EA3 reaches up to bit 18 (0x40000) and is kept whole; bit 25 is masked off. Fill() adds no
  // features here, so what the node carries is this default.
  env.fPool->SetDefaultFeatures(0x63EA3 | (1 << 25));
  {
    InternalQueue q(env.fEngine, env.fPool);
    env.Fill(q, U"\u0915\u094D");
    EXPECT_EQ(q.Front()->GetFeatures(), 0x63EA3) << "bits above 18 are not features";
    EXPECT_EQ(q.Front()->GetGlyphID(), 0x0915);
    // A character pushed straight onto an internal queue is not classed, though the engine gives
    // KA 0x2; the nodes of an InputQueue do come with their class.
    EXPECT_EQ(q.Front()->GetClass(), 0);
    q.Remove(q.Front());
    EXPECT_EQ(env.fPool->LiveNodes(), 1);
  }
  EXPECT_EQ(env.fPool->LiveNodes(), 0) << "a destroyed queue frees its nodes";
  // Freed nodes are reused: a thousand cycles keep one block.
  long blocks = zutest::LiveBlocks();
  InternalQueue q(env.fEngine, env.fPool);
  // The count was read before q existed and with the freed nodes still in the pool, so neither q
  // nor the 3000 pushes here may add a block.
  for (int i = 0; i < 1000; ++i) {
    env.Fill(q, U"abc");
    q.Reset();
  }
  EXPECT_EQ(zutest::LiveBlocks(), blocks);
}

TEST(NodeQueues, NodeThatCannotBeMadeIsNotedAndPushesNothing) {
  Env env;
  InternalQueue q(env.fEngine, env.fPool);
  {
    // Allocation fails until this goes out of scope. No node has been made yet, so the pool has no
    // freed one to fall back on.
    zutest::FailingScope failing;
    EXPECT_FALSE(q.PushBack(0x0915u));
    EXPECT_FALSE(q.PushFront(0x0915u));
  }
  EXPECT_TRUE(env.fPool->Failed());
  EXPECT_EQ(q.Length(), 0);
  EXPECT_EQ(env.fPool->LiveNodes(), 0);
  env.fPool->ClearFailure();
  EXPECT_TRUE(q.PushBack(0x0915u));
  EXPECT_FALSE(env.fPool->Failed());
}

// --- the feature step ---

TEST(NodeFeatures, RangesPerRunOfAllowingNodesInBitOrder) {
  Env env;
  InternalQueue q(env.fEngine, env.fPool);
  // half on 0-1 and 3; nukt on 2; blwf on nobody.
  env.Fill(q, U"\u0915\u0916", Bit(kHalf));
  env.Fill(q, U"\u0917", Bit(kNukt));
  env.Fill(q, U"\u0918", Bit(kHalf));
  env.fAccess.fLayoutCalls.clear();  // the font's own probes
  q.ApplyFeatures(Bit(kHalf) | Bit(kNukt) | Bit(kBlwf));
  ASSERT_EQ(env.fAccess.fLayoutCalls.size(), 1u);
  const auto& call = env.fAccess.fLayoutCalls[0];
  // nukt comes first by its bit, though its range lies behind the first half run. half appears
  // twice because node 2 does not allow it and splits the run, and blwf, allowed by no node, gets
  // no entry.
  EXPECT_EQ(call.fTags, (std::vector<ZuOTTag>{kTag("nukt"), kTag("half"), kTag("half")}));
  // First and last index, both included: nukt 2-2, half 0-1, half 3-3.
  EXPECT_EQ(call.fRanges, (std::vector<int32_t>{2, 2, 0, 1, 3, 3}));
  EXPECT_EQ(call.fScript, "dev2");
  EXPECT_EQ(call.fLanguage, "dflt");
  EXPECT_EQ(call.fCapacity, 4);
  EXPECT_EQ(call.fFlags, kZuOTSubstitute);
  ASSERT_EQ(call.fGlyphsIn.size(), 4u);
  EXPECT_EQ(call.fGlyphsIn[3].fGlyphID, 0x0918);
}

TEST(NodeFeatures, NoHostCallWithoutARange) {
  struct Case {
    const char* name;
    std::u32string chars;
    // A range needs a bit that is in both: `allowed` goes onto the nodes and `mask` to
    // ApplyFeatures(). -1 allows all bits, so the last two cases turn on the mask alone.
    int allowed, mask;
  };
  const Case cases[] = {
      {"no node allows the bit", U"\u0915\u0916", Bit(kHalf), Bit(kBlwf)},
      {"empty queue", U"", Bit(kHalf), Bit(kHalf)},
      {"only bits above the features", U"\u0915", -1, 1 << 20},
      {"empty mask", U"\u0915", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env env;
    InternalQueue q(env.fEngine, env.fPool);
    env.Fill(q, c.chars, c.allowed);
    env.fAccess.fLayoutCalls.clear();
    q.ApplyFeatures(c.mask);
    EXPECT_TRUE(env.fAccess.fLayoutCalls.empty());
  }
}

TEST(NodeFeatures, LigatureKeepsItsFirstNode) {
  zutest::FakeFont font = NodeFont();
  // Three nodes at position 2 join.
  font.fRules.push_back({kTag("cjct"), {0x0917, 0x094D, 0x0918}, {0xE000}});
  font.fRules.push_back({kTag("cjct"), {0x0915}, {0xE001}});
  Env env(U"", font);
  InternalQueue q(env.fEngine, env.fPool);
  env.Fill(q, U"\u0915\u0916\u0917\u094D\u0918\u0919", Bit(kCjct));
  Node* third = q.GetNthItem(2);
  q.ApplyFeatures(Bit(kCjct));
  ASSERT_EQ(q.Length(), 4);
  // The first component's node lives on with its own character 0x0917 and the ligature's glyph
  // 0xE000; nodes 3 and 4 leave, which moves 0x0919 from position 5 to 3.
  EXPECT_EQ(q.GetNthItem(2), third);
  EXPECT_EQ(Env::Glyphs(q), (std::vector<int>{0xE001, 0x0916, 0xE000, 0x0919}));
  EXPECT_EQ(Env::Chars(q), (std::vector<unsigned int>{0x0915, 0x0916, 0x0917, 0x0919}));
  EXPECT_EQ(env.fPool->LiveNodes(), 4) << "the components went back to the pool";
  Env::ExpectLinked(q);
}

TEST(NodeFeatures, DeletionRemovesItsNode) {
  Env env;
  env.fAccess.fAnswersOnlyWith = kTag("pres");
  env.fAccess.fLayoutAnswers.push_back({});
  // The answer drops the glyph at position 1; the node of 0x0916 must go with it, or the later
  // glyph would be paired with the wrong character.
  env.fAccess.fLayoutAnswers.back().fSubsts.push_back({zutest::FakeSubst::kDelete, 1, {}});
  InternalQueue q(env.fEngine, env.fPool);
  env.Fill(q, U"\u0915\u0916\u0917", Bit(kPres));
  q.ApplyFeatures(Bit(kPres));
  EXPECT_EQ(Env::Chars(q), (std::vector<unsigned int>{0x0915, 0x0917}));
  EXPECT_EQ(Env::Glyphs(q), (std::vector<int>{0x0915, 0x0917}));
  EXPECT_EQ(env.fPool->LiveNodes(), 2);
}

TEST(NodeFeatures, FailedCallLeavesTheGlyphs) {
  struct Case {
    const char* name;
    int result;
  };
  for (const Case& c : {Case{"array too small", kZuOTArrayTooSmall}, Case{"no table", kZuOTNoTable},
                        Case{"any failure", 1}}) {
    SCOPED_TRACE(c.name);
    Env env;
    zutest::FakeLayoutAnswer answer;
    answer.fResult = c.result;
    // The host overwrites the first glyph and still reports a failure, so this shows that the
    // queue takes nothing from the array of a failed call.
    answer.fReplaceFirstGlyph = 0x0999;
    env.fAccess.fAnswersOnlyWith = kTag("half");
    env.fAccess.fLayoutAnswers.push_back(answer);
    InternalQueue q(env.fEngine, env.fPool);
    env.Fill(q, U"\u0915\u0916", Bit(kHalf));
    env.fAccess.fLayoutCalls.clear();
    q.ApplyFeatures(Bit(kHalf));
    // One call also for the array that is too small: there is no retry.
    EXPECT_EQ(env.fAccess.fLayoutCalls.size(), 1u);
    EXPECT_EQ(Env::Glyphs(q), (std::vector<int>{0x0915, 0x0916}));
  }
}

TEST(NodeFeatures, CallbackOutsideTheQueueChangesNothing) {
  struct Case {
    const char* name;
    // Three nodes hold positions 0 to 2, so 3 is the sentinel, and a join at 1 with a count of 3
    // would need it. The last three cases lie inside the queue but carry events or counts that ask
    // for no join or deletion.
    int index, event, count;
  };
  const Case cases[] = {
      {"ligature at the sentinel", 3, kZuOTEventLigatureStart, 2},
      {"ligature past the end", 7, kZuOTEventLigatureStart, 2},
      {"negative index", -1, kZuOTEventLigatureStart, 2},
      {"count reaching the sentinel", 1, kZuOTEventLigatureStart, 3},
      {"count of INT_MAX", 0, kZuOTEventLigatureStart, INT_MAX},
      {"negative count", 0, kZuOTEventLigatureStart, -5},
      {"count of one", 0, kZuOTEventLigatureStart, 1},
      {"deletion at the sentinel", 3, kZuOTEventMultiple, 0},
      {"deletion past the end", INT_MAX, kZuOTEventMultiple, 0},
      {"growth", 0, kZuOTEventMultiple, 2},
      {"single", 0, kZuOTEventSingle, 1},
      {"ligature end", 2, kZuOTEventLigatureEnd, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env env;
    InternalQueue q(env.fEngine, env.fPool);
    env.Fill(q, U"\u0915\u0916\u0917");
    EXPECT_EQ(IndicApplyFeatureCB(&q, c.index, c.event, c.count), 0);
    EXPECT_EQ(Env::Chars(q), (std::vector<unsigned int>{0x0915, 0x0916, 0x0917}));
    EXPECT_EQ(env.fPool->LiveNodes(), 3);
    EXPECT_EQ(q.Sentinel()->GetClass(), kSentinelClass);
    Env::ExpectLinked(q);
  }
  EXPECT_EQ(IndicApplyFeatureCB(nullptr, 0, kZuOTEventLigatureStart, 2), 0);
  // Inside the queue the same callback joins.
  Env env;
  InternalQueue q(env.fEngine, env.fPool);
  env.Fill(q, U"\u0915\u0916\u0917");
  // Joins positions 1 and 2: node 1 stays and node 2 is freed.
  IndicApplyFeatureCB(&q, 1, kZuOTEventLigatureStart, 2);
  EXPECT_EQ(Env::Chars(q), (std::vector<unsigned int>{0x0915, 0x0916}));
}

// --- the input and output queues ---

TEST(NodeInput, ReadsTheRunLazily) {
  zutest::FakeFont font = NodeFont();
  font.fCmap[0x20] = 0x77;  // the space glyph a ZWNJ takes
  Env env(U"\u0915\u200D\u200C\u094D", font);
  InputQueue in(env.fEngine, env.fPool);
  in.Init(0);
  struct Want {
    unsigned int ch;
    int cls, glyph;
  };
  const Want wants[] = {
      {0x0915, 0x2, 0x0915}, {0x200D, kZWJClass, 0x200D}, {0x200C, kZWNJClass, 0x77},
      {0x094D, 0x1002, 0x094D}};
  int pulled = 0;
  for (const Want& w : wants) {
    ASSERT_FALSE(in.IsEmpty());
    // Read before the pull: the queue has fetched just the next character, not the run.
    EXPECT_EQ(env.fPool->LiveNodes(), 1) << "one look-ahead node";
    Node* n = in.PullFront();
    EXPECT_EQ(n->GetUnicode(), w.ch);
    EXPECT_EQ(n->GetClass(), w.cls);
    EXPECT_EQ(n->GetGlyphID(), w.glyph);
    EXPECT_EQ(in.PulledCount(), ++pulled);
    // A pulled node belongs to the caller; unfreed it would count beside the look-ahead node in
    // the next round.
    env.fPool->FreeNode(n);
  }
  EXPECT_TRUE(in.IsEmpty());
  EXPECT_EQ(in.PullFront()->GetClass(), kSentinelClass);
  EXPECT_EQ(in.GetCurrentIndex(), 4);
  // Pushes do nothing; there is no back.
  Node* other = env.fPool->AllocNode();
  in.PushBack(other);
  in.PushFront(other);
  EXPECT_TRUE(in.IsEmpty());
  // Null here, unlike an internal queue, which answers its sentinel.
  EXPECT_EQ(in.Last(), nullptr);
  EXPECT_EQ(in.PullBack(), nullptr);
  env.fPool->FreeNode(other);
}

TEST(NodeInput, RunBoundsAndLookAheadNode) {
  Env env(U"\u0915\u0916\u0917");
  InputQueue in(env.fEngine, env.fPool);
  in.Init(3);  // at the run end
  EXPECT_TRUE(in.IsEmpty());
  EXPECT_EQ(in.Front()->GetClass(), kSentinelClass);
  EXPECT_EQ(env.fPool->LiveNodes(), 0);
  // Init() takes the run bounds anew, so a change made between two calls counts: from index 1 with
  // a run of 2 just 0x0916 remains.
  env.fComposer->fRunCount = 2;  // the run ends before the third character
  in.Init(1);
  EXPECT_EQ(in.PullFront()->GetUnicode(), 0x0916u);
  EXPECT_TRUE(in.IsEmpty());
  EXPECT_EQ(in.GetCurrentIndex(), 2);
  env.fComposer->fRunCount = 99;  // a run past the text reads no further than the text
  in.Init(2);
  EXPECT_FALSE(in.IsEmpty());
  EXPECT_EQ(env.fPool->LiveNodes(), 2);  // the pulled node and the look-ahead
  in.Reset();
  EXPECT_EQ(env.fPool->LiveNodes(), 1) << "the look-ahead node goes back to the pool";
  in.Init(0);
}

TEST(NodeOutput, GlyphsForAllButJoinersAndEveryNodeFreed) {
  Env env(U"");
  OutputQueue out(env.fEngine, env.fPool);
  InternalQueue q(env.fEngine, env.fPool);
  env.Fill(q, U"\u0915\u094D");
  Node* zwj = env.fPool->AllocNode();
  // Set by hand, since a joiner pushed as a character would have class 0 and would not be known as
  // a joiner by its class.
  zwj->SetClass(kZWJClass);
  Node* zwnj = env.fPool->AllocNode();
  zwnj->SetClass(kZWNJClass);
  q.PushBack(zwj);
  q.PushBack(zwnj);
  q.MoveToBack(out);
  // Four nodes went in; the two joiners are freed without a strike and are not counted.
  EXPECT_EQ(out.PushedCount(), 2);
  EXPECT_EQ(env.GlyphsOut(), (std::vector<int>{0x0915, 0x094D}));
  JustificationData* records = env.fComposer->GetJustificationData();
  EXPECT_EQ(records[0].fCharType, kCalyraCharNormal);
  // U+094D is a mark because NodeFont() gives its glyph GDEF class 3.
  EXPECT_EQ(records[1].fCharType, kCalyraCharMark);
  EXPECT_EQ(records[0].fAdvance, kCalyraNaturalWidth);
  EXPECT_EQ(env.fPool->LiveNodes(), 0);
  EXPECT_TRUE(out.IsEmpty());
  out.Reset();
  EXPECT_EQ(out.PushedCount(), 0);
}

}  // namespace
}  // namespace nodetest
