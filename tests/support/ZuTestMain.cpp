// Every test program starts the library as a host does: hooks first, then
// pre-initialisation.
#include <gtest/gtest.h>

#include "ZuTestHooks.h"
#include "zuvari/Zuvari.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ZuvariPreInitialize(zutest::Hooks());
  return RUN_ALL_TESTS();
}
