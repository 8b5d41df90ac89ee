// The time of one run of a piece of work, measured over about 0.3 s after
// one warm-up run, for the ratios the benchmarks print beside their peers.
#pragma once

#include <chrono>

template <class F>
double SecondsPerRun(F run) {
  run();
  int runs = 0;
  auto t0 = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    run();
    ++runs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  } while (elapsed < 0.3);
  return elapsed / runs;
}
