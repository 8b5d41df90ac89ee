// The library started as a host starts it, once for the whole program, and
// shut down afterwards.
#include <gtest/gtest.h>

#include "ZuHostServices.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/Zuvari.h"

namespace {

class Library : public ::testing::Environment {
 public:
  void SetUp() override { ZuvariPreInitialize(zuhost::MallocHooks()); }
  void TearDown() override {
    ZuvariTerminate();
    ZuFromUnicodeTranslatorTerminate();
    ZuToUnicodeTranslatorTerminate();
    DeleteZuMem();
  }
};

[[maybe_unused]] ::testing::Environment* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new Library);

}  // namespace
