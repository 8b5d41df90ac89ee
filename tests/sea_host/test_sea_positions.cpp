// Thai, Lao and Khmer lines composed as a host composes them (the library's
// exported interface over the reference host, at a size of units per em)
// give HarfBuzz's glyphs with its advances and offsets within one font unit,
// on every font of the comparison, but for the listed differences, each
// with its reason. A listed difference that now agrees fails too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ComposedGlyphs.h"
#include "ShapeCorpus.h"
#include "ZuHostFontAccess.h"
#include "ZuShapeLine.h"
#include "ZuSkip.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

#include "HarfBuzzOracle.h"
#include "SeaFonts.h"

namespace {

using seahost::Font;
using seahost::kScripts;
using seahost::Script;

// HarfBuzz with the corpus's options: its default features, those that
// depend on the direction or only make fractions off.
std::vector<shapetest::Glyph> HarfBuzz(const std::string& path, const std::u32string& text,
                                       hb_script_t script) {
  hosttest::HarfBuzzOracle oracle(path);
  oracle.SetFeatures({"-ltra", "-ltrm", "-frac", "-numr", "-dnom"});
  hosttest::Shaped shaped =
      oracle.Shape(std::vector<uint32_t>(text.begin(), text.end()), HB_DIRECTION_LTR, script);
  hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  std::vector<shapetest::Glyph> out;
  for (size_t i = 0; i < shaped.glyphs.size(); ++i) {
    char name[64] = "";
    if (!hb_font_get_glyph_name(font, hb_codepoint_t(shaped.glyphs[i]), name, sizeof name))
      std::snprintf(name, sizeof name, "gid%d", shaped.glyphs[i]);
    const zuhost::ot::RawPosition& p = shaped.pos[i];
    out.push_back({name, shaped.clusters[i], p.xOffset, p.yOffset, p.xAdvance, p.yAdvance});
  }
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// The composer's log maps a glyph to one character, HarfBuzz's to the first
// character of its grapheme cluster (the glyph comparison checks those):
// ours are compared by the cluster they fall in.
void ToClustersOf(std::vector<shapetest::Glyph>& ours, const std::vector<shapetest::Glyph>& theirs) {
  std::set<int> starts;
  for (const shapetest::Glyph& g : theirs) starts.insert(g.cluster);
  for (shapetest::Glyph& g : ours) {
    auto it = starts.upper_bound(g.cluster);
    if (it != starts.begin()) g.cluster = *std::prev(it);
  }
}

zushape::Session& TheSession() {
  static zushape::Session* session = new zushape::Session;
  return *session;
}

bool Compose(ZuFontDict* font, const std::u32string& text, std::vector<shapetest::Glyph>* out,
             std::string* error) {
  zushape::Session& session = TheSession();
  zushape::LineSpec spec;
  spec.text.assign(text.begin(), text.end());
  spec.levels.assign(text.size(), 0);
  zushape::RunSpec run;
  run.end = int(text.size());
  run.font = font;
  spec.runs.push_back(run);
  zushape::ShapedLine shaped;
  if (session.Compose(spec, &shaped, error) != 0) return false;
  *out = shapetest::ComposedGlyphs(session, shaped);
  return true;
}

// The differences in positions the model gives on purpose, by font and
// line (as in the glyph comparison's table), with their reasons: none
// today. Lines whose glyphs differ on purpose are not compared here.
const std::map<std::string, const char*> kDifferences = {};

TEST(SeaPositions, AdvancesAndOffsetsMatchHarfBuzzButForTheListedDifferences) {
  ASSERT_TRUE(TheSession().Ok());
  std::set<std::string> seen;
  for (const Script& script : kScripts) {
    for (const Font& font : script.fFonts) {
      if (!seahost::Installed(font))
        ZU_SKIP_MISSING() << font.fPath << " is missing (" << font.fPackage << ")";
      ZuFontDict* dict = TheSession().AddFontFile(font.fPath);
      ASSERT_NE(dict, nullptr) << font.fPath;
      int agree = 0, compared = 0;
      for (size_t k = 0; k < script.fLines.size(); ++k) {
        std::string key = seahost::KeyOf(font) + ":" + std::to_string(k);
        // Where the glyphs differ on purpose, positions cannot agree.
        if (seahost::kGlyphDifferences.count(key)) continue;
        ++compared;
        std::vector<shapetest::Glyph> ours;
        std::string error;
        ASSERT_TRUE(Compose(dict, script.fLines[k], &ours, &error)) << key << ": " << error;
        std::vector<shapetest::Glyph> theirs = HarfBuzz(
            font.fOracle.empty() ? font.fPath : font.fOracle, script.fLines[k], script.fHarfBuzz);
        ToClustersOf(ours, theirs);
        std::string differs = shapetest::CompareGlyphs(theirs, ours, 1);
        auto listed = kDifferences.find(key);
        if (differs.empty()) {
          ++agree;
          EXPECT_EQ(listed, kDifferences.end()) << key << " is listed but agrees now";
        } else {
          EXPECT_NE(listed, kDifferences.end()) << key << ": " << differs;
          if (listed != kDifferences.end()) seen.insert(key);
        }
      }
      std::printf("%s %s%s%s: positions of %d of %d lines agree with HarfBuzz\n", script.fName,
                  font.fName, font.fOracle.empty() ? "" : " against ", font.fOracle.c_str(), agree,
                  compared);
    }
  }
  EXPECT_EQ(seen.size(), kDifferences.size());
}

}  // namespace
#endif
