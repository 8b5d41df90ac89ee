// Thai, Lao and Khmer lines composed on the reference host with Debian's
// fonts give HarfBuzz's glyphs and clusters (HarfBuzz is an oracle of this
// test only), but for the listed differences, each with its reason. A
// listed difference that now agrees fails too, so the list stays true.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZuComposerOnHost.h"
#include "ZuFakeHost.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "ZuSkip.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuSubstitutionLog.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzOracle.h"
#include "SeaFonts.h"

namespace {

struct Glyphs {
  std::vector<int> ids, clusters;
  bool operator==(const Glyphs& o) const { return ids == o.ids && clusters == o.clusters; }
};

std::string Show(const Glyphs& g) {
  std::string s = "[";
  for (size_t i = 0; i < g.ids.size(); ++i) {
    if (i) s += '|';
    s += std::to_string(g.ids[i]);
    s += '=';
    s += std::to_string(g.clusters[i]);
  }
  return s + "]";
}

// The composer's log maps a glyph to one character; HarfBuzz's to the
// first character of its grapheme cluster. Ours are compared by the
// cluster they fall in: the last of HarfBuzz's cluster starts at or before
// them.
void ToClustersOf(Glyphs& ours, const Glyphs& theirs) {
  std::set<int> starts(theirs.clusters.begin(), theirs.clusters.end());
  for (int& c : ours.clusters) {
    auto it = starts.upper_bound(c);
    if (it != starts.begin()) c = *std::prev(it);
  }
}

// Substitution only: positioning is compared once it lands.
Glyphs HarfBuzz(const std::string& path, const std::u32string& text, hb_script_t script) {
  hosttest::HarfBuzzOracle oracle(path);
  oracle.SetClusterLevel(HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  oracle.SetFeatures(
      {"-kern", "-mark", "-mkmk", "-abvm", "-blwm", "-dist", "-curs", "-ltra", "-ltrm"});
  hosttest::Shaped shaped =
      oracle.Shape(std::vector<uint32_t>(text.begin(), text.end()), HB_DIRECTION_LTR, script);
  return {shaped.glyphs, shaped.clusters};
}

using seahost::Font;
using seahost::kScripts;
using seahost::Script;

class SeaOnHost : public ZuComposerOnHost {
 protected:
  Glyphs Compose(ZuFontDict* font, const std::u32string& text) {
    Composed line = ComposeLine(font, text);
    return {line.ids, line.clusters};
  }
};

TEST_F(SeaOnHost, LinesMatchHarfBuzzButForTheListedDifferences) {
  std::set<std::string> seen;
  for (const Script& script : kScripts) {
    for (const Font& font : script.fFonts) {
      if (!seahost::Installed(font))
        ZU_SKIP_MISSING() << font.fPath << " is missing (" << font.fPackage << ")";
      ZuFontDict* dict = fAccess.FindFont(font.fName);
      if (!dict) {
        ASSERT_GE(fAccess.AddPath(font.fPath), 1) << font.fPath;
        dict = fAccess.FindFont(font.fName);
      }
      ASSERT_NE(dict, nullptr) << font.fName;
      int agree = 0;
      for (size_t k = 0; k < script.fLines.size(); ++k) {
        const std::u32string& line = script.fLines[k];
        Glyphs ours = Compose(dict, line);
        Glyphs theirs = HarfBuzz(font.fOracle.empty() ? font.fPath : font.fOracle, line,
                                 script.fHarfBuzz);
        ToClustersOf(ours, theirs);
        std::string key = seahost::KeyOf(font);
        key += ':';
        key += std::to_string(k);
        auto listed = seahost::kGlyphDifferences.find(key);
        if (ours == theirs) {
          ++agree;
          EXPECT_EQ(listed, seahost::kGlyphDifferences.end()) << key << " is listed but agrees now";
        } else {
          EXPECT_NE(listed, seahost::kGlyphDifferences.end())
              << key << " differs: ours " << Show(ours) << " HarfBuzz " << Show(theirs);
          if (listed != seahost::kGlyphDifferences.end()) seen.insert(key);
        }
      }
      std::printf("%s %s%s%s: %d of %zu lines agree with HarfBuzz\n", script.fName, font.fName,
                  font.fOracle.empty() ? "" : " against ", font.fOracle.c_str(), agree, script.fLines.size());
    }
  }
  // Every listed difference was met.
  EXPECT_EQ(seen.size(), seahost::kGlyphDifferences.size());
}

}  // namespace
#endif
