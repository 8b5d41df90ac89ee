// The composer's font objects on the reference host with Debian's fonts,
// against HarfBuzz on the same text, font and features.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RunComposer.h"
#include "ZuFakeHost.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuSkip.h"
#include "composer/CalyraFontOT.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuFontCache.h"

#ifdef ZU_HAVE_HARFBUZZ
#include "HarfBuzzOracle.h"
#include "HostShaping.h"

using fonttest::RunComposer;

namespace {

// The PostScript name finds the font on the host, and the path loads it there and in HarfBuzz, so
// both must name the same font.
struct HostFont {
  const char* fPostScript;
  const char* fPath;
};
const HostFont kDejaVuSans{"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const HostFont kDejaVuMono{"DejaVuSansMono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
const HostFont kNotoSans{"NotoSans-Regular", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"};
const HostFont kNotoSansArabic{"NotoSansArabic-Regular",
                               "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"};
const HostFont kNotoNaskh{"NotoNaskhArabic-Regular",
                          "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf"};

// The reference host under a context whose font cache the library makes.
struct HostEnv {
  HostEnv() { context.Init(&access, &info, nullptr, nullptr, &mp); }
  // Runs before any member is destroyed, so the access, multiprocessing and font info objects are
  // still alive while the context shuts down.
  ~HostEnv() { context.Terminate(); }
  // The font's object from the cache, as input slicing gets it; null (and
  // a skip) when the font is not installed.
  CalyraFont* Font(const HostFont& f) {
    // Each path is added once per environment. A failed load isn't tried again; the lookup below
    // then finds nothing and returns null.
    if (!loaded.count(f.fPostScript)) {
      loaded.insert(f.fPostScript);
      access.AddPath(f.fPath);
    }
    ZuFontDict* dict = access.FindFont(f.fPostScript);
    if (!dict) return nullptr;
    // The lookup is bracketed by Open and Close, and callers go on using the pointer after Close.
    // They don't delete it.
    context.Cache()->Open();
    CalyraFont* font = context.Cache()->GetFont(dict);
    context.Cache()->Close();
    return font;
  }
  zuhost::HostFontAccess access;
  zuhost::HostMultiProcessing mp;
  zutest::FakeFontInfo info;
  // Declared after the objects it is given pointers to, so it is destroyed before them.
  ZuFontContextImpl context;
  std::set<std::string> loaded;
};

// Runs body(env, font) for each installed font of the list under a context
// of its own; a font that is not installed is skipped by name.
template <class Body>
void ForEachFont(std::initializer_list<const HostFont*> fonts, Body body) {
  for (const HostFont* hf : fonts) {
    SCOPED_TRACE(hf->fPostScript);
    // A new environment for every font, so nothing cached for one can affect the next.
    HostEnv env;
    CalyraFont* font = env.Font(*hf);
    if (!font) {
      ZU_SKIP_MISSING() << hf->fPostScript << " (" << hf->fPath << ")";
      // One missing font doesn't keep the others from being tested.
      continue;
    }
    body(*hf, env, font);
  }
}

// Gives exactly one glyph per character, with the notdef glyph where the font has none, so strike
// positions and text positions agree at the start.
std::vector<int> Nominal(CalyraFont* font, const std::vector<uint32_t>& text) {
  std::vector<int> g;
  for (uint32_t c : text) {
    int id = font->GetNominalGlyphID(c);
    g.push_back(id == -1 ? font->GetNotDefGlyphID() : id);
  }
  return g;
}

// Shapes text as the pipeline will: nominal strikes, the features over the
// whole run, one ApplyFeatures.
void ApplyLatin(RunComposer& composer, CalyraFont* font, const std::vector<uint32_t>& text,
                unsigned short language, const std::vector<const char*>& tags) {
  composer.SetRun(font, kZuScriptRoman, language, Nominal(font, text),
                  std::vector<unsigned>(text.begin(), text.end()));
  CalyraFeatureSet& set = composer.GetFeatureSet();
  // Only the tags passed in may be in force, as the oracle is asked for the same text with a fixed
  // choice of features.
  set.Clear();
  // Both ends count, so the last position is the text size less one.
  for (const char* t : tags) set.Add(hosttest::Tag(t), -1, 0, int(text.size()) - 1);
  font->ApplyFeatures(&composer, set, composer.GetLog());
}

std::vector<uint32_t> U(const std::u32string& s) { return {s.begin(), s.end()}; }

}  // namespace

TEST(FontsEndToEnd, LatinGlyphsAndClustersEqualHarfBuzz) {
  // The second text writes its accents as separate U+0301 characters, so composing letter and mark
  // is tested along with the ligatures.
  const std::u32string texts[] = {U"office flow", U"e\u0301te\u0301 cafe\u0301",
                                  U"affine fluffier", U"The quick brown fox"};
  std::vector<const char*> tags(std::begin(hosttest::kLatinSubstFeatures),
                                std::end(hosttest::kLatinSubstFeatures));
  ForEachFont({&kDejaVuSans, &kNotoSans}, [&](const HostFont& f, HostEnv& env, CalyraFont* font) {
    const HostFont* hf = &f;
    hosttest::HarfBuzzOracle hb(hf->fPath);
    hb.SetClusterLevel(HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    for (const std::u32string& t : texts) {
      std::vector<uint32_t> text = U(t);
      // For failure messages only: the narrowing cuts U+0301 to 0x01, while shaping uses the full
      // code points.
      SCOPED_TRACE(std::string(t.begin(), t.end()));
      RunComposer composer(&env.context);
      ApplyLatin(composer, font, text, 0, tags);
      hosttest::Shaped want = hb.Shape(text, HB_DIRECTION_LTR, HB_SCRIPT_LATIN);
      EXPECT_EQ(composer.Glyphs(), want.glyphs);
      SubstitutionLog& log = composer.GetLog();
      EXPECT_EQ(log.Verify(int(text.size()), composer.GetNumStrikes()), 0);
      std::vector<int> clusters;
      // Traces every output strike back through the log to an input position. A ligature made of
      // characters 1 to 3 should report 1, the lowest, as HarfBuzz does.
      for (int j = 0; j < composer.GetNumStrikes(); ++j) {
        int h = 0;
        clusters.push_back(log.OutputToInput(j, h, 0));
      }
      EXPECT_EQ(clusters, want.clusters);
    }
  });
}

// A font with the ligature glyphs but no ligature lookups: the library forms
// them where HarfBuzz keeps the letters.
TEST(FontsEndToEnd, AMonospacedFontGetsTheLibrarysLigatures) {
  HostEnv env;
  CalyraFont* font = env.Font(kDejaVuMono);
  if (!font) {
    ZU_SKIP_MISSING() << kDejaVuMono.fPostScript;
    return;
  }
  int fi = font->GetNominalGlyphID(0xFB01), fl = font->GetNominalGlyphID(0xFB02);
  // Without both ligature glyphs there would be nothing to form, and the comparison below would
  // mean nothing.
  ASSERT_NE(fi, -1);
  ASSERT_NE(fl, -1);
  // Emulated, because the font has the glyphs but the library supplies the rule that forms them.
  EXPECT_EQ(font->ProbeBasicSupport(kZuScriptRoman, IZuFont::kSelStandardLigatures),
            IZuFont::kSupportEmulated);
  std::vector<uint32_t> text = U(U"fi fl");
  int f = font->GetNominalGlyphID('f'), i = font->GetNominalGlyphID('i'),
      l = font->GetNominalGlyphID('l'), sp = font->GetNominalGlyphID(' ');
  // Same text, different language: Turkish loses fi but keeps fl, so the language limits single
  // ligatures and doesn't turn the feature off.
  struct Case {
    const char* fWhat;
    unsigned short fLanguage;
    std::vector<int> fGlyphs;
  } cases[] = {
      {"English", 13, {fi, sp, fl}},
      {"Turkish: no fi", 41, {f, i, sp, fl}},
  };
  hosttest::HarfBuzzOracle hb(kDejaVuMono.fPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    RunComposer composer(&env.context);
    ApplyLatin(composer, font, text, c.fLanguage, {"ccmp", "liga"});
    EXPECT_EQ(composer.Glyphs(), c.fGlyphs);
    // Five input characters, against three or four glyphs depending on the language.
    EXPECT_EQ(composer.GetLog().Verify(5, int(c.fGlyphs.size())), 0);
  }
  // The listed difference: HarfBuzz keeps the letters.
  EXPECT_EQ(hb.Shape(text, HB_DIRECTION_LTR, HB_SCRIPT_LATIN).glyphs,
            (std::vector<int>{f, i, sp, f, l}));
}

namespace {

// Differences from HarfBuzz in the four forms, with their reasons.
struct FormDifference {
  const char* fFont;
  uint32_t fChar;
  int fForm;  // 1 isolated .. 4 final
  const char* fReason;
};
const FormDifference kFormDifferences[] = {
#include "ArabicFormDifferences.inc"
};

// Font, character and form must all match; an entry for one form excuses no other.
bool Listed(const char* font, uint32_t ch, int form) {
  for (const FormDifference& d : kFormDifferences)
    if (std::string(d.fFont) == font && d.fChar == ch && d.fForm == form) return true;
  return false;
}

}  // namespace

TEST(FontsEndToEnd, ArabicFormsEqualHarfBuzzInContext) {
  ForEachFont({&kNotoSansArabic, &kNotoNaskh, &kDejaVuSans}, [&](const HostFont& f, HostEnv& env, CalyraFont* font) {
    const HostFont* hf = &f;
    hosttest::HarfBuzzOracle hb(hf->fPath);
    auto shape = [&](std::vector<uint32_t> text) {
      return hb.Shape(text, HB_DIRECTION_RTL, HB_SCRIPT_ARABIC).glyphs;
    };
    int checked = 0;
    std::vector<std::pair<uint32_t, int>> unlisted;
    for (uint32_t ch = 0x0621; ch <= 0x06D3; ++ch) {
      // Passes over U+064B to U+0670, leaving the two stretches of letters on either side.
      if (ch > 0x064A && ch < 0x0671) continue;
      int nominal = font->GetNominalGlyphID(ch);
      if (nominal == -1 || nominal == font->GetNotDefGlyphID()) continue;
      ++checked;
      GlyphInfo* g = font->GetGlyphInfo(nominal);
      std::vector<int> iso = shape({ch});
      // U+0640 joins on both sides, so placing it after, around or before the letter brings out
      // the initial, medial and final forms.
      std::vector<int> init = shape({ch, 0x0640});
      std::vector<int> medi = shape({0x0640, ch, 0x0640});
      std::vector<int> fina = shape({0x0640, ch});
      // The letter's glyph is taken at its place in the text. If the glyph count differs from the
      // character count, -2 is stored, which equals neither a glyph nor the -1 of a missing form.
      int want[4] = {iso.size() == 1 ? iso[0] : -2, init.size() == 2 ? init[0] : -2,
                     medi.size() == 3 ? medi[1] : -2, fina.size() == 2 ? fina[1] : -2};
      // Forms run from 1 to 4, the array from 0 to 3.
      for (int form = 1; form <= 4; ++form) {
        int ours = g->GetAllographID(form);
        // Where the letter has no such form HarfBuzz keeps the isolated
        // glyph, or for a medial one also takes the final glyph.
        bool lacking = form > 1 && (want[form - 1] == want[0] || (form == 3 && want[2] == want[3]));
        // A missing form on our side is accepted only where HarfBuzz shows no separate glyph for
        // it either.
        bool same = ours == want[form - 1] || (ours == -1 && lacking);
        if (!same && !Listed(hf->fPostScript, ch, form)) {
          unlisted.push_back({ch, form});
        }
        // An entry that has become equal fails too, so the list of differences can't keep outdated
        // lines.
        if (same && Listed(hf->fPostScript, ch, form))
          ADD_FAILURE() << "listed but equal: " << std::hex << ch << " form " << form;
      }
    }
    // Guards against passing with hardly a letter examined, as would happen if the font lacked
    // Arabic.
    EXPECT_GT(checked, 30);
    // Prints each new difference in the syntax of the included list, with "?" in place of the
    // reason.
    for (auto& [ch, form] : unlisted)
      ADD_FAILURE() << "{\"" << hf->fPostScript << "\", 0x" << std::hex << ch << ", " << form
                    << ", \"?\"},";
  });
}

TEST(FontsEndToEnd, ArabicSupportAndClassesAgreeWithTheFont) {
  ForEachFont({&kNotoSansArabic, &kNotoNaskh, &kDejaVuSans}, [&](const HostFont& f, HostEnv& env, CalyraFont* font) {
    const HostFont* hf = &f;
    ZuFontDict* dict = font->GetDict();
    auto has = [&](const char* tag) {
      return env.access.ZuHasOTFeature(dict, hosttest::Tag(tag), "arab", nullptr);
    };
    // Takes the selector as a plain number and converts it, so the checks below can be written by
    // value.
    auto level = [&](int sel) {
      return font->ProbeBasicSupport(kZuScriptArabic, IZuFont::ScriptSupportSelector(sel));
    };
    // In these checks a font that has the feature is expected at level 2. Without it, selectors 0,
    // 2 and 4 still give 1, while 6 and 11 give 0.
    EXPECT_EQ(level(0), has("medi") ? 2 : 1);
    EXPECT_EQ(level(2), has("rlig") ? 2 : 1);
    EXPECT_EQ(level(4), has("mark") ? 2 : 1);
    EXPECT_EQ(level(6), has("strr") ? 2 : 0);
    EXPECT_EQ(level(11), has("curs") ? 2 : 0);
    // Checked one way only: a font without jalt must report 0, but nothing is demanded of one that
    // has it.
    if (!has("jalt")) {
      EXPECT_EQ(level(5), 0);
    }
    // Comparing addresses works because the font constants are passed on by reference. The check
    // makes sure that at least this font, when installed, takes the branch above.
    if (hf == &kNotoSansArabic) {
      EXPECT_FALSE(has("jalt"));
      EXPECT_EQ(level(5), 0);
    }
    int classified = 0;
    for (uint32_t ch = 0x0621; ch <= 0x0652; ++ch) {
      int g = font->GetNominalGlyphID(ch);
      if (g <= 0) continue;
      uint16_t cls = 0;
      int32_t id = g;
      // A host error ends the loop early; the count below shows whether enough characters were
      // classified.
      if (env.access.ZuGetGlyphClasses(dict, &id, 1, &cls) != 0) break;
      ++classified;
      // Class 3 is the mark class of the OpenType GDEF table, so the library's idea of a mark must
      // agree with the font's.
      EXPECT_EQ(font->GetGlyphInfo(g)->IsDiac(), cls == 3) << std::hex << ch;
    }
    // DejaVu Sans is excused from the minimum, though any classes it does give are still compared.
    if (hf != &kDejaVuSans) {
      EXPECT_GT(classified, 30);
    }
  });
}

#else
// Keeps the suite visible as a skipped test when HarfBuzz isn't there to compare with.
TEST(FontsEndToEnd, NeedsHarfBuzz) { ZU_SKIP_MISSING() << "libharfbuzz-dev"; }
#endif
