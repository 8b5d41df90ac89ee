// Arabic words composed on the reference host with the legacy Arabic
// fixture fonts (Windows: symbol cmap; Macintosh: a Roman cmap only) give
// the glyph names and advances HarfBuzz gives on their Unicode twins, whose
// GSUB holds the same forms and ligatures, but for the listed differences.
// Mark offsets follow the library's own box rule, checked on hand-computed
// cases (HarfBuzz places marks by another model).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "../host/HostTestUtil.h"
#include "ZuComposerOnHost.h"
#include "ZuFakeHost.h"
#include "ZuHostFontAccess.h"
#include "ZuHostFontFile.h"
#include "ZuHostServices.h"
#include "ZuLineStyleClient.h"
#include "ZuSkip.h"
#include "composer/CalyraFontSvr.h"
#include "composer/CalyraImpl.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuSubstitutionLog.h"

#ifdef ZU_HAVE_HARFBUZZ
#include <hb.h>

namespace {

struct Glyph {
  std::string fName;
  float fAdvance;
};

struct Word {
  const char* fName;
  std::u32string fText;
};
const Word kWords[] = {
    {"joining-forms", U"\u0628\u0628\u0628 \u0628"},        // initial, medial, final, isolated
    {"non-joining", U"\u062F\u0627\u0631 \u0648\u0631\u062F"},  // dal, alef, reh, waw
    {"seen-tails", U"\u0628\u0633\u0645 \u0633\u0628 \u0634\u0645\u0633"},
    {"sad-dad", U"\u0635\u0628\u0631 \u0636\u0636\u0636"},
    {"lam-alef", U"\u0644\u0627 \u0633\u0644\u0627\u0645"},
    {"standard-ligatures", U"\u0628\u0645 \u0644\u0645 \u0644\u062C \u0641\u064A"},
    // Lam lam heh: its ligature glyph is missing from the fixtures.
    {"missing-ligature", U"\u0627\u0644\u0644\u0647"},
    {"alef-madda-hamza", U"\u0622\u0645\u0646 \u0623\u0628 \u0625\u0644\u0649 \u0628\u0622"},
    {"marks", U"\u0628\u064E\u0628\u0650\u0628\u064F \u0643\u064E\u062A\u064E\u0628\u064E"},
    {"shadda-ligatures", U"\u0628\u0651\u064E\u062F\u0651\u064F"},
    {"tatweel", U"\u0643\u0640\u0640\u062A\u0627\u0628 \u0640\u0628\u0640"},
    {"teh-marbuta-yeh", U"\u0645\u062F\u0631\u0633\u0629 \u0641\u064A \u0639\u0644\u0649"},
    {"heh-ain-ghain", U"\u0647\u0647\u0647 \u0639\u0639\u0639 \u063A\u064A\u0645"},
    {"digits-punctuation",
     U"\u0661\u0662\u0663\u060C (\u0645\u062B\u0644)\u061F \u00AB\u0646\u0635\u00BB!"},
};

// Where the composer and HarfBuzz legitimately differ: {font, word, reason}.
struct Difference {
  const char* fFont;
  const char* fWord;
  const char* fReason;
};
const Difference kDifferences[] = {
#include "SvrDifferences.inc"
};

std::string Show(const std::vector<Glyph>& g) {
  std::string s;
  char buf[64];
  for (const Glyph& x : g) {
    std::snprintf(buf, sizeof buf, "%s+%.3f ", x.fName.c_str(), x.fAdvance);
    s += buf;
  }
  return s;
}

bool Same(const std::vector<Glyph>& a, const std::vector<Glyph>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].fName != b[i].fName || std::fabs(a[i].fAdvance - b[i].fAdvance) > 1e-3f)
      return false;
  return true;
}

std::vector<Glyph> HarfBuzz(const std::string& path, const std::u32string& text) {
  hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), int(text.size()), 0,
                      int(text.size()));
  hb_buffer_set_direction(buf, HB_DIRECTION_RTL);
  hb_buffer_set_script(buf, HB_SCRIPT_ARABIC);
  hb_buffer_set_language(buf, hb_language_from_string("ar", -1));
  hb_shape(font, buf, nullptr, 0);
  unsigned n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  float upem = float(hb_face_get_upem(face));
  std::vector<Glyph> out;
  // Right to left output turned back into logical order.
  for (unsigned k = n; k-- > 0;) {
    char name[64] = {};
    hb_font_get_glyph_name(font, info[k].codepoint, name, sizeof name);
    out.push_back({name, float(pos[k].x_advance) / upem});
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

class SvrOnHost : public ZuComposerOnHost {
 protected:
  ZuFontDict* AddFont(const char* file, const char* name) {
    EXPECT_EQ(fAccess.AddPath(hosttest::SourcePath("tests/host/fixtures/") + file), 1) << file;
    ZuFontDict* dict = fAccess.FindFont(name);
    EXPECT_NE(dict, nullptr) << name;
    if (dict) fInfo.fFacts[dict].fTech = kZuTechSahvar;
    return dict;
  }

  // The line at size 1 (advances in em), right to left with mirrored
  // brackets as HarfBuzz draws them; the policy asks for placed marks with
  // gap set 1.
  std::vector<Glyph> Compose(ZuFontDict* font, const std::u32string& text) {
    zutest::LineStyle style;
    style.fFont = font;
    style.fH = style.fV = 1;
    style.fLigatures = true;
    style.fMirroring = true;
    style.fDiacPosPolicy = 0x81;
    style.fFeatures = {{int(ZuMakeOTTag("rlig")), -1}};
    int n = int(text.size());
    fComposer->SetUnicodes(reinterpret_cast<const unsigned int*>(text.data()), n);
    std::vector<uint8_t> levels(size_t(n), 1);
    fComposer->SetLevels(1, levels.data());
    fComposer->CreateRun(&style, 0, n);
    EXPECT_EQ(fComposer->DoShaping(1), n);
    EXPECT_EQ(fComposer->GetLog().Verify(n, fComposer->GetNumStrikes()), 0);
    zuhost::FontFile* file = zuhost::HostFontAccess::FileOf(font);
    std::vector<Glyph> out;
    const float* widths = fComposer->GetGlyphWidths();
    for (int g = 0; g < fComposer->GetNumStrikes(); ++g)
      out.push_back({file->GlyphName(fComposer->GetStrikes()[g].fGlyphID), widths[g]});
    return out;
  }
};

TEST_F(SvrOnHost, GlyphNamesAndAdvancesMatchHarfBuzzOnTheTwins) {
  std::set<std::pair<std::string, std::string>> listed;
  for (const Difference& d : kDifferences) listed.insert({d.fFont, d.fWord});
  const struct {
    const char* fFile;
    const char* fName;
    const char* fTwin;
    bool fWindows;
  } fonts[] = {
      {"SvrFixture_Win.ttf", "SvrFixture Win Regular", "SvrFixture_Win_Unicode.ttf", true},
      {"SvrFixture_Mac.ttf", "SvrFixture Mac Regular", "SvrFixture_Mac_Unicode.ttf", false},
  };
  for (const auto& f : fonts) {
    ZuFontDict* dict = AddFont(f.fFile, f.fName);
    ASSERT_NE(dict, nullptr);
    fContext->Cache()->Open();
    CalyraFont* object = fContext->Cache()->GetFont(dict);
    fContext->Cache()->Close();
    if (f.fWindows)
      EXPECT_NE(dynamic_cast<CalyraFontSvrWin*>(object), nullptr);
    else
      EXPECT_NE(dynamic_cast<CalyraFontSvrMac*>(object), nullptr);
    std::string twin = hosttest::SourcePath("tests/host/fixtures/") + f.fTwin;
    int agree = 0, total = 0;
    for (const Word& w : kWords) {
      ++total;
      std::vector<Glyph> ours = Compose(dict, w.fText);
      std::vector<Glyph> theirs = HarfBuzz(twin, w.fText);
      bool same = Same(ours, theirs);
      agree += same;
      bool expected = listed.count({f.fName, w.fName}) != 0;
      EXPECT_EQ(same, !expected) << f.fName << " " << w.fName
                                 << (expected ? ": listed as a difference but agrees"
                                              : ": differs")
                                 << "\n ours:   " << Show(ours) << "\n theirs: " << Show(theirs);
    }
    std::printf("%-24s %d of %d words agree with HarfBuzz\n", f.fName, agree, total);
  }
}

// Boxes of the fixtures (em, y down): beh initial b48 from x 0.03 to 0.534,
// top -0.42, bottom 0, advance 0.564; beh isolated b86 top -0.54, bottom
// 0.08, advance 0.458; alef b47 top -0.36, bottom 0.08; madda b42 top
// -0.66, bottom -0.56; fatha b6E x 0.03..0.13, top -0.74, bottom -0.64;
// kasra b70 x 0.03..0.15, top 0.16, bottom 0.26 (the marks' outlines stand
// at their left side bearing of 0.03, as the host loads them). Gap set 1:
// 0.2 first,
// 0.4 second. Right to left, a mark over the first strike is measured from
// the line's start.
TEST_F(SvrOnHost, MarkOffsetsFollowTheBoxRule) {
  struct Case {
    const char* what;
    std::u32string text;
    int mark;
    float x, y;
  } cases[] = {
      // Centred: (0.564 - 0.13 - 0.03) / 2. Above: the fatha's bottom
      // -0.64 is above -0.42 - 0.2, so r = -0.42 / (-0.64 + 0.2) weighs the
      // first gap (0.02) against the second (-0.18).
      {"fatha over initial beh", U"\u0628\u064E\u0628", 1, 0.202f,
       (1 - 0.42f / 0.44f) * -0.18f + 0.42f / 0.44f * 0.02f},
      // Below: 0.08 + 0.2 - 0.16, centred (0.458 - 0.15 - 0.03) / 2.
      {"kasra under isolated beh", U"\u0628\u0650", 1, 0.139f, 0.12f},
      // Against the alef with the madda's top: -0.66 - 0.2 + 0.64; x that
      // of the alef's own strike.
      {"fatha over alef with madda", U"\u0622\u064E", 2, 0, -0.22f},
      {"the madda stays where the font draws it", U"\u0622\u064E", 1, 0, 0},
  };
  ZuFontDict* dict = AddFont("SvrFixture_Win.ttf", "SvrFixture Win Regular");
  ASSERT_NE(dict, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Compose(dict, c.text);
    ASSERT_GT(fComposer->GetNumStrikes(), c.mark);
    EXPECT_NEAR(fComposer->GetDiacXOffsets()[c.mark], c.x, 1e-4);
    EXPECT_NEAR(fComposer->GetDiacYOffsets()[c.mark], c.y, 1e-4);
  }
}

}  // namespace
#endif
