// Rows of Indic clusters composed on the reference host with a fixture font
// whose every feature has one recognisable rule: each row gives the glyphs
// the engine and the real layout engine make. The tables of both fixture
// families run through it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"

namespace indic_fixture_rows {

// A fixture font of the source tree by its stem.
inline std::string FixturePath(const std::string& name) {
  const char* root = std::getenv("ZU_SOURCE_DIR");
  return std::string(root ? root : ZU_SOURCE_DIR) + "/tests/host/fixtures/" + name + ".ttf";
}

struct Row {
  const char* fName;
  const char* fFont;  // the fixture's stem; its family is "Zu Fixture <stem>"
  std::u32string fText;
  std::vector<int> fGlyphs;
};

class FixtureRowTest : public ZuComposerOnHost, public ::testing::WithParamInterface<Row> {
 protected:
  // The row's text composed on its fixture font gives the row's glyphs.
  void ExpectRowGlyphs() {
    const Row& row = GetParam();
    ASSERT_EQ(fAccess.AddPath(FixturePath(row.fFont)), 1);
    ZuFontDict* font = fAccess.FindFont(std::string("Zu Fixture ") + row.fFont);
    ASSERT_NE(font, nullptr);
    Composed line = ComposeLine(font, row.fText);
    EXPECT_EQ(line.ids, row.fGlyphs);
  }
};

inline std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.fName; }

}  // namespace indic_fixture_rows
