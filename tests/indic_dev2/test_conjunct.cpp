// The conjunct probe of the second Devanagari engine: it works on copies,
// so the cluster's nodes stay linked and allocated whatever the font does
// (a freed node read here trips the address sanitizer through the pool's
// poisoning), and only one glyph for all three counts as a conjunct.
#include "indic_node/NodeEnv.h"
#include "scripts/indic/ZuDevanagariScript2.h"

namespace nodetest {
namespace {

TEST(Dev2Conjunct, ProbeLeavesTheClusterNodes) {
  struct Case {
    const char* name;
    std::vector<int32_t> to;  // what "cjct" makes of DA + virama + DA
    std::vector<int32_t> from;
    bool conjunct;
    int kGlyph;
  };
  const Case cases[] = {
      {"all three join", {0xE004}, {0x0926, 0x094D, 0x0926}, true, 0xE004},
      {"two of three join", {0xE005}, {0x0926, 0x094D}, false, 0x0926},
      {"no rule", {}, {}, false, 0x0926},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zutest::FakeFont font = NodeFont();
    if (!c.to.empty()) font.fRules.push_back({ZuMakeOTTag("cjct"), c.from, c.to});
    Env env(U"", font);
    ZuDevanagariScript2 dev2(env.fComposer);
    ASSERT_EQ(dev2.Init(), 0);
    ASSERT_NE(dev2.fClusterQueue, nullptr);
    env.fComposer->fScriptObj = &dev2;
    InternalQueue& cl = *dev2.fClusterQueue;
    env.Fill(cl, U"\u0926\u094D\u0926");
    int live = dev2.fNodePool->LiveNodes();
    Node* k = cl.GetNthItem(0);
    Node* h = cl.GetNthItem(1);
    Node* d = cl.GetNthItem(2);
    EXPECT_EQ(dev2.Conjuct(k, h, d), c.conjunct);
    EXPECT_EQ(dev2.fNodePool->LiveNodes(), live) << "the copies went back, the nodes stay";
    ASSERT_EQ(cl.Length(), 3);
    EXPECT_EQ(cl.GetNthItem(0), k);
    EXPECT_EQ(cl.GetNthItem(1), h);
    EXPECT_EQ(cl.GetNthItem(2), d);
    EXPECT_EQ(Env::Chars(cl), (std::vector<unsigned int>{0x0926, 0x094D, 0x0926}));
    EXPECT_EQ(k->GetGlyphID(), c.kGlyph);
    EXPECT_EQ(h->GetGlyphID(), 0x094D);
    EXPECT_EQ(d->GetGlyphID(), 0x0926);
    Env::ExpectLinked(cl);
    env.fComposer->fScriptObj = env.fEngine;
  }
}

}  // namespace
}  // namespace nodetest
