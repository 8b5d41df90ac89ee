// The keyboard singleton through the entry points, the manager's mutex, and
// initialisation from two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "KeyboardTestSupport.h"
#include "zuvari/ZuFontDatabase.h"
#include "zuvari/ZuString.h"

using namespace kbtest;

namespace {

int CountOf(const zutest::FakeMultiProcessing& mp, const char* op, const void* handle) {
  int n = 0;
  for (const auto& e : mp.Events())
    if (e.fOp == op && e.fHandle == handle) ++n;
  return n;
}

// Each singleton gets its own mutex through Init; the manager's is disposed
// by its destructor, so its disposals count the managers destroyed.
TEST(KeyboardSingleton, InitializeReturnsItAndTerminateReleasesIt) {
  ZuPath builtIn;
  zutest::FakeMultiProcessing mp;
  ZuKeyboardMgr* first = ZuvariInitialize(&builtIn, nullptr, 0, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, ZuKeyboardMgr::GetZuKeyboardMgr());
  EXPECT_EQ(ZuvariInitialize(&builtIn, nullptr, 0, 0), first);
  IZuFontDatabase::GetZuFontDatabase()->Init(&mp);
  first->Init(&mp);
  ASSERT_EQ(mp.Count("NewMutex"), 2);
  const void* dbMutex = mp.Events()[0].fHandle;
  const void* kbMutex = mp.Events()[1].fHandle;
  // The base singleton answers as a manager without keyboards.
  EXPECT_EQ(first->GetCurrentKeyboard(), nullptr);
  EXPECT_EQ(first->GetCurrentKeyboardCodepage(), 88591);

  ZuvariTerminate();
  EXPECT_EQ(CountOf(mp, "DisposeMutex", kbMutex), 1) << "one manager destroyed";
  // The font database goes first, then the manager.
  std::vector<std::string> disposals;
  for (const auto& e : mp.Events())
    if (e.fOp == "DisposeMutex") disposals.push_back(e.fHandle == dbMutex ? "db" : "kb");
  EXPECT_EQ(disposals, (std::vector<std::string>{"db", "kb"}));

  ZuKeyboardMgr* second = ZuvariInitialize(&builtIn, nullptr, 0, 0);
  ASSERT_NE(second, nullptr);
  second->Init(&mp);
  const void* secondMutex = mp.Events().back().fHandle;
  ZuvariTerminate();
  EXPECT_EQ(CountOf(mp, "DisposeMutex", secondMutex), 1) << "a new manager was made";
  EXPECT_EQ(mp.Count("DisposeMutex"), 3);
  EXPECT_EQ(mp.LiveHandles(), 0);
  EXPECT_EQ(mp.Misuses(), 0);
  ZuvariTerminate();  // nothing left to release
  EXPECT_EQ(mp.Count("DisposeMutex"), 3);
}

TEST(KeyboardMutex, OneMutexTakenOnlyToInitialiseAndDisposedOnce) {
  FakeWorld world;
  zutest::FakeMultiProcessing mp;
  {
    HostKeyboards kb;
    kb.Add(Handle(1), 0, 1252);
    kb.fCurrent = Handle(1);
    kb.Init(&mp);
    EXPECT_EQ(mp.Ops(), std::vector<std::string>{"NewMutex"});
    kb.LangChanged();
    kb.GetPrefKeyboardForScript(4);
    kb.FaceUsed(world.latin, kEnglish);
    kb.GetLastChangeType();
    EXPECT_EQ(mp.Ops(), (std::vector<std::string>{"NewMutex", "LockMutex", "UnlockMutex"}));
    kb.Term();
    kb.Term();
    EXPECT_EQ(mp.Count("DisposeMutex"), 1);
  }
  EXPECT_EQ(mp.Count("DisposeMutex"), 1) << "Term left nothing for the destructor";
  EXPECT_EQ(mp.LiveHandles(), 0);
  EXPECT_EQ(mp.Misuses(), 0);
}

TEST(KeyboardMutex, ASecondInitReplacesTheFirstMutex) {
  zutest::FakeMultiProcessing mp, other;
  {
    HostKeyboards kb;
    kb.Init(&mp);
    kb.Init(&other);
    EXPECT_EQ(mp.Count("DisposeMutex"), 1);
    EXPECT_EQ(mp.LiveHandles(), 0);
    EXPECT_EQ(other.LiveHandles(), 1);
    kb.KeyboardChanged();
    EXPECT_EQ(other.Count("LockMutex"), 1);
    EXPECT_EQ(mp.Count("LockMutex"), 0);
    kb.Init(nullptr);
    EXPECT_EQ(other.LiveHandles(), 0);
  }
  EXPECT_EQ(mp.Misuses() + other.Misuses(), 0);
  // A host whose locks are null handles: nothing to lock or dispose.
  zutest::FakeMultiProcessing none(true);
  {
    HostKeyboards kb;
    kb.Init(&none);
    kb.KeyboardChanged();
    EXPECT_EQ(kb.GetLastChangeType(), kKeyboardKeyboardChanged);
  }
  EXPECT_EQ(none.Ops(), std::vector<std::string>{"NewMutex"});
}

// A manager whose host blocks inside the first GetCurrentKeyboard, which
// runs within initialisation, and calls back into the manager from there.
struct SlowHost : HostKeyboards {
  void* GetCurrentKeyboard() override {
    if (fFirst.exchange(false)) {
      fInside = true;
      // A call from within initialisation returns at once.
      fScriptInside = GetCurrentKeyboardScript();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      fLeaving = true;
    }
    return HostKeyboards::GetCurrentKeyboard();
  }
  std::atomic<bool> fFirst{true}, fInside{false}, fLeaving{false};
  ZuScriptCode fScriptInside = -1;
};

TEST(KeyboardMutex, OtherThreadsWaitForInitialisation) {
  zutest::FakeMultiProcessing mp;
  SlowHost kb;
  kb.Add(Handle(1), 4, 1256);
  kb.fCurrent = Handle(1);
  kb.Init(&mp);
  std::thread first([&] { kb.KeyboardChanged(); });
  while (!kb.fInside) std::this_thread::yield();
  bool initialisedFirst = false;
  uint32_t stampSeen = 0;
  std::thread second([&] {
    kb.Initialize();
    initialisedFirst = kb.fLeaving.load();
    stampSeen = kb.Record(0).fLastUsed;
  });
  first.join();
  second.join();
  EXPECT_TRUE(initialisedFirst) << "the second thread ran on a manager being set up";
  EXPECT_EQ(stampSeen, 1u);
  EXPECT_EQ(kb.fScriptInside, 4);
  EXPECT_EQ(mp.Count("LockMutex"), 2);
  EXPECT_EQ(kb.GetLastChangeType(), kKeyboardKeyboardChanged);
}

}  // namespace
