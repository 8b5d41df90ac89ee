#include <gtest/gtest.h>

#include "zuvari/Zuvari.h"

TEST(Entry, VersionIs310) { EXPECT_EQ(ZuGetVersion(), 0x00030100u); }
