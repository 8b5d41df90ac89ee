/*
 * Checks that the scoped guards take and release the right kind of hold, and that a pool's own
 * mutex keeps it consistent between threads. The fake interface records each call with its handle,
 * so the tests compare whole call sequences instead of lock states.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ZuFakeMultiProcessing.h"
#include "zuvari/ZuMultiProcessing.h"

using zutest::FakeMultiProcessing;
using Ops = std::vector<std::string>;

// With both pointers null, a guard that called through the interface would crash, so for the first
// three finishing is the check; the fake then shows that a real interface is not called either.
TEST(Guards, NullHandleCallsNothingEvenWithANullInterface) {
  { ZuAutoMutex m(nullptr, nullptr); }
  { ZuAutoReader r(nullptr, nullptr); }
  { ZuAutoWriter w(nullptr, nullptr, "label"); }
  FakeMultiProcessing mp;
  { ZuAutoMutex m(&mp, nullptr); }
  { ZuAutoReader r(&mp, nullptr); }
  { ZuAutoWriter w(&mp, nullptr); }
  EXPECT_TRUE(mp.Events().empty());
}

TEST(Guards, EachGuardReleasesTheKindOfHoldItTook) {
  FakeMultiProcessing mp;
  ZuMutex* m = mp.NewMutex();
  ZuReadWriteLock* rw = mp.NewReadWriteLock();
  mp.ClearEvents();
  // With early set, the return leaves from inside the guard's scope, so the release has to come
  // from the destructor on both ways out.
  auto guarded = [&](int kind, bool early) -> int {
    switch (kind) {
      case 0: {
        ZuAutoMutex g(&mp, m);
        if (early) return 1;
        break;
      }
      case 1: {
        ZuAutoReader g(&mp, rw);
        if (early) return 1;
        break;
      }
      default: {
        ZuAutoWriter g(&mp, rw);
        if (early) return 1;
        break;
      }
    }
    return 0;
  };
  for (bool early : {false, true}) {
    for (int kind = 0; kind < 3; ++kind) guarded(kind, early);
  }
  Ops once = {"LockMutex", "UnlockMutex", "LockRead",
              "UnlockRead", "LockWrite", "UnlockWrite"};
  // The outer loop runs the three kinds once without and once with the early return, so the same
  // six calls are expected twice.
  Ops twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(mp.Ops(), twice);
  for (const auto& e : mp.Events())
    EXPECT_EQ(e.fHandle, e.fOp.find("Mutex") != std::string::npos
                             ? static_cast<const void*>(m)
                             : static_cast<const void*>(rw));
  mp.DisposeMutex(m);
  mp.DisposeReadWriteLock(rw);
  EXPECT_EQ(mp.Misuses(), 0);
}

// A pool shared by threads stays consistent under its mutex: every element
// handed out at the same time is distinct.
TEST(Guards, PoolUnderThreadsHandsOutDistinctElements) {
  FakeMultiProcessing mp;
  ZuAllocPool pool(16, 64, &mp);
  constexpr int kThreads = 4, kRounds = 500;
  std::vector<std::vector<void*>> held(kThreads);
  std::vector<std::thread> threads;
  // Each thread touches only its own held[t], which therefore needs no lock. It frees on i = 0, 3,
  // ..., 498, that is 167 times, and keeps 333 of its 500 elements.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        void* e = pool.Alloc();
        *static_cast<int*>(e) = t;
        held[t].push_back(e);
        if (i % 3 == 0) {
          pool.Free(held[t].back());
          held[t].pop_back();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<void*> all;
  for (int t = 0; t < kThreads; ++t)
    for (void* e : held[t]) {
      EXPECT_TRUE(all.insert(e).second);
      EXPECT_EQ(*static_cast<int*>(e), t);
    }
  EXPECT_EQ(mp.Count("LockMutex"), mp.Count("UnlockMutex"));
}
