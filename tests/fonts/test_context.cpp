// The font context, the external engine's table fetch and the default
// font-access operations, against the fake host.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "ZuFakeHost.h"
#include "ZuFakeMultiProcessing.h"
#include "ZuTestHooks.h"
#include "fonts/ZuFontContextDefaults.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuString.h"
#include "zuvari/Zuvari.h"

using zutest::FakeCalyraPool;
using zutest::FakeClientSettings;
using zutest::FakeFont;
using zutest::FakeFontAccess;
using zutest::FakeFontCache;
using zutest::FakeFontInfo;
using zutest::FakeMultiProcessing;

// Drives the font context through its life with fake components, then the one-time fetch of the
// external engine's table, then the operations that font access supplies by default. Init takes
// the host's components or asks gZuDefaultMakers for those given as null, and Terminate undoes
// this; block, handle and call counts of the fakes show whether everything was given back exactly
// once. The makers and g_OKAFuncPtrs are process-wide, so the tests that change them save and
// restore the makers or pre-initialise again. This first test also shows that a fresh context has
// no access component and that Dispose accepts null.
TEST(FontContext, CreateAndDisposeGiveEverythingBack) {
  long live = zutest::LiveBlocks();
  IZuFontContext* context = IZuFontContext::Create();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->Context(), context);
  EXPECT_EQ(context->Access(), nullptr);
  IZuFontContext::Dispose(context);
  IZuFontContext::Dispose(nullptr);
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(FontContext, CreateAnswersNullWithoutMemory) {
  // Allocation fails while this object lives, so the call under test has to stay inside its scope.
  zutest::FailingScope failing;
  EXPECT_EQ(IZuFontContext::Create(), nullptr);
}

// Without a host component and without a default of the library, the slot
// stays empty and every lock made for it is given back at once.
TEST(FontContext, MissingDefaultsAreLeftUnmade) {
  // The makers are global to the process; the copy is put back at the end so that later tests find
  // the library's own.
  ZuDefaultComponentMakers saved = gZuDefaultMakers;
  // Lambdas without captures convert to the plain function pointers that the table holds.
  gZuDefaultMakers.fFontInfo = [](ZuReadWriteLock*) -> IZuFontInfo* {
    return nullptr;
  };
  gZuDefaultMakers.fFontCache = [](ZuReadWriteLock*, ZuReadWriteLock*,
                                   ZuAllocPool*, ZuAllocPool*) -> IZuFontCache* {
    return nullptr;
  };
  gZuDefaultMakers.fCalyraPool = [](ZuMutex*) -> IZuCalyraPool* {
    return nullptr;
  };
  for (bool withLocks : {false, true}) {
    SCOPED_TRACE(withLocks ? "with multiprocessing" : "without");
    long live = zutest::LiveBlocks();
    FakeFontAccess access;
    FakeMultiProcessing mp;
    auto* context = static_cast<ZuFontContextImpl*>(IZuFontContext::Create());
    ASSERT_NE(context, nullptr);
    // The three null arguments are the font info, the font cache and the composer pool, which
    // makes the context turn to the makers for them.
    context->Init(&access, nullptr, nullptr, nullptr, withLocks ? &mp : nullptr);
    EXPECT_EQ(context->Access(), &access);
    EXPECT_EQ(context->Info(), nullptr);
    EXPECT_EQ(context->Cache(), nullptr);
    EXPECT_EQ(context->CalyraPool(), nullptr);
    EXPECT_FALSE(context->OwnsInfo() || context->OwnsCache() ||
                 context->OwnsPool());
    EXPECT_EQ(access.GetFontContext(), context);
    // Checked before Terminate, so the locks must have been given back during Init itself.
    EXPECT_EQ(mp.LiveHandles(), 0);
    context->Terminate();
    IZuFontContext::Dispose(context);
    EXPECT_EQ(mp.Misuses(), 0);
    // In this round the context was never given the fake, so nothing may appear in its log.
    if (!withLocks) {
      EXPECT_TRUE(mp.Ops().empty());
    }
    EXPECT_EQ(zutest::LiveBlocks(), live);
  }
  gZuDefaultMakers = saved;
}

// Stand-ins for the library's default components, to show what the context
// does with components it owns.
namespace {
// Replaces the makers for as long as it lives. The records are static because a maker without
// captures has no object to write to; the constructor clears them, so two of these must not be
// alive at once. fSaved is initialised before the constructor body runs and therefore still holds
// the earlier makers.
struct OwnedMakers {
  static inline int sDestroyed = 0;
  // One Init adds four entries: one for the font info, two for the cache and one for the composer
  // pool.
  static inline std::vector<const void*> sLocks;  // as handed to the makers
  static inline std::vector<FakeFontCache*> sCaches;
  static inline std::vector<FakeCalyraPool*> sPools;
  static inline std::vector<ZuAllocPool*> sNodePools;
  ZuDefaultComponentMakers fSaved = gZuDefaultMakers;

  OwnedMakers() {
    sDestroyed = 0;
    sLocks.clear();
    sCaches.clear();
    sPools.clear();
    sNodePools.clear();
    gZuDefaultMakers.fFontInfo = [](ZuReadWriteLock* lock) -> IZuFontInfo* {
      sLocks.push_back(lock);
      auto* info = new FakeFontInfo;
      // The check lets the maker answer null when allocation is made to fail, as InitWithoutMemory
      // does. Each fake gets the address of the shared counter, so the three components together
      // bring it to 3.
      if (info) info->fDestroyed = &sDestroyed;
      return info;
    };
    gZuDefaultMakers.fFontCache = [](ZuReadWriteLock* a, ZuReadWriteLock* b,
                                     ZuAllocPool* code,
                                     ZuAllocPool* glyph) -> IZuFontCache* {
      sLocks.push_back(a);
      sLocks.push_back(b);
      // Assigned, not appended: index 0 is the code pool and index 1 the glyph pool of the latest
      // call.
      sNodePools = {code, glyph};
      auto* cache = new FakeFontCache;
      if (cache) {
        cache->fDestroyed = &sDestroyed;
        sCaches.push_back(cache);
      }
      return cache;
    };
    gZuDefaultMakers.fCalyraPool = [](ZuMutex* mutex) -> IZuCalyraPool* {
      sLocks.push_back(mutex);
      auto* pool = new FakeCalyraPool;
      if (pool) {
        pool->fDestroyed = &sDestroyed;
        sPools.push_back(pool);
      }
      return pool;
    };
    // The two sizes differ so that the test can tell the node pools apart if they are handed over
    // in the wrong order.
    gZuDefaultMakers.fCodeInfoNodeSize = 24;
    gZuDefaultMakers.fGlyphInfoNodeSize = 40;
  }
  ~OwnedMakers() { gZuDefaultMakers = fSaved; }
};
}  // namespace

TEST(FontContext, OwnedComponentsAndTheirLocksAreReleasedOnce) {
  for (bool withLocks : {false, true}) {
    SCOPED_TRACE(withLocks ? "with multiprocessing" : "without");
    OwnedMakers makers;
    long live = zutest::LiveBlocks();
    FakeFontAccess access;
    FakeMultiProcessing mp;
    auto* context = static_cast<ZuFontContextImpl*>(IZuFontContext::Create());
    ASSERT_NE(context, nullptr);
    // With null for all three components, each of the makers above runs once and the context owns
    // what they return.
    context->Init(&access, nullptr, nullptr, nullptr, withLocks ? &mp : nullptr);
    EXPECT_TRUE(context->OwnsInfo() && context->OwnsCache() &&
                context->OwnsPool());
    ASSERT_NE(context->Info(), nullptr);
    ASSERT_NE(context->Cache(), nullptr);
    ASSERT_NE(context->CalyraPool(), nullptr);
    EXPECT_EQ(context->Info()->GetFontContext(), context);
    EXPECT_EQ(context->Cache()->GetFontContext(), context);
    ASSERT_EQ(makers.sNodePools.size(), 2u);
    EXPECT_EQ(makers.sNodePools[0]->ElementsPerBlock(), 1024);
    // At least the node size, not exactly it, so a pool is free to round its elements up.
    EXPECT_GE(makers.sNodePools[0]->ElementSize(), 24);
    EXPECT_GE(makers.sNodePools[1]->ElementSize(), 40);
    // Three reader/writer locks and the pool mutex, plus the node pools'
    // own mutexes; none without multiprocessing.
    EXPECT_EQ(mp.Count("NewReadWriteLock"), withLocks ? 3 : 0);
    EXPECT_EQ(mp.Count("NewMutex"), withLocks ? 3 : 0);
    // All four recorded locks must be set with multiprocessing and null without it, so a default
    // component has to work with null locks.
    for (const void* lock : makers.sLocks)
      EXPECT_EQ(lock != nullptr, withLocks);

    context->Terminate();
    // The owned components go in Terminate already, not only when the context is disposed.
    EXPECT_EQ(makers.sDestroyed, 3);
    EXPECT_EQ(mp.Count("DisposeReadWriteLock"), withLocks ? 3 : 0);
    EXPECT_EQ(mp.Count("DisposeMutex"), withLocks ? 3 : 0);
    EXPECT_EQ(mp.LiveHandles(), 0);
    // The second Terminate and the Dispose after it must find the slots empty; otherwise the
    // counter would pass 3 or a lock would be disposed twice and show up in Misuses.
    context->Terminate();
    IZuFontContext::Dispose(context);
    EXPECT_EQ(makers.sDestroyed, 3);
    EXPECT_EQ(mp.Misuses(), 0);
    EXPECT_EQ(zutest::LiveBlocks(), live);
  }
}

// A default that cannot be made, for want of memory anywhere on its way,
// leaves its slot empty and nothing behind.
TEST(FontContext, InitWithoutMemory) {
  OwnedMakers makers;
  FakeFontAccess access;
  FakeMultiProcessing mp;
  long live = zutest::LiveBlocks();
  // The first lambda is one attempt with an allocation failing at some point, and it answers
  // whether all was made. The second checks the balance after each attempt, with k naming the
  // failure in the message.
  zutest::ForEachFailingMalloc(
      [&] {
        IZuFontContext* context = IZuFontContext::Create();
        // When the context itself could not be made there is nothing to dispose, and the attempt
        // counts as incomplete.
        if (!context) return false;
        context->Init(&access, nullptr, nullptr, nullptr, &mp);
        // A failure inside Init shows only as an empty slot, so completeness is read from the
        // three getters.
        bool complete = context->Info() && context->Cache() &&
                        context->CalyraPool();
        // Dispose has to cope with any mix of filled and empty slots here.
        IZuFontContext::Dispose(context);
        return complete;
      },
      [&](long k, bool) {
        EXPECT_EQ(zutest::LiveBlocks(), live) << k;
        EXPECT_EQ(mp.LiveHandles(), 0) << k;
      });
  EXPECT_EQ(mp.Misuses(), 0);
}

TEST(FontContext, HostComponentsAreUsedAndLeftAlone) {
  long live = zutest::LiveBlocks();
  FakeFontAccess access;
  FakeMultiProcessing mp;
  FakeFontInfo info;
  FakeFontCache cache;
  FakeCalyraPool pool;
  FakeClientSettings settings;
  int destroyed = 0;
  // All three fakes share one counter, which must stay 0 because they belong to the host, not to
  // the context.
  info.fDestroyed = cache.fDestroyed = pool.fDestroyed = &destroyed;

  auto* context = static_cast<ZuFontContextImpl*>(IZuFontContext::Create());
  ASSERT_NE(context, nullptr);
  context->Init(&access, &info, &cache, &pool, &mp);
  // The settings are not an argument of Init; they are attached by a call of their own.
  context->SetClientSettings(&settings);
  EXPECT_TRUE(mp.Ops().empty()) << "no lock is made for host components";
  EXPECT_EQ(context->Info(), &info);
  EXPECT_EQ(context->Cache(), &cache);
  EXPECT_EQ(context->CalyraPool(), &pool);
  EXPECT_EQ(context->MultiProcessing(), &mp);
  EXPECT_EQ(context->Settings(), &settings);
  // The casts give the pointers one common type, without which the braced list could not be
  // formed. Every component passed to Init must have learned its context.
  for (ZuFontContextComponent* c :
       {static_cast<ZuFontContextComponent*>(&access),
        static_cast<ZuFontContextComponent*>(&info),
        static_cast<ZuFontContextComponent*>(&cache),
        static_cast<ZuFontContextComponent*>(&pool),
        static_cast<ZuFontContextComponent*>(&mp)})
    EXPECT_EQ(c->GetFontContext(), context);
  // Components reach their siblings through the context.
  EXPECT_EQ(info.Access(), &access);
  EXPECT_EQ(cache.Info(), &info);
  EXPECT_EQ(access.ClientSettings(), &settings);
  EXPECT_EQ(pool.Cache(), &cache);

  context->Terminate();
  // The host's pool is cleaned up and its cache invalidated, once each, but neither is destroyed:
  // Terminate empties what they hold and then drops the pointers.
  EXPECT_EQ(pool.fCleanups, 1);
  EXPECT_EQ(cache.fInvalidations, 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(context->Access(), nullptr);
  EXPECT_EQ(context->Info(), nullptr);
  EXPECT_EQ(context->Cache(), nullptr);
  EXPECT_EQ(context->CalyraPool(), nullptr);
  EXPECT_EQ(context->MultiProcessing(), nullptr);
  EXPECT_EQ(context->Settings(), &settings) << "the settings stay";

  // A second Terminate, and the one run by Dispose, do nothing more.
  context->Terminate();
  IZuFontContext::Dispose(context);
  EXPECT_EQ(pool.fCleanups, 1);
  EXPECT_EQ(cache.fInvalidations, 1);
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(mp.Ops().empty());
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(FontContext, DisposeTerminates) {
  FakeFontAccess access;
  FakeFontCache cache;
  FakeCalyraPool pool;
  IZuFontContext* context = IZuFontContext::Create();
  ASSERT_NE(context, nullptr);
  context->Init(&access, nullptr, &cache, &pool, nullptr);
  // No Terminate comes first, so the one cleanup and the one invalidation must come from Dispose.
  IZuFontContext::Dispose(context);
  EXPECT_EQ(cache.fInvalidations, 1);
  EXPECT_EQ(pool.fCleanups, 1);
}

// --- The external engine's table --------------------------------------------

namespace {
class OKAFetch : public ::testing::Test {
 protected:
  // Pre-initialisation clears the present and tried words.
  void SetUp() override { ZuvariPreInitialize(zutest::Hooks()); }
  // Resetting afterwards as well keeps a table filled by a fake host from reaching tests outside
  // this fixture.
  void TearDown() override { ZuvariPreInitialize(zutest::Hooks()); }

  // Keeps a context together with the fakes it points to. The fakes are declared before fContext,
  // so they are built first, and they are destroyed only after the destructor body has disposed of
  // the context.
  struct Context {
    FakeFontAccess fAccess;
    FakeClientSettings fSettings;
    IZuFontContext* fContext = IZuFontContext::Create();
    explicit Context(bool withSettings = true) {
      fContext->Init(&fAccess, nullptr, nullptr, nullptr, nullptr);
      if (withSettings) fContext->SetClientSettings(&fSettings);
    }
    ~Context() { IZuFontContext::Dispose(fContext); }
    // Counts only requests for the engine's table, which tells whether an answer came from the
    // host or from the stored words.
    int Asked() const {
      return fSettings.Count(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc);
    }
  };

  // Builds a host's reply: present becomes word 0, which later questions read, and the one
  // function set serves to show whether the table was kept. All other entries are zero.
  static ZuOKAFuncTable FilledTable(intptr_t present) {
    ZuOKAFuncTable table = {};
    table.OKAPresent = present;
    table.OKAIsAvailable = [] { return true; };
    return table;
  }
  // Copies the table's raw bytes, function addresses included, for the fake settings to write into
  // the library's buffer.
  static std::vector<uint8_t> Bytes(const ZuOKAFuncTable& table) {
    const auto* b = reinterpret_cast<const uint8_t*>(&table);
    return std::vector<uint8_t>(b, b + sizeof table);
  }
};
}  // namespace

TEST_F(OKAFetch, NoSettingsMeansAbsentForGood) {
  Context c(false);
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  // The tried word is set even though there was no host to ask. Settings therefore have to be
  // attached before the first question, since attaching them afterwards does not reopen it until
  // the next pre-initialisation.
  EXPECT_EQ(g_OKAFuncPtrs.OKATried, 1);
  c.fContext->SetClientSettings(&c.fSettings);
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  EXPECT_EQ(c.Asked(), 0) << "the refusal is remembered";
}

TEST_F(OKAFetch, NoContextAnswersFalse) {
  EXPECT_FALSE(IsOKAPresent(nullptr));
  // A call without a context does not count as a try, so a later one with a context can still
  // fetch the table.
  EXPECT_EQ(g_OKAFuncPtrs.OKATried, 0);
}

TEST_F(OKAFetch, RefusalIsAskedOnceAndClearsTheTable) {
  Context c;
  ZuOKAFuncTable filled = FilledTable(1);
  // A host that writes the table but answers 0 leaves nothing behind.
  c.fSettings.SetBytes(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc, 0,
                       Bytes(filled));
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  EXPECT_EQ(c.Asked(), 1);
  // The reply had set both of these, word 0 to 1 and the function pointer, so finding them empty
  // shows that the library wiped what the host wrote.
  EXPECT_EQ(g_OKAFuncPtrs.OKAPresent, 0);
  EXPECT_EQ(g_OKAFuncPtrs.OKAIsAvailable, nullptr);
}

TEST_F(OKAFetch, FilledTableIsKeptAndNeverAskedAgain) {
  Context c;
  ZuOKAFuncTable filled = FilledTable(1);
  c.fSettings.SetBytes(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc, 1,
                       Bytes(filled));
  EXPECT_TRUE(IsOKAPresent(c.fContext));
  // The first true is the host's reply and the second comes from word 0, with a single request
  // between them.
  EXPECT_TRUE(IsOKAPresent(c.fContext));
  EXPECT_EQ(c.Asked(), 1);
  ASSERT_NE(g_OKAFuncPtrs.OKAIsAvailable, nullptr);
  EXPECT_TRUE(g_OKAFuncPtrs.OKAIsAvailable());

  // What the host was handed: the whole table, zeroed, word 5 preset.
  auto requests = c.fSettings.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].fSize, int(sizeof(ZuOKAFuncTable)));
  // fBufferBefore holds the bytes as the host found them, copied into a table so that they can be
  // compared.
  ZuOKAFuncTable before;
  ASSERT_EQ(requests[0].fBufferBefore.size(), sizeof before);
  std::memcpy(&before, requests[0].fBufferBefore.data(), sizeof before);
  ZuOKAFuncTable expected = {};
  expected.OKAPresetWord = 256;
  // Comparing the whole table also catches any other word that was not zero when the host was
  // asked.
  EXPECT_EQ(std::memcmp(&before, &expected, sizeof before), 0);
}

// The first answer is the host's reply; later ones come from word 0, which a
// host that fills the table must set.
TEST_F(OKAFetch, LaterQuestionsReadWordZero) {
  Context c;
  c.fSettings.SetBytes(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc, 1,
                       Bytes(FilledTable(0)));
  // The reply is 1, so the first answer is true. The stored word 0 is 0, so the second is false,
  // and as the table counts as tried the host is not asked again.
  EXPECT_TRUE(IsOKAPresent(c.fContext));
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  EXPECT_EQ(c.Asked(), 1);
}

TEST_F(OKAFetch, PreInitializationFetchesAfresh) {
  Context c;
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  // Clears the tried word, so the refusal just remembered is forgotten and the host is asked a
  // second time.
  ZuvariPreInitialize(zutest::Hooks());
  EXPECT_FALSE(IsOKAPresent(c.fContext));
  EXPECT_EQ(c.Asked(), 2);
}

TEST_F(OKAFetch, TwoThreadsAskTheHostOnce) {
  Context c;
  // Word 0 must be 1 here: the threads that do not fetch the table take their answer from it and
  // would otherwise get false.
  ZuOKAFuncTable filled = FilledTable(1);
  std::atomic<bool> inside{false};
  // The 20 ms pause holds the first caller inside the host while the others arrive. If they were
  // not made to wait, they could ask again or read a table that is not yet filled.
  c.fSettings.SetAnswer(kZuSettingsClassOKA, kZuSettingsCodeOKAFunc,
                        [&](void* buffer, int size) {
                          inside = true;
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          std::memcpy(buffer, &filled, size_t(size));
                          return 1;
                        });
  bool answers[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own array element, and the reference stays valid after the loop step
  // because it refers to the array.
  for (bool& answer : answers)
    threads.emplace_back([&] { answer = IsOKAPresent(c.fContext); });
  // The answers may be read only after every thread has been joined.
  for (auto& t : threads) t.join();
  EXPECT_EQ(c.Asked(), 1);
  for (bool answer : answers) EXPECT_TRUE(answer);
}

// --- Default font-access operations -----------------------------------------

namespace {
// The character map gives 'A' glyph 36 and the Arabic letter alef glyph 200, while '?' maps to 0,
// the same number as fNotDef, so it is mapped and yet has no glyph of its own.
FakeFont MakeFont(const char* family, const char* name) {
  FakeFont f;
  f.fFamily = family;
  f.fName = f.fFullName = name;
  f.fNotDef = 0;
  f.fCmap = {{'A', 36}, {0x0627, 200}, {'?', 0}};
  return f;
}
}  // namespace

TEST(FontAccessDefaults, HasGlyph) {
  FakeFontAccess access;
  FakeFont font = MakeFont("Alpha", "Alpha");
  // For this character the fake reports an error instead of a glyph, which must read as no glyph.
  font.fFailingCodePoints = {'B'};
  ZuFontDict* f = access.AddFont(font);
  struct Case {
    uint32_t fCodePoint;
    bool fHas;
  } cases[] = {{'A', true}, {0x0627, true}, {'?', false} /* maps to notdef */,
               {'Z', false} /* unmapped */, {'B', false} /* host error */};
  for (const Case& c : cases)
    EXPECT_EQ(access.ZuHasGlyph(f, c.fCodePoint), c.fHas) << c.fCodePoint;
}

TEST(FontAccessDefaults, NamedFamilySkipsEmptyFamiliesAndReleasesTheRest) {
  FakeFontAccess access;
  access.AddFont(MakeFont("Alpha", "Alpha"));
  access.AddFont(MakeFont("Beta", "Beta Regular"));
  // A family without fonts comes first: it is never asked its name.
  access.fFamilies.insert(access.fFamilies.begin(), {"Beta", {}});
  ZuFamilyList* list = access.ZuNewFamilyList();

  // The search passes over the empty family, asks Alpha for its name and releases it, then asks
  // Beta and returns it. That makes two name calls and leaves one family held, which the caller
  // must dispose of.
  ZuFamily* found = access.ZuGetNamedFamily(list, "Beta");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(access.ZuGetNumFonts(found), 1) << "the family with the font";
  EXPECT_EQ(access.LiveFamilies(), 1) << "only the answer is still held";
  EXPECT_EQ(access.Calls("ZuGetFamilyName"), 2);
  access.ZuDisposeFamily(found);

  EXPECT_EQ(access.ZuGetNamedFamily(list, "beta"), nullptr) << "case matters";
  EXPECT_EQ(access.ZuGetNamedFamily(list, "Gamma"), nullptr);
  EXPECT_EQ(access.LiveFamilies(), 0);
  // Three searches over three families: the first finds its match in the last place and the other
  // two find none, so each acquires all three.
  EXPECT_EQ(access.FamiliesAcquired(), 3 + 3 + 3);
  access.ZuDisposeFamilyList(list);
  EXPECT_EQ(access.LiveFamilyLists(), 0);
  EXPECT_EQ(access.Misuses(), 0);
}

TEST(FontAccessDefaults, PairKern) {
  FakeFontAccess access;
  FakeFont font = MakeFont("Alpha", "Alpha");
  font.fKerns[{36, 37}] = -0.125f;
  ZuFontDict* f = access.AddFont(font);

  // 99 is a marker that shows whether a call wrote to the output.
  float kern = 99;
  EXPECT_FALSE(access.ZuGetPairKern(nullptr, 36, 37, &kern));
  // A null instance is refused before any layout call is made.
  EXPECT_EQ(access.Calls("ZuApplyOTFeatures"), 0);

  ZuFontInstance* instance = access.ZuNewFontInstance(f, nullptr, 0, nullptr, 0);
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(access.ZuGetPairKern(instance, 36, 37, &kern));
  EXPECT_FLOAT_EQ(kern, -0.125f);
  kern = 99;
  // Kerning depends on the order of the glyphs: only 36 before 37 has a value, so the reversed
  // pair answers false and leaves the marker alone.
  EXPECT_FALSE(access.ZuGetPairKern(instance, 37, 36, &kern));
  EXPECT_EQ(kern, 99);

  // Two calls, one for each pair asked with a valid instance; the pair without kerning is found
  // out only by running the layout.
  ASSERT_EQ(access.fLayoutCalls.size(), 2u);
  const zutest::FakeLayoutCall& call = access.fLayoutCalls[0];
  EXPECT_EQ(call.fInstance, instance);
  EXPECT_EQ(call.fVersion, 3);
  EXPECT_EQ(call.fFlags, kZuOTPosition);
  ASSERT_EQ(call.fTags.size(), 1u);
  EXPECT_EQ(call.fTags[0], ZuMakeOTTag("kern"));
  EXPECT_EQ(call.fScript, "DFLT");
  EXPECT_EQ(call.fLanguage, "dflt");
  EXPECT_TRUE(call.fHasCallbacks);
  ASSERT_TRUE(call.fHasOrigin) << "a positioning call gets a start point";
  EXPECT_EQ(call.fOrigin[0], 0);
  EXPECT_EQ(call.fOrigin[1], 0);
  ASSERT_EQ(call.fGlyphsIn.size(), 2u);
  // Room for exactly the two glyphs of the pair: positioning moves glyphs and adds none.
  EXPECT_EQ(call.fCapacity, 2);
  EXPECT_EQ(call.fGlyphsIn[0].fGlyphID, 36);
  EXPECT_EQ(call.fGlyphsIn[1].fGlyphID, 37);
  access.ZuDisposeFontInstance(instance);
  EXPECT_EQ(access.LiveInstances(), 0);
}

TEST(FontAccessDefaults, SmallDefaults) {
  FakeFontAccess access;
  ZuFontDict* f = access.AddFont(MakeFont("Alpha", "Alpha"));
  // Starts with non-zero sides to show that the box is cleared even though the answer is false.
  ZuFloatRect box = {1, 2, 3, 4};
  EXPECT_FALSE(access.ZuGetICFBox(f, &box));
  EXPECT_EQ(box.fLeft, 0);
  EXPECT_EQ(box.fTop, 0);
  EXPECT_EQ(box.fRight, 0);
  EXPECT_EQ(box.fBottom, 0);
  EXPECT_EQ(access.ZuGetUnicodeEncoding(), FakeFontAccess::EncodingOfKind(13));
  EXPECT_EQ(access.ZuGetNumPaths(f), 0);
  ZuPath path(ZuString("/fonts/alpha.ttf", 65001));
  // With no paths even index 0 is out of range; the answer is then 3 and the caller's path is not
  // touched.
  EXPECT_EQ(access.ZuGetNthPath(f, 0, path), 3);
  EXPECT_STREQ(path.GetPath().GetConstUTF8Ptr(nullptr), "/fonts/alpha.ttf")
      << "the path is left as it was";
}
