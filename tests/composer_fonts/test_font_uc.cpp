// The Unicode and platform font classes: mapping through the host's
// Unicode encoding, Arabic forms from presentation forms, substitutes,
// faked combining marks, mark classes, and the platform byte mapping.
#include <gtest/gtest.h>

#include "FontTestEnv.h"

using namespace fonttest;

TEST(FontUC, CharactersTheFontLacksFindTheirStandIns) {
  struct Case {
    const char* fWhat;
    const char* fFamily;
    std::map<uint32_t, int32_t> fCmap;
    std::map<uint8_t, int32_t> fBytes;
    uint32_t fChar;
    int fGlyph;
  } cases[] = {
      {"maqaf in a Latin font", "Latin", {{0x2013, 90}}, {}, 0x05BE, 90},
      {"en dash in a Hebrew font", "Hebrew", {{0x05BE, 91}}, {}, 0x2013, 91},
      {"apostrophe in a Hebrew font", "Hebrew", {{0x05F3, 92}}, {}, 0x0027, 92},
      {"gershayim in a Latin font", "Latin", {{0x0022, 93}}, {}, 0x05F4, 93},
      {"sof pasuq in a Latin font", "Latin", {{0x003A, 94}}, {}, 0x05C3, 94},
      {"tab", "Latin", {{0x0020, 3}}, {}, 0x0009, 3},
      {"a symbol font's byte", "Symbol", {}, {{0x41, 77}}, 0x0041, 77},
      {"a byte in a font that is no symbol font", "Latin", {}, {{0x41, 77}}, 0x0041, -1},
      {"a symbol font past the byte range", "Symbol", {}, {{0x41, 77}}, 0x0141, -1},
      {"a substitute the font lacks too", "Latin", {}, {}, 0x05BE, -1},
      {"a combining acute", "Latin", {}, {}, 0x0301, -95},
      {"a combining mark past the faked ones", "Latin", {}, {}, 0x0350, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fWhat);
    FontEnv env;
    FakeFont f;
    // The family name takes part in the mapping: byte 0x41 gives glyph 77 in the Symbol font and
    // nothing in the Latin one. Character 0x0141 guards the range, since its low byte alone would
    // also find 77.
    f.fFamily = f.fName = c.fFamily;
    f.fCmap = c.fCmap;
    f.fByteMap = c.fBytes;
    // The missing glyph gets a width and a box of its own so that the faked mark can be seen to
    // borrow them.
    f.fNotDef = 1;
    f.fWidths[1] = 0.6f;
    f.fBoxes[1] = {0.1f, -0.7f, 0.5f, 0.0f};
    auto font = env.Make<TestUCFont>(env.Add(f));
    EXPECT_EQ(font->GetNominalGlyphID(c.fChar), c.fGlyph);
    // Negative results are left out here, as neither -1 nor the faked ID names a glyph of the
    // host. A real glyph is its own isolated form.
    if (c.fGlyph >= 0) {
      EXPECT_EQ(font->GetGlyphInfo(c.fGlyph)->GetAllographID(1), c.fGlyph);
    }
    if (c.fGlyph == -95) {
      GlyphInfo* g = font->GetGlyphInfo(-95);
      EXPECT_TRUE(g->IsDiac());
      EXPECT_TRUE(g->IsFaked());
      EXPECT_TRUE(g->IsInited());
      EXPECT_FLOAT_EQ(g->GetWidth(), 0.6f) << "the missing glyph's width";
      EXPECT_FLOAT_EQ(g->GetBBox().fTop, -0.7f);
      // The isolated form of the faked mark leads back to glyph 1, the missing glyph, so a
      // negative ID ends in one the host knows.
      EXPECT_EQ(g->GetAllographID(1), 1);
    }
  }
}

TEST(FontUC, ArabicFormsComeFromThePresentationForms) {
  FontEnv env;
  FakeFont f = LatinFont();
  f.fCmap[0x0628] = 100;  // beh, initial form is the letter's own glyph
  f.fCmap[0xFE8F] = 101;
  f.fCmap[0xFE90] = 102;
  f.fCmap[0xFE91] = 100;
  f.fCmap[0xFE92] = 103;
  f.fCmap[0x0627] = 110;  // alef without its isolated form
  f.fCmap[0xFE8E] = 111;
  f.fCmap[0x0640] = 120;  // tatweel with presentation glyphs of its own
  f.fCmap[0x0644] = 130;  // lam: a failing final form
  f.fCmap[0xFEDD] = 131;
  f.fCmap[0xFEDF] = 133;
  f.fCmap[0xFEE0] = 134;
  f.fFailingCodePoints = {0xFEDE};
  auto font = env.Make<TestUCFont>(env.Add(f));
  // The presentation block lists isolated, final, initial, medial, while the expected forms run
  // isolated, initial, medial, final. Beh therefore takes 0xFE8F, 0xFE91, 0xFE92 and 0xFE90. Its
  // initial glyph 100 is the letter's own glyph and is recorded as -1; alef without an isolated
  // form keeps its nominal glyph 110.
  struct Case {
    uint32_t fChar;
    int fForms[4];
  } cases[] = {
      {0x0628, {101, -1, 103, 102}},
      {0x0627, {110, -1, -1, 111}},
      {0x0640, {120, 120, 120, 120}},
      {0x0644, {131, 133, 134, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.fChar);
    // Looking up the nominal glyph is what fills the forms, so it has to happen before the record
    // is read. For lam, the host failure at 0xFEDE leaves only the final form unset; the initial
    // and medial ones after it are still found.
    GlyphInfo* g = font->GetGlyphInfo(font->GetNominalGlyphID(c.fChar));
    for (int form = 1; form <= 4; ++form)
      EXPECT_EQ(g->GetAllographID(form), c.fForms[form - 1]) << form;
    EXPECT_TRUE(g->IsInited());
    EXPECT_TRUE(g->IsCursivityInited());
  }
  // Medial and final glyphs connect to the glyph before them and take the
  // letter's shaping bits.
  EXPECT_TRUE(font->GetGlyphInfo(103)->ConnectsToPrevious());
  EXPECT_TRUE(font->GetGlyphInfo(102)->ConnectsToPrevious());
  EXPECT_FALSE(font->GetGlyphInfo(101)->ConnectsToPrevious());
  // Glyph 111 was reached only as the final form of alef, so its alef property must have been
  // copied from the letter.
  EXPECT_TRUE(font->GetGlyphInfo(111)->IsAlifLike());
  EXPECT_TRUE(font->GetGlyphInfo(110)->IsAlifLike());
}

TEST(FontUC, KnownMarksGetTheirClasses) {
  FontEnv env;
  FakeFont f = LatinFont();
  struct Case {
    uint32_t fChar;
    int fClass;
  } cases[] = {{0x0591, 10}, {0x05B0, 8}, {0x05BC, 9}, {0x05C7, 8}, {0x0610, 6},
               {0x064B, 5},  {0x0651, 4}, {0x0654, 2}, {0x0670, 5}, {0xFE7C, 4},
               {0xFE7E, 5},  {0xE818, 4}};
  int glyph = 200;
  // Each mark gets a glyph of its own, 200 to 211 in table order. A class belongs to the glyph
  // record, so a shared glyph would mix the results of two characters.
  for (const Case& c : cases) f.fCmap[c.fChar] = glyph++;
  auto font = env.Make<TestUCFont>(env.Add(f));
  for (const Case& c : cases) {
    GlyphInfo* g = font->GetGlyphInfo(font->GetNominalGlyphID(c.fChar));
    EXPECT_EQ(g->GetGlyphClass(), c.fClass) << std::hex << c.fChar;
    EXPECT_TRUE(g->IsDiac());
    EXPECT_FALSE(g->IsLigature());
  }
  // An ordinary letter is the counterexample: class 0 and no mark.
  EXPECT_EQ(font->GetGlyphInfo(font->GetNominalGlyphID('A'))->GetGlyphClass(), 0);
  EXPECT_FALSE(font->IsMark(font->GetNominalGlyphID('A')));
}

TEST(FontUC, AFontWithoutInstanceFailsInitAndKeepsNoSets) {
  FontEnv env;
  NoInstanceAccess access;
  ZuFontDict* dict = access.AddFont(LatinFont());
  ZuFontContextImpl context;
  // The context takes its cache and pools from the environment but its access object from this
  // test, so the missing instance is the only thing out of the ordinary.
  context.Init(&access, &env.fInfo, &env.fCache, &env.fPool, nullptr);
  TestUCFont font(&context, &env.fCodeNodes, &env.fGlyphNodes);
  EXPECT_EQ(font.Init(dict), 1);
  EXPECT_EQ(font.GetInstance(), nullptr);
  EXPECT_TRUE(font.LigSets().IsEmpty());
  EXPECT_EQ(font.GetNominalGlyphID('A'), -1) << "nothing is mapped without an instance";
  // The count starts at -1 to show that GetLigTable writes 0 even when it returns null, so a
  // caller may loop on the count alone.
  int count = -1;
  EXPECT_EQ(font.GetLigTable(kZuLigStandard, 0, 0, count), nullptr);
  EXPECT_EQ(count, 0);
  // Glyph records can still be asked for after a failed Init; with no instance to measure, the
  // width is 1.0.
  GlyphInfo* g = font.GetGlyphInfo(5);
  EXPECT_FLOAT_EQ(g->GetWidth(), 1.0f);
  context.Terminate();
}

// ---- the platform class ----

namespace {

// Each row holds the isolated, initial, medial and final strings at indexes 0 to 3, with null for
// a form the letter lacks. The last key equals 0x0628 in its low 16 bits, so it would collide with
// the first if keys were cut short.
const ZuPlatformCursiveEntry kCursive[] = {
    {0x0628, {"\x41", "\x42", "\x43", "\x44"}},
    {0x062A, {"\x45", nullptr, nullptr, "\x46"}},
    {0x10628, {"\x47", "\x47", "\x47", "\x47"}},
};
const ZuPlatformSimpleEntry kSimple[] = {{0x0041, "\x61"}, {0x0042, "\x62"}, {0x0043, ""}};

// A minimal concrete font: it gives the base class a cursive mapping and a script, and leaves the
// other three tables null.
class TestPlatformFont : public CalyraFontPlatform {
 public:
  TestPlatformFont(IZuFontContext* c, ZuAllocPool* a, ZuAllocPool* b)
      : CalyraFontPlatform(c, a, b, &sMapping, nullptr, nullptr, nullptr) {}
  short GetPlatformScript() override { return kZuScriptArabic; }
  // The constructor passes the address of this mapping, and being static it outlives every font
  // that uses it. The count of 2 leaves the third row out.
  static inline UnicodeToPlatformCursive sMapping{kCursive, 2};
};

}  // namespace

TEST(FontPlatform, TheMappingGivesBytesAndTheHostTheirGlyphs) {
  UnicodeToPlatformSimple simple(kSimple, 3);
  EXPECT_STREQ(simple.GetAllograph('A', 3), "\x61") << "one form for every form";
  EXPECT_EQ(simple.GetAllograph('D', 0), nullptr);
  UnicodeToPlatformCursive cursive(kCursive, 3);
  // The mapping object counts forms from 0, so index 2 is the medial string and 4 is out of range.
  // The font's GetPlatformAllographs counts from 1, where form 4 is the final string.
  EXPECT_STREQ(cursive.GetAllograph(0x0628, 2), "\x43");
  EXPECT_EQ(cursive.GetAllograph(0x0628, 4), nullptr);
  EXPECT_EQ(cursive.GetAllograph(0x0628, -1), nullptr);
  EXPECT_EQ(cursive.GetAllograph(0x062A, 1), nullptr);

  FontEnv env;
  FakeFont f;
  f.fName = f.fFamily = "Legacy Arabic";
  f.fByteMap = {{0x41, 10}, {0x42, 11}, {0x45, 14}};
  f.fNotDef = 0;
  auto font = env.Make<TestPlatformFont>(env.Add(f));
  // The nominal glyph is the isolated form's byte.
  EXPECT_EQ(font->GetNominalGlyphID(0x0628), 10);
  // The isolated byte 0x45 maps to glyph 14, and the missing initial and medial strings of this
  // row do not get in the way.
  EXPECT_EQ(font->GetNominalGlyphID(0x062A), 14);
  EXPECT_EQ(font->GetNominalGlyphID(0x062B), -1);
  // The font has no glyph for byte 0x44, yet the string is returned: this lookup reads the mapping
  // and does not ask the host. Form 0 on the next line is answered with the isolated string.
  EXPECT_STREQ(font->GetPlatformAllographs(0x0628, 4), "\x44");
  EXPECT_STREQ(font->GetPlatformAllographs(0x0628, 0), "\x41");
  // Support depends on the script from GetPlatformScript: Arabic gets the legacy encoding for
  // joining forms but nothing for justification alternates, and Roman gets none.
  EXPECT_EQ(font->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJoiningForms),
            IZuFont::kSupportLegacyEncoding);
  EXPECT_EQ(font->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJustificationAlternates),
            IZuFont::kSupportNone);
  EXPECT_EQ(font->ProbeBasicSupport(kZuScriptRoman, IZuFont::kSelJoiningForms),
            IZuFont::kSupportNone);
}
