// Skipping for missing packages, fonts or data files.
//
// A developer's machine may lack a font or a Debian package that a test
// compares against; the test then skips and says what is missing. On CI
// (CI=true) every such input must be present, so the same condition fails:
// a CI run must never pass by skipping.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

inline bool ZuRunningOnCI() {
  const char* ci = std::getenv("CI");
  return ci && std::strcmp(ci, "true") == 0;
}

// Use as a statement: ZU_SKIP_MISSING() << "DejaVu Sans is not installed";
// Like GTEST_SKIP(), it returns from the (void) function it stands in.
#define ZU_SKIP_MISSING()                                            \
  return GTEST_MESSAGE_(ZuRunningOnCI() ? "Missing on CI" : "Skipped", \
                        ZuRunningOnCI()                              \
                            ? ::testing::TestPartResult::kFatalFailure \
                            : ::testing::TestPartResult::kSkip)

// For a test that carries on without one of several inputs:
// ZU_NOTE_MISSING() << path << " is not installed"; records a failure on
// CI and nothing elsewhere.
#define ZU_NOTE_MISSING() \
  if (!ZuRunningOnCI()) { \
  } else                  \
    ADD_FAILURE()
