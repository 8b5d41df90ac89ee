// Memory hooks for tests: every block comes from malloc at its exact size
// (so the address sanitizer sees overruns), the hooks count calls and live
// blocks, and can be told to fail.
#pragma once

#include "zuvari/ZuMem.h"

namespace zutest {

// The hook record the test programs install before anything else.
_t_ZuMemObj* Hooks();

// Live blocks allocated through the hooks and not yet freed.
long LiveBlocks();
// Allocation calls so far.
long MallocCalls();

// The k-th allocation from now fails (1 = the next one); every later one
// succeeds again. k <= 0 cancels.
void FailNthMalloc(long k);
// Every allocation fails until FailNone.
void FailAllMallocs();
void FailNone();

// Fails allocations for its lifetime.
struct FailingScope {
  FailingScope() { FailAllMallocs(); }
  ~FailingScope() { FailNone(); }
};

// Runs op once with the k-th allocation failing, for k = 1, 2, ... until op
// makes no more allocations than k - 1; calls check(k, failed) after each
// run. Returns the number of allocations a clean run makes.
template <class Op, class Check>
long ForEachFailingMalloc(Op op, Check check) {
  for (long k = 1;; ++k) {
    long before = MallocCalls();
    FailNthMalloc(k);
    bool ok = op();
    long made = MallocCalls() - before;
    FailNone();
    check(k, ok);
    if (made < k) return made;
  }
}

}  // namespace zutest
