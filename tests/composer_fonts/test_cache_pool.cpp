// The font cache and the composer pool behind their interfaces, as the
// font context makes them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FontTestEnv.h"
#include "RunComposer.h"
#include "ZuTestHooks.h"
#include "composer/CalyraFontOKA.h"
#include "composer/CalyraFontSvr.h"
#include "composer/CalyraImpl.h"
#include "composer/ZuCalyraPoolImpl.h"
#include "composer/ZuFontCacheImpl.h"
#include "fonts/ZuFontContextDefaults.h"
#include "zuvari/ZuCalyraPool.h"
#include "zuvari/ZuFontCache.h"

using namespace fonttest;
using zutest::FakeMultiProcessing;

namespace {

// A context that makes its own cache and pool.
struct DefaultContext {
  // The two null arguments make the context build its own font cache and composer pool. access and
  // info are members and exist before this body runs, so their addresses can be handed over here.
  explicit DefaultContext(IZuMultiProcessing* mp = nullptr) {
    context = new ZuFontContextImpl;
    context->Init(&access, &info, nullptr, nullptr, mp);
  }
  ~DefaultContext() {
    // Terminate comes first, while the host objects it may still call are alive; members are
    // destroyed only after this body. A test may have called it already, so it has to bear a
    // second call.
    context->Terminate();
    delete context;
  }
  IZuFontCache* Cache() { return context->Cache(); }
  IZuCalyraPool* Pool() { return context->CalyraPool(); }
  FakeFontAccess access;
  zutest::FakeFontInfo info;
  ZuFontContextImpl* context;
};

}  // namespace

TEST(FontCache, TheContextMakesTheDefaultsAndTerminateGivesAllBack) {
  // The context knows the node types only by these sizes, so they must match the real ones
  // exactly.
  EXPECT_EQ(gZuDefaultMakers.fCodeInfoNodeSize, int(sizeof(ZuHashTableNode<CodeInfo>)));
  EXPECT_EQ(gZuDefaultMakers.fGlyphInfoNodeSize, int(sizeof(ZuHashTableNode<GlyphInfo>)));
  long live = zutest::LiveBlocks();
  // The counters are global and keep running from test to test, so only differences are compared.
  int created = gCreated, deleted = gDeleted;
  {
    // Declared before the context so that it outlives it. The inner block ends before live blocks
    // are counted again, which brings the destructors into the balance.
    FakeMultiProcessing mp;
    DefaultContext c(&mp);
    ASSERT_NE(dynamic_cast<ZuFontCacheImpl*>(c.Cache()), nullptr);
    ASSERT_NE(dynamic_cast<ZuCalyraPoolImpl*>(c.Pool()), nullptr);
    EXPECT_TRUE(c.context->OwnsCache());
    EXPECT_TRUE(c.context->OwnsPool());
    ZuFontDict* dict = c.access.AddFont(LatinFont());
    CalyraFont* font = c.Cache()->GetFont(dict);
    ASSERT_NE(font, nullptr);
    font->GetCodeInfo('A');
    IZuCalyra* a = c.Pool()->Create();
    // Made while a is still out, so it cannot be a reused one: two are created, and after both
    // return to the pool Terminate deletes two.
    IZuCalyra* b = c.Pool()->Create();
    ASSERT_NE(a, nullptr);
    c.Pool()->Delete(a);
    c.Pool()->Delete(b);
    // Called by hand here, so that handles and instances can be counted while the fakes still
    // exist.
    c.context->Terminate();
    EXPECT_EQ(gCreated - created, 2);
    EXPECT_EQ(gDeleted - deleted, 2);
    EXPECT_EQ(mp.LiveHandles(), 0);
    EXPECT_EQ(c.access.LiveInstances(), 0);
  }
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

// Follows one composer through the counters: created once, returned, taken again and returned,
// which makes two frees and one reuse. The repeated Delete and the null one count for nothing.
// Cleanup takes it out of the pool, the second reuse, and deletes it.
TEST(ComposerPool, ReturnedComposersAreReusedUntilCleanup) {
  DefaultContext c;
  IZuCalyraPool* pool = c.Pool();
  int created = gCreated, reused = gReused, freed = gFreed, deleted = gDeleted;
  IZuCalyra* a = pool->Create();
  ASSERT_NE(a, nullptr);
  pool->Delete(a);
  EXPECT_EQ(pool->Create(), a) << "Delete then Create gives the same composer";
  pool->Delete(a);
  pool->Delete(a);  // already pooled: nothing
  pool->Delete(nullptr);
  EXPECT_EQ(gFreed - freed, 2);
  pool->Cleanup();
  EXPECT_EQ(gDeleted - deleted, 1);
  IZuCalyra* b = pool->Create();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(gCreated - created, 2) << "Cleanup then Create makes a new one";
  EXPECT_EQ(gReused - reused, 2) << "the take by Create and the one by Cleanup";
  // b is out of the pool at this point and belongs to the test, so it is deleted directly.
  delete b;
}

TEST(FontCache, EachTechnologyGetsItsClass) {
  DefaultContext c;
  FakeFont f = LatinFont("Tech");
  enum Made { kOT, kSvrWin, kSvrMac, kOKA };
  // Only technology 1 looks at the platform here: 0 and 1 give the Win class, 2 and 3 the Mac
  // class.
  const struct {
    int tech;
    int16_t platform;
    Made made;
  } cases[] = {
      {0, 1, kOT},     {4, 1, kOT},     {8, 1, kOKA},
      {1, 0, kSvrWin}, {1, 1, kSvrWin}, {1, 2, kSvrMac}, {1, 3, kSvrMac},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "technology " << k.tech << " platform " << k.platform);
    f.fPlatform = k.platform;
    ZuFontDict* dict = c.access.AddFont(f);
    // Has to be set before the first GetFont, because the object made then is kept for the handle
    // and returned again below.
    c.info.fFacts[dict].fTech = ZuAccessTechnology(k.tech);
    CalyraFont* font = c.Cache()->GetFont(dict);
    ASSERT_NE(font, nullptr);
    // The four checks together demand the expected class and rule out the other three.
    EXPECT_EQ(dynamic_cast<CalyraFontOT*>(font) != nullptr, k.made == kOT);
    EXPECT_EQ(dynamic_cast<CalyraFontSvrWin*>(font) != nullptr, k.made == kSvrWin);
    EXPECT_EQ(dynamic_cast<CalyraFontSvrMac*>(font) != nullptr, k.made == kSvrMac);
    EXPECT_EQ(dynamic_cast<CalyraFontOKA*>(font) != nullptr, k.made == kOKA);
    EXPECT_EQ(font->GetDict(), dict);
    EXPECT_STREQ(font->GetFontName(), "Tech");
    EXPECT_EQ(c.Cache()->GetFont(dict), font);
  }
  c.access.ClearCalls();
  EXPECT_EQ(c.Cache()->GetFont(nullptr), nullptr);
  EXPECT_TRUE(c.access.CallLog().empty()) << "a null handle asks the host nothing";
}

TEST(FontCache, AFontThatCannotBeMadeIsNotCached) {
  DefaultContext c;
  // Added before allocations start to fail, so that only the cache's own work is hit.
  ZuFontDict* dict = c.access.AddFont(LatinFont());
  {
    zutest::FailingScope failing;
    EXPECT_EQ(c.Cache()->GetFont(dict), nullptr);
  }
  // The same handle works once memory is back, so the failure was not remembered.
  EXPECT_NE(c.Cache()->GetFont(dict), nullptr);
}

TEST(FontCache, ConcurrentFirstUseMakesOneObject) {
  FakeMultiProcessing mp;
  DefaultContext c(&mp);
  ZuFontDict* dict = c.access.AddFont(LatinFont());
  // Both threads wait until the count is 2, which brings their first GetFont calls as close
  // together as possible.
  std::atomic<int> ready{0};
  CalyraFont* got[2] = {};
  auto work = [&](int t) {
    ++ready;
    while (ready < 2) {
    }
    c.Cache()->Open();
    got[t] = c.Cache()->GetFont(dict);
    // Each thread writes its own slot of got and asks the shared font for a different character,
    // so both add to the same object at once.
    got[t]->GetCodeInfo('A' + t);
    c.Cache()->Close();
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(got[0], got[1]);
  // Initialising a font asks for its glyph count once, so one call means one thread made the
  // object and the other waited for it or found it.
  EXPECT_EQ(c.access.Calls("ZuGetNumGlyphs"), 1) << "one Init";
}

// Open on this thread must hold back an Invalidate on another, since the composition may still be
// using fonts from the cache.
TEST(FontCache, InvalidateWaitsForAnOpenComposition) {
  FakeMultiProcessing mp;
  DefaultContext c(&mp);
  ZuFontDict* dict = c.access.AddFont(LatinFont());
  ASSERT_NE(c.Cache()->GetFont(dict), nullptr);
  c.Cache()->Open();
  std::atomic<bool> done{false};
  std::thread invalidator([&] {
    c.Cache()->Invalidate();
    done = true;
  });
  // Gives the other thread time to reach Invalidate. If it starts late, done is still false, so a
  // slow machine cannot fail the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done) << "the open composition holds it back";
  // Must come before join, or the two threads would wait for each other for good.
  c.Cache()->Close();
  invalidator.join();
  EXPECT_TRUE(done);
  int inits = c.access.Calls("ZuGetNumGlyphs");
  ASSERT_NE(c.Cache()->GetFont(dict), nullptr);
  // One more initialisation shows that the old object was dropped and not found again.
  EXPECT_EQ(c.access.Calls("ZuGetNumGlyphs"), inits + 1) << "a new object";
}

TEST(FontCache, NullLocksMakeNoLockCalls) {
  // The fake hands out null lock handles, and code that holds one must skip locking instead of
  // passing it on.
  FakeMultiProcessing mp(/*nullHandles=*/true);
  DefaultContext c(&mp);
  ZuFontDict* dict = c.access.AddFont(LatinFont());
  // Forgets what happened while the context was set up; the calls that follow go through the
  // cache, a font and the pool.
  mp.ClearEvents();
  c.Cache()->Open();
  CalyraFont* font = c.Cache()->GetFont(dict);
  ASSERT_NE(font, nullptr);
  font->GetCodeInfo('Z');
  int count = 0;
  font->GetLigTable(kZuLigStandard, 0, 0, count);
  c.Cache()->Close();
  c.Cache()->Invalidate();
  IZuCalyra* composer = c.Pool()->Create();
  c.Pool()->Delete(composer);
  c.Pool()->Cleanup();
  // Compares the start of each name, which catches every kind of Lock call. Unlock begins
  // differently and needs its own loop.
  for (const std::string& op : mp.Ops())
    EXPECT_EQ(op.rfind("Lock", 0), std::string::npos) << op;
  for (const std::string& op : mp.Ops())
    EXPECT_EQ(op.rfind("Unlock", 0), std::string::npos) << op;
}

TEST(FontCache, TheComposerAnswersGlyphsAndFeaturesThroughIt) {
  FakeMultiProcessing mp;
  DefaultContext c(&mp);
  FakeFont f = LatinFont();
  f.fFeatures = {{ZuMakeOTTag("liga"), "latn", ""}};
  ZuFontDict* dict = c.access.AddFont(f);
  // Declared after the context, so it is destroyed first and does not outlive what it points to.
  CalyraImpl composer;
  composer.SetFontContext(c.context);
  int g[2] = {-7, -7};
  EXPECT_EQ(composer.GetGlyphID(dict, 'A', g, 2), 1);
  // The Latin font numbers its glyphs 0x1D below the code point, so A, 65, gives glyph 36.
  EXPECT_EQ(g[0], 'A' - 0x1D);
  EXPECT_EQ(composer.GetGlyphID(nullptr, 'A', g, 2), 0);
  int count = -1;
  const ZuOTTag* tags = composer.PeekAvailableFeatures(dict, 13, count);
  ASSERT_NE(tags, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tags[0], ZuMakeOTTag("liga"));
  EXPECT_EQ(composer.PeekAvailableFeatures(nullptr, 13, count), nullptr);
  // A null handle also resets the count, which still held 1 from the call before.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(c.Cache()->GetFont(dict), c.Cache()->GetFont(dict));
  // Every read lock taken on the way, also in the calls with a null handle, has been released.
  EXPECT_EQ(mp.Count("LockRead"), mp.Count("UnlockRead"));
}

// A font whose Init fails (no instance) is still the handle's object.
TEST(FontCache, AFontWithoutInstanceIsKept) {
  NoInstanceAccess access;
  zutest::FakeFontInfo info;
  ZuFontContextImpl context;
  context.Init(&access, &info, nullptr, nullptr, nullptr);
  ZuFontDict* dict = access.AddFont(LatinFont());
  CalyraFont* font = context.Cache()->GetFont(dict);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetInstance(), nullptr);
  EXPECT_EQ(context.Cache()->GetFont(dict), font);
  // The second GetFont did not try to initialise again. This differs from a font whose object
  // could not be allocated, which is tried afresh.
  EXPECT_EQ(access.Calls("ZuGetNumGlyphs"), 1);
  context.Terminate();
}

// Memory that runs out at any allocation of a font's first use leaves no
// block behind and no null record in anyone's hands.
TEST(FontCache, RunningOutOfMemoryAnywhereLeavesNothingBehind) {
  DefaultContext c;
  FakeFont f = LatinFont();
  // The ligatures ffi and fi. With both present the longer one must win, so "office" becomes four
  // glyphs: o, 303, c, e.
  f.fCmap[0xFB03] = 303;
  f.fCmap[0xFB01] = 301;
  ZuFontDict* dict = c.access.AddFont(f);
  const std::vector<unsigned> text = {'o', 'f', 'f', 'i', 'c', 'e'};
  // One complete first use: make the font, look up glyphs, form ligatures, read the features. It
  // drops the cached font on each way out, so the next round starts from nothing, and returns true
  // only when the whole result is right.
  auto use = [&] {
    CalyraFont* font = c.Cache()->GetFont(dict);
    bool ok = font != nullptr;
    if (font) {
      std::vector<int> glyphs;
      // Used without a null check on purpose: GetCodeInfo has to return a usable record even when
      // memory has run out.
      for (unsigned ch : text) glyphs.push_back(font->GetCodeInfo(ch)->GetNominalGlyphID());
      fonttest::RunComposer composer(c.context);
      // Without a run or a feature there is nothing to apply, so the round ends here as failed.
      if (!composer.SetRun(font, 0, 13, glyphs, text) ||
          composer.GetFeatureSet().Add(ZuMakeOTTag("liga"), -1, 0, 5) != 0) {
        c.Cache()->Invalidate();
        return false;
      }
      font->ApplyFeatures(&composer, composer.GetFeatureSet(), composer.GetLog());
      // Whatever failed, the log describes the strikes.
      EXPECT_EQ(composer.GetLog().Verify(6, composer.GetNumStrikes()), 0);
      int count = 0;
      font->PeekAvailableFeatures(13, count);
      // The log must still account for six input characters, and the glyphs must be 82, 303, 70
      // and 72.
      ok = composer.GetLog().Verify(6, composer.GetNumStrikes()) == 0 &&
           composer.Glyphs() == std::vector<int>({'o' - 0x1D, 303, 'c' - 0x1D, 'e' - 0x1D});
    }
    c.Cache()->Invalidate();
    return ok;
  };
  ASSERT_TRUE(use());  // the node pools' first blocks stay with the context
  long live = zutest::LiveBlocks();
  // Repeats the use with a different allocation failing each time and compares the live blocks
  // after each round. What use returns is ignored, as a failed round is expected.
  long made = zutest::ForEachFailingMalloc(use, [&](long k, bool) {
    EXPECT_EQ(zutest::LiveBlocks(), live) << "failing allocation " << k;
  });
  // Makes sure that a fair number of allocations were really made to fail.
  EXPECT_GT(made, 10);
}
