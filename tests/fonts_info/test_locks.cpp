// The runtime list's lock: lookups under the read hold, additions and
// rebuilds under the write hold, never the write hold asked for while the
// same thread holds the read hold; and lookups beside rebuilds on real
// locks.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "InfoFixture.h"
#include "zuvari/ZuPlatformUtils.h"

using namespace zutest;

namespace {
// Fails any hold a thread asks for on a lock it already holds (a write
// hold beside a read hold would wait for itself), and never waits in that
// case, so that a fault shows as a failure rather than a hang.
class StrictLocks : public FakeMultiProcessing {
 public:
  void LockRead(ZuReadWriteLock* lock) override {
    if (Held(lock)) return Refuse("read", lock);
    FakeMultiProcessing::LockRead(lock);
    ++Holds()[lock].fReads;
  }
  void UnlockRead(ZuReadWriteLock* lock) override {
    if (Skip(lock)) return;
    --Holds()[lock].fReads;
    FakeMultiProcessing::UnlockRead(lock);
  }
  void LockWrite(ZuReadWriteLock* lock) override {
    if (Held(lock)) return Refuse("write", lock);
    FakeMultiProcessing::LockWrite(lock);
    ++Holds()[lock].fWrites;
  }
  void UnlockWrite(ZuReadWriteLock* lock) override {
    if (Skip(lock)) return;
    --Holds()[lock].fWrites;
    FakeMultiProcessing::UnlockWrite(lock);
  }
  int Refusals() const { return fRefusals; }

 private:
  struct Hold {
    int fReads = 0, fWrites = 0, fRefused = 0;
  };
  static std::map<const void*, Hold>& Holds() {
    thread_local std::map<const void*, Hold> holds;
    return holds;
  }
  static bool Held(const void* lock) {
    const Hold& h = Holds()[lock];
    return h.fReads > 0 || h.fWrites > 0;
  }
  void Refuse(const char* kind, const void* lock) {
    ++fRefusals;
    ++Holds()[lock].fRefused;
    ADD_FAILURE() << "a " << kind << " hold asked for while holding the lock";
  }
  // The release that matches a refused hold.
  static bool Skip(const void* lock) {
    Hold& h = Holds()[lock];
    if (h.fRefused == 0) return false;
    --h.fRefused;
    return true;
  }
  std::atomic<int> fRefusals{0};
};

// The standard fonts, a complementary family and a plain Latin one.
std::map<std::string, ZuFontDict*> LockHost(FakeFontAccess& host) {
  auto fonts = StandardHost(host);
  fonts["Comp Regular"] = host.AddFont(MakeFont("Comp Regular", "Comp Family"));
  fonts["Bar"] = host.AddFont(MakeFont("Bar", "Bar", 0, kLatinGreekCyrillic));
  return fonts;
}

void SetAllDefaults() {
  FontDBDefaults defaults = {};
  for (char* slot : {defaults.fRoman, defaults.fArabic, defaults.fHebrew,
                     defaults.fCentralEuropean, defaults.fCyrillic,
                     defaults.fGreek, defaults.fTurkish, defaults.fBaltic})
    std::strcpy(slot, "Database Default");
  IZuFontDatabase::GetZuFontDatabase()->SetDefaults(&defaults);
}
}  // namespace

TEST_F(InfoTest, LockDiscipline) {
  FakeFontAccess host;
  auto fonts = LockHost(host);
  FakeEngine::sFontNames = {"Naskh Engine"};
  StrictLocks locks;
  {
    // The fake itself: a write hold asked for inside a read hold fails.
    ZuReadWriteLock* lock = locks.NewReadWriteLock();
    EXPECT_NONFATAL_FAILURE(
        {
          ZuAutoReader reader(&locks, lock);
          ZuAutoWriter writer(&locks, lock);
        },
        "write hold");
    EXPECT_EQ(locks.Refusals(), 1);
    locks.DisposeReadWriteLock(lock);
  }
  int refusedBefore = locks.Refusals();
  {
    InfoContext c(host, true, &locks);
    ZuDefaultFontInfoImpl* info = c.fInfo;
    ASSERT_NE(info, nullptr);

    // Every operation, first on fonts the list does not know (so that
    // lookups turn into additions), then again on known ones.
    for (int round = 0; round < 2; ++round) {
      for (auto& [name, font] : fonts) {
        info->GetWritingScript(font);
        info->CheckScriptSupport(font, 7);
        info->GetComplementaryFont(font);
        info->HasTessils(font);
        info->ComputeComplementaryFamilyName(font);
        info->GetCodePage(name.c_str(), 1);
      }
      info->FindFontByScript(27);
      info->FindFontByCodePage(1251);
      info->GetDefaultFont(0);
      info->GetDefaultFont(-1);
      info->GetDefaultFont(21);
      info->GetDefaultFont(120);
      char out[64];
      info->RemoveWindowsLanguageSuffix(-1, "Bar Cyr", out, sizeof out, 1);
      info->RemoveWindowsLanguageSuffix(-1, "Legacy Cyr", out, sizeof out, 1);
      int quality;
      info->SearchFont("Bar", "", quality);
      info->SearchFont("Bar");
      info->SearchFamily("Bar");
      info->SetComplementaryFont(fonts["Bar"], fonts["DejaVu Sans"]);
      info->BuildFromCurrentContext();
      ZuClearFontDefaults();
    }
    EXPECT_EQ(locks.Refusals(), refusedBefore);
    EXPECT_GT(locks.Count("LockRead"), 0);
    EXPECT_GT(locks.Count("LockWrite"), 0);
    EXPECT_EQ(locks.Count("LockRead"), locks.Count("UnlockRead"));
    EXPECT_EQ(locks.Count("LockWrite"), locks.Count("UnlockWrite"));
  }
  EXPECT_EQ(locks.LiveHandles(), 0);
  EXPECT_EQ(locks.Misuses(), 0);
}

// Readers look fonts up, check support and find defaults while one thread
// rebuilds the list again and again.
TEST_F(InfoTest, ConcurrentLookupsBesideRebuilds) {
  FakeFontAccess host;
  auto fonts = LockHost(host);
  FakeEngine::sFontNames = {"Naskh Engine"};
  SetAllDefaults();
  InfoContext c(host, true);
  ZuDefaultFontInfoImpl* info = c.fInfo;
  ASSERT_NE(info, nullptr);
  // One-time set-ups happen before the threads: the platform facts, the
  // database's load and the engine's table.
  ZuPlatformUtils::GetSystemScript(1);
  ZuPlatformUtils::GetMainNonRomanScript();
  info->BuildFromCurrentContext();

  constexpr int kReaders = 4, kRounds = 60, kRebuilds = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if (info->GetWritingScript(fonts["Legacy Cyr"]) != 7) ++wrong;
        if (info->GetAccessTechnology(fonts["Naskh Engine"]) != kZuTechOKA)
          ++wrong;
        if (info->GetCodePage(fonts["SvrNaskh"]) != 88596) ++wrong;
        if (!info->CheckScriptSupport(fonts["Noto Sans Arabic"], 4)) ++wrong;
        if (info->CheckScriptSupport(fonts["Arabic Partial"], 4)) ++wrong;
        if (!info->FindFontByScript(short(t % 2 ? 4 : 7))) ++wrong;
        if (!info->GetDefaultFont(0)) ++wrong;
        if (info->GetWritingScript("Macintosh font 16384", 1) != 1) ++wrong;
        int quality;
        if (info->SearchFont("Bar", "", quality) != fonts["Bar"]) ++wrong;
        if (info->SearchFamily("Comp Family") != fonts["Comp Regular"]) ++wrong;
        const char* name = info->ComputeComplementaryFamilyName(fonts["DejaVu Sans"]);
        if (!name || std::strcmp(name, "Database Default") != 0) ++wrong;
        char out[64];
        if (info->RemoveWindowsLanguageSuffix(-1, "Foo Cyr", out, sizeof out, 0) != 7)
          ++wrong;
        info->SetComplementaryFont(fonts["Bar"], fonts["DejaVu Serif"]);
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kRebuilds; ++i) info->BuildFromCurrentContext();
  });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(host.LiveFamilies(), 0);
  EXPECT_EQ(host.LiveFamilyLists(), 0);
  EXPECT_EQ(c.fMP.Misuses(), 0);
}

namespace {
// Runs a task once, right after the next release of a write hold: a stand-in
// for another thread that gets the lock in between two holds of this one.
class ActAfterWrite : public FakeMultiProcessing {
 public:
  std::function<void()> fOnce;
  void UnlockWrite(ZuReadWriteLock* lock) override {
    FakeMultiProcessing::UnlockWrite(lock);
    if (!fOnce) return;
    std::function<void()> task = std::move(fOnce);
    fOnce = nullptr;
    task();
  }
};
}  // namespace

// A name lookup that has to add the name's record reads it before it lets
// the lock go: a rebuild right after the addition cannot take the answer.
TEST_F(InfoTest, NameLookupsAnswerFromTheRecordTheyAdd) {
  FakeFontAccess host;
  auto fonts = LockHost(host);
  ActAfterWrite mp;
  InfoContext c(host, false, &mp);
  ZuDefaultFontInfoImpl* info = c.fInfo;
  ASSERT_NE(info, nullptr);
  info->BuildFromCurrentContext();
  auto rebuild = [info] { info->BuildFromCurrentContext(); };

  mp.fOnce = rebuild;
  EXPECT_EQ(info->GetWritingScript("Macintosh font 16384", 1), 1);
  mp.fOnce = rebuild;
  EXPECT_EQ(info->GetCodePage("Unicode Cyr", 1), 1251);
  mp.fOnce = rebuild;
  EXPECT_EQ(info->GetAccessTechnology("SvrName", 1), kZuTechSahvar);
  EXPECT_EQ(mp.Misuses(), 0);
}
