/*
 * Checks the library's entry points: the version and build texts, the global font context with its
 * accessors, and pre-initialization. The accessors are driven through a context that returns
 * preset pointers and counts the calls reaching it, so a test can tell a forwarded answer from one
 * given without a context. The context, the memory hooks and the engine table are globals that
 * outlive a test, so what one test leaves in them is what the next one finds.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ZuTestHooks.h"
#include "zuvari/Zuvari.h"

namespace {

// A context that hands out fixed component pointers and counts the calls.
class RecordingContext : public IZuFontContext {
 public:
  void Init(IZuFontAccess*, IZuFontInfo*, IZuFontCache*, IZuCalyraPool*,
            IZuMultiProcessing*) override {}
  IZuFontAccess* Access() override { ++fCalls; return fAccess; }
  IZuFontInfo* Info() override { ++fCalls; return fInfo; }
  IZuFontCache* Cache() override { ++fCalls; return nullptr; }
  IZuCalyraPool* CalyraPool() override { ++fCalls; return nullptr; }
  IZuMultiProcessing* MultiProcessing() override { ++fCalls; return fMP; }
  // Not counted, so the total of 4 expected below covers Access, Info, MultiProcessing and
  // Settings alone.
  IZuFontContext* Context() override { return this; }
  IZuClientSettings* Settings() override { ++fCalls; return fSettings; }
  void SetClientSettings(IZuClientSettings* s) override { fSettings = s; }

  IZuFontAccess* fAccess = nullptr;
  IZuFontInfo* fInfo = nullptr;
  IZuMultiProcessing* fMP = nullptr;
  IZuClientSettings* fSettings = nullptr;
  int fCalls = 0;
};

// The result points at no object: it may be stored and compared, but not dereferenced.
template <class T>
T* Fake(uintptr_t v) {
  return reinterpret_cast<T*>(v);
}

// Clears the global context on every way out of a test, so that no later test finds a pointer to a
// context that lived on this one's stack.
struct ContextGuard {
  ~ContextGuard() { ZuvariSetFontContext(nullptr); }
};

}  // namespace

// The low three bytes of 0x00030100 are 3, 1 and 0, the same numbers as in the "3.1.0" text
// checked below.
TEST(Entry, VersionIs310) { EXPECT_EQ(ZuGetVersion(), 0x00030100u); }

TEST(Entry, BuildIdentityTextsCarryTheirLabels) {
  struct Case {
    const char* text;
    const char* label;
    const char* value;
  } cases[] = {
      {zus_builddate, "BuildDate:", nullptr},
      {zus_buildversion, "BuildVersion:", "102.7893"},
      {zus_filervers, "FileVersion : ", "3.1.0"},
  };
  for (const Case& c : cases) {
    const char* label = std::strstr(c.text, c.label);
    ASSERT_NE(label, nullptr) << c.label;
    EXPECT_GT(label, c.text) << "a marker word precedes the label";
    const char* value = label + std::strlen(c.label);
    // A null value marks a text that changes with the build; only its length after the label is
    // checked.
    if (c.value)
      EXPECT_STREQ(value, c.value);
    else
      EXPECT_GT(std::strlen(value), 8u);
  }
}

TEST(Entry, AccessorsAnswerNullWithoutContext) {
  ZuvariSetFontContext(nullptr);
  EXPECT_EQ(ZuvariFontContext(), nullptr);
  EXPECT_EQ(ZuvariFontAccess(), nullptr);
  EXPECT_EQ(ZuvariFontInfo(), nullptr);
  EXPECT_EQ(ZuvariMultiProcessing(), nullptr);
  EXPECT_EQ(ZuvariSettings(), nullptr);
}

TEST(Entry, AccessorsForwardToTheContextAndNullClearsIt) {
  ContextGuard guard;
  RecordingContext ctx;
  ctx.fAccess = Fake<IZuFontAccess>(0x10);
  ctx.fInfo = Fake<IZuFontInfo>(0x20);
  ctx.fMP = Fake<IZuMultiProcessing>(0x30);
  ctx.fSettings = Fake<IZuClientSettings>(0x40);

  ZuvariSetFontContext(&ctx);
  EXPECT_EQ(ZuvariFontContext(), &ctx);
  EXPECT_EQ(ZuvariFontAccess(), ctx.fAccess);
  EXPECT_EQ(ZuvariFontInfo(), ctx.fInfo);
  EXPECT_EQ(ZuvariMultiProcessing(), ctx.fMP);
  EXPECT_EQ(ZuvariSettings(), ctx.fSettings);
  EXPECT_EQ(ctx.fCalls, 4);

  // A set context whose component is null yields that null.
  ctx.fInfo = nullptr;
  EXPECT_EQ(ZuvariFontInfo(), nullptr);

  // Replacing the context does not touch the old one; null clears it.
  RecordingContext other;
  ZuvariSetFontContext(&other);
  EXPECT_EQ(ZuvariFontContext(), &other);
  ZuvariSetFontContext(nullptr);
  // Taken after the context is cleared, so any rise would mean that an accessor still reached one
  // of the two old contexts.
  int before = ctx.fCalls + other.fCalls;
  EXPECT_EQ(ZuvariFontAccess(), nullptr);
  EXPECT_EQ(ZuvariSettings(), nullptr);
  EXPECT_EQ(ctx.fCalls + other.fCalls, before);
}

// The words are set to non-zero values first; otherwise the checks for zero would pass even if
// nothing were cleared.
TEST(Entry, PreInitializeInstallsHooksAndClearsEngineWords) {
  g_OKAFuncPtrs.OKAPresent = 1;
  g_OKAFuncPtrs.OKATried = 1;
  g_OKAFuncPtrs.OKAPresetWord = 256;

  ZuvariPreInitialize(zutest::Hooks());
  EXPECT_EQ(g_OKAFuncPtrs.OKAPresent, 0);
  EXPECT_EQ(g_OKAFuncPtrs.OKATried, 0);
  EXPECT_EQ(g_OKAFuncPtrs.OKAPresetWord, 256) << "only words 0 and 1 are cleared";
  // Pre-initialization leaves this word alone, so the test has to reset it by hand.
  g_OKAFuncPtrs.OKAPresetWord = 0;

  _t_ZuMemObj* installed = GetZuMemObj();
  EXPECT_EQ(installed, &gZuMemObj);
  EXPECT_EQ(installed->fMalloc, zutest::Hooks()->fMalloc);
  EXPECT_EQ(installed->fFree, zutest::Hooks()->fFree);
  long calls = zutest::MallocCalls();
  void* block = ZuMalloc(16);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(zutest::MallocCalls(), calls + 1);
  ZuFree(block);
}

// Pins the table's layout in pointer-sized words: with 8-byte pointers it takes 176 bytes, with
// OKAPresetWord at byte 40 and OKASetInkv, the last word, at byte 168.
TEST(Entry, EngineTableIsTwentyTwoWords) {
  EXPECT_EQ(sizeof g_OKAFuncPtrs, 22 * sizeof(void*));
  EXPECT_EQ(reinterpret_cast<char*>(&g_OKAFuncPtrs.OKAPresetWord) -
                reinterpret_cast<char*>(&g_OKAFuncPtrs),
            5 * ptrdiff_t(sizeof(void*)));
  EXPECT_EQ(reinterpret_cast<char*>(&g_OKAFuncPtrs.OKASetInkv) -
                reinterpret_cast<char*>(&g_OKAFuncPtrs),
            21 * ptrdiff_t(sizeof(void*)));
}
