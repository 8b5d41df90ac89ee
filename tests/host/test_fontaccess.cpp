// The host's font access over real font files, through the interface the
// library calls, including the library's default operations on top of it.
#include <cstring>
#include <filesystem>
#include <thread>

#include "HostTestUtil.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "zuvari/Zuvari.h"

namespace {

// Checks naming, mapping, metrics, features, families, transcoding, locks and context installation
// against values known for real fonts. The FontAccess tests get a new font access with DejaVu Sans
// registered for each test, so nothing carries over between them; tests needing a directory or
// another font build their own. Objects from the ZuNew calls go back through the matching Dispose
// call of the same access. Missing system fonts lead to a skip or a note, not a failure. Some of
// the later tests open a FontFile directly and leave the access layer out.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu";

class FontAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    // AddPath answers how many fonts it added, so this single file gives 1 when it can be read.
    if (access.AddPath(kDejaVu) != 1) ZU_SKIP_MISSING() << "DejaVu Sans is not installed";
    font = access.FindFont("DejaVu Sans");
    ASSERT_NE(font, nullptr);
  }
  zuhost::HostFontAccess access;
  ZuFontDict* font = nullptr;
};

TEST_F(FontAccess, NamesScriptAndCodePages) {
  char name[256];
  EXPECT_TRUE(access.ZuGetFamilyName(font, name, sizeof name));
  EXPECT_STREQ(name, "DejaVu Sans");
  EXPECT_TRUE(access.ZuGetStyleName(font, name, sizeof name));
  EXPECT_STREQ(name, "Book");
  EXPECT_TRUE(access.ZuGetFontName(font, name, sizeof name));
  EXPECT_STREQ(name, "DejaVu Sans") << "the full name";
  // The name takes 12 bytes with its terminator, so a buffer of 5 has to be refused.
  EXPECT_FALSE(access.ZuGetFullName(font, name, 5));  // does not fit
  EXPECT_FALSE(access.ZuGetFullName(nullptr, name, sizeof name));
  EXPECT_EQ(access.ZuGetFontScript(font), 0);
  EXPECT_EQ(access.ZuGetFontPlatform(font), 1);
  int pages = access.ZuGetNumCodePages(font);
  ASSERT_GT(pages, 2);
  EXPECT_EQ(access.ZuGetNthCodePage(font, 0), 1252);
  // Valid indexes run from 0 to pages - 1; the first one past the end answers 0.
  EXPECT_EQ(access.ZuGetNthCodePage(font, pages), 0);
}

TEST_F(FontAccess, MappingAndMetrics) {
  // U+E000 is a private use character this font does not map, so it has to come back as the
  // not-defined glyph while the call as a whole still succeeds.
  uint32_t text[3] = {'A', 'V', 0xE000};
  int32_t glyphs[3];
  int count = 3;
  ASSERT_EQ(access.ZuUnicodeToGlyphs(font, text, 3, access.ZuGetUnicodeEncoding(), 0, glyphs, &count), 0);
  EXPECT_GT(glyphs[0], 0);
  EXPECT_EQ(glyphs[2], access.ZuGetNotDefGlyph(font));
  // The count is the room on entry and the number of glyphs on return. Room for 2 with three
  // characters fails, and count then says 3, the size a second try would need.
  count = 2;
  EXPECT_NE(access.ZuUnicodeToGlyphs(font, text, 3, nullptr, 0, glyphs, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(access.ZuHasGlyph(font, 'A'));  // library default over the mapping
  EXPECT_FALSE(access.ZuHasGlyph(font, 0xE000));
  // Bytes through a code page: "\xC4" is A with diaeresis in 1252.
  ZuRealGlyphPoint out[4];
  count = 4;
  ASSERT_EQ(access.ZuCharsToGlyphs(font, "A\xC4", 2, nullptr, 0, out, &count), 0);
  ASSERT_EQ(count, 2);
  uint32_t adiaeresis = 0xC4;
  int32_t expected;
  int one = 1;
  // The same character mapped directly from Unicode; both routes must reach one glyph.
  access.ZuUnicodeToGlyphs(font, &adiaeresis, 1, nullptr, 0, &expected, &one);
  EXPECT_EQ(out[1].fGlyphID, expected);

  ZuFontInstance* inst = access.ZuNewFontInstance(font, nullptr, 0, nullptr, 0);
  ASSERT_NE(inst, nullptr);
  float width = 0;
  ASSERT_EQ(access.ZuGetGlyphWidth(inst, glyphs[0], &width), 0);
  // Widths are fractions of the em: 1401 of 2048 font units is about 0.684.
  EXPECT_NEAR(width, 1401.0f / 2048.0f, 1e-6);  // DejaVu Sans "A"
  ZuFloatRect box;
  ASSERT_EQ(access.ZuGetGlyphBBox(inst, glyphs[0], &box), 0);
  EXPECT_LT(box.fTop, 0);  // y grows downwards: the top of a capital is negative
  EXPECT_NEAR(box.fBottom, 0, 1e-6);
  EXPECT_NE(access.ZuGetGlyphWidth(inst, -5, &width), 0);
  float ascent, descent, leading;
  ASSERT_EQ(access.ZuGetFontMetrics(font, &ascent, &descent, &leading), 0);
  EXPECT_LT(ascent, -0.7f);  // y down, as the boxes
  EXPECT_GT(descent, 0.1f);
  EXPECT_EQ(access.ZuGetNumGlyphs(font), zuhost::HostFontAccess::FileOf(font)->NumGlyphs());

  // The library's pair kerning default asks "kern" for script DFLT, whose
  // lookups in this font do not kern A V (other shaping engines agree).
  float kern = 0;
  EXPECT_FALSE(access.ZuGetPairKern(inst, glyphs[0], glyphs[1], &kern));
  // For Latin they do: V moves left by 131 units of 2048.
  ZuRealGlyphPoint pair[2] = {{glyphs[0], 0, 0}, {glyphs[1], 0, 0}};
  std::vector<ZuOTTag> kernTag = hosttest::Tags({"kern"});
  ZuOTCallbacks cb{};
  _t_ZuOTFeatureInfo info = hosttest::FeatureInfo(kZuOTPosition, kernTag, "latn", &cb);
  int two = 2, cap = 2;
  float origin[2] = {0, 0};
  ASSERT_EQ(access.ZuApplyOTFeatures(inst, pair, &two, &cap, &info, origin), 0);
  // The x value holds the kerning shift alone, about -0.064 em; the advance of the A, 1401 units,
  // is not part of it.
  EXPECT_FLOAT_EQ(pair[1].fX, -131.0f / 2048.0f);
  access.ZuDisposeFontInstance(inst);
}

TEST_F(FontAccess, GlyphClassesAndFeatures) {
  // A base letter and a combining acute accent, which GDEF puts in class 1 (base) and class 3
  // (mark).
  uint32_t text[2] = {'a', 0x301};
  int32_t glyphs[2];
  int count = 2;
  access.ZuUnicodeToGlyphs(font, text, 2, nullptr, 0, glyphs, &count);
  uint16_t classes[2];
  ASSERT_EQ(access.ZuGetGlyphClasses(font, glyphs, 2, classes), 0);
  EXPECT_EQ(classes[0], 1);
  EXPECT_EQ(classes[1], 3);
  EXPECT_TRUE(access.ZuHasOTFeature(font, ZuMakeOTTag("liga"), "latn", nullptr));
  EXPECT_TRUE(access.ZuHasOTFeature(font, ZuMakeOTTag("kern"), "latn", "dflt"));
  EXPECT_FALSE(access.ZuHasOTFeature(font, ZuMakeOTTag("zzzz"), "latn", nullptr));
  int n = 0;
  // With no array and a count of 0 the call still succeeds and reports the number of tags in n;
  // the second call then fills an array of exactly that size.
  ASSERT_EQ(access.ZuGetOTFeatures(font, 0, nullptr, &n, "latn", "dflt"), 0);
  ASSERT_GT(n, 2);
  std::vector<ZuOTTag> tags(static_cast<size_t>(n));
  ASSERT_EQ(access.ZuGetOTFeatures(font, 0, tags.data(), &n, "latn", "dflt"), 0);
  EXPECT_NE(std::find(tags.begin(), tags.end(), ZuMakeOTTag("kern")), tags.end());
  // A font without GDEF answers 11.
  zuhost::HostFontAccess fx;
  // Counted from the directory rather than written down, so adding a fixture does not break the
  // checks below.
  int fixtures = 0;
  for (const auto& e : std::filesystem::directory_iterator(hosttest::SourcePath("tests/host/fixtures")))
    fixtures += e.path().extension() == ".ttf";
  // A lower bound, so that an empty or wrong directory cannot satisfy the equal counts that
  // follow.
  ASSERT_GE(fixtures, 7);
  ASSERT_EQ(fx.AddPath(hosttest::SourcePath("tests/host/fixtures")), fixtures);
  ZuFamilyList* list = fx.ZuNewFamilyList();
  ASSERT_EQ(fx.ZuGetNumFamilies(list), fixtures) << "one family a fixture";
  fx.ZuDisposeFamilyList(list);
  ZuFontDict* plain = fx.FindFont("Zu Fixture plain Regular");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(fx.ZuGetGlyphClasses(plain, glyphs, 1, classes), 11);
  EXPECT_TRUE(fx.ZuHasOTFeature(plain, ZuMakeOTTag("smcp"), "latn", nullptr));
}

TEST_F(FontAccess, FamiliesFromADirectory) {
  zuhost::HostFontAccess dir;
  int n = dir.AddPath(kDejaVuDir);
  ASSERT_GT(n, 5);
  EXPECT_EQ(dir.AddPath(kDejaVu), 0);  // already read
  EXPECT_EQ(dir.NumFonts(), n);
  ZuFamilyList* list = dir.ZuNewFamilyList();
  ZuFamily* sans = dir.ZuGetNamedFamily(list, "DejaVu Sans");  // library default
  ASSERT_NE(sans, nullptr);
  EXPECT_GE(dir.ZuGetNumFonts(sans), 4);
  char style[64];
  // Every member must report the name of the family it was listed under; the buffer called style
  // receives family names here.
  for (int i = 0; i < dir.ZuGetNumFonts(sans); ++i) {
    ASSERT_TRUE(dir.ZuGetFamilyName(dir.ZuGetNthFont(sans, i), style, sizeof style));
    EXPECT_STREQ(style, "DejaVu Sans");
  }
  EXPECT_EQ(dir.ZuGetNthFont(sans, 99), nullptr);
  // The family is an object of its own that the caller gives back, apart from the list it was
  // looked up in.
  dir.ZuDisposeFamily(sans);
  EXPECT_EQ(dir.ZuGetNamedFamily(list, "dejavu sans"), nullptr);  // exact names only
  EXPECT_EQ(dir.ZuGetNthFamily(list, -1), nullptr);
  dir.ZuDisposeFamilyList(list);
}

TEST_F(FontAccess, TranscodersThroughIconv) {
  // Where a 100xx page and a three-digit page share a character they must give the same bytes:
  // U+65E5 starts with 93 FA in both 932 and 10001, and U+4E2D is D6 D0 in both 936 and 10025.
  struct Case { ZuCodePage page; const char16_t* text; const char* bytes; } cases[] = {
      {932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
      {936, u"\u4E2D", "\xD6\xD0"},
      {949, u"\uD55C", "\xC7\xD1"},
      {950, u"\u4E2D", "\xA4\xA4"},
      {10001, u"\u65E5", "\x93\xFA"},
      {10002, u"\u4E2D", "\xA4\xA4"},
      {10003, u"\uD55C", "\xC7\xD1"},
      {10025, u"\u4E2D", "\xD6\xD0"},
  };
  for (const Case& c : cases) {
    ZuEncoding* page = access.ZuNewCodePageEncoding(c.page);
    ASSERT_NE(page, nullptr) << c.page;
    // From Unicode.
    ZuTranscoder* to = access.ZuNewTranscoder(font, page);
    ASSERT_NE(to, nullptr);
    // Lengths are in bytes on both sides, so the two characters of the first row make 4.
    int srcBytes = int(2 * std::char_traits<char16_t>::length(c.text));
    char out[16];
    int cap = sizeof out, written = 0;
    EXPECT_EQ(access.ZuTranscode(to, c.text, &srcBytes, access.ZuGetEncoding(13), out, &cap, &written, 1), 0);
    EXPECT_EQ(std::string(out, size_t(written)), c.bytes) << c.page;
    access.ZuDisposeTranscoder(to);
    // To Unicode, with a truncated double-byte sequence at the end left unread.
    ZuTranscoder* from = access.ZuNewTranscoder(font, access.ZuGetUnicodeEncoding());
    // Appends a lone lead byte. The first row becomes 93 FA 96 7B 93: the call still answers 0,
    // and srcBytes comes back as 4 of 5, so a caller can carry the remaining byte over to its next
    // block.
    std::string in = std::string(c.bytes) + c.bytes[0];
    srcBytes = int(in.size());
    char16_t back[8];
    cap = sizeof back;
    EXPECT_EQ(access.ZuTranscode(from, in.data(), &srcBytes, page, back, &cap, &written, 33), 0);
    // The source length is overwritten with the bytes consumed, which is why it is set again
    // before each call.
    EXPECT_EQ(srcBytes, int(in.size()) - 1) << c.page;
    EXPECT_EQ(std::u16string(back, size_t(written / 2)), c.text) << c.page;
    // An output too small for everything: partial, with what fitted.
    srcBytes = int(std::strlen(c.bytes));
    // Two bytes hold one UTF-16 unit. The first row has two characters and answers 10 after
    // writing one; the other rows have a single character, fit exactly and answer 0. In both cases
    // 2 bytes are written.
    cap = 2;
    EXPECT_EQ(access.ZuTranscode(from, c.bytes, &srcBytes, page, back, &cap, &written, 33),
              std::char_traits<char16_t>::length(c.text) > 1 ? 10 : 0);
    EXPECT_EQ(written, 2);
    access.ZuDisposeTranscoder(from);
    access.ZuDisposeEncoding(page);
  }
  EXPECT_EQ(access.ZuNewCodePageEncoding(4242), nullptr);
  // A glyph back to its character's bytes in the font's own encoding.
  ZuTranscoder* own = access.ZuNewTranscoder(font, access.ZuGetEncoding(3));
  uint32_t e = 0xE9;
  int32_t g;
  int one = 1;
  access.ZuUnicodeToGlyphs(font, &e, 1, nullptr, 0, &g, &one);
  char bytes[2] = {0, 0};
  int length = 2;
  EXPECT_EQ(access.ZuGlyphToChars(own, g, bytes, &length, 0), 0);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(uint8_t(bytes[0]), 0xE9);
  // The call before left the length at 1, so the room is restored. Glyph 0, the not-defined glyph,
  // stands for no character and must be refused.
  length = 2;
  EXPECT_NE(access.ZuGlyphToChars(own, 0, bytes, &length, 0), 0);
  access.ZuDisposeTranscoder(own);
}

TEST(HostServices, LocksAndSettings) {
  zuhost::HostMultiProcessing mp;
  ZuMutex* m = mp.NewMutex();
  ZuReadWriteLock* rw = mp.NewReadWriteLock();
  ASSERT_TRUE(m && rw);
  {
    // The guards release at the closing brace. The writer after it needs both read locks gone, or
    // this one thread would wait for itself.
    ZuAutoMutex a(&mp, m);
    // The same thread takes the mutex again; a lock that is not recursive would hang or fail here.
    ZuAutoMutex again(&mp, m);  // recursive
    ZuAutoReader r1(&mp, rw);
    ZuAutoReader r2(&mp, rw);   // shared
  }
  { ZuAutoWriter w(&mp, rw); }
  mp.DisposeMutex(m);
  mp.DisposeReadWriteLock(rw);
  zuhost::HostClientSettings settings;
  ClientSwitchRecord rec{0, 1};
  EXPECT_EQ(settings.GetClientData(kZuSettingsClassAll, kZuSettingsCodeComplementary, &rec, 4), 0);
  EXPECT_EQ(rec.fValue, 1);
  // The hooks form one block: both take its client data, and memory from fMalloc goes back through
  // fFree of the same block.
  _t_ZuMemObj* hooks = zuhost::MallocHooks();
  void* p = hooks->fMalloc(16, hooks->fClientData);
  ASSERT_NE(p, nullptr);
  hooks->fFree(p, hooks->fClientData);
}

}  // namespace

namespace {

// The host's objects installed in a font context, as a host starts the
// library.
TEST(HostContext, InstallsAsTheGlobalFontContext) {
  zuhost::HostFontAccess access;
  if (access.AddPath(kDejaVu) != 1) ZU_SKIP_MISSING() << "DejaVu Sans is not installed";
  zuhost::HostMultiProcessing mp;
  zuhost::HostClientSettings settings;
  IZuFontContext* context = IZuFontContext::Create();
  ASSERT_NE(context, nullptr);
  // Init ties the access and the locks to the context and the settings follow separately. The
  // checks below then reach each of these objects again, through the access or the global
  // accessor.
  context->Init(&access, nullptr, nullptr, nullptr, &mp);
  context->SetClientSettings(&settings);
  ZuvariSetFontContext(context);
  EXPECT_EQ(ZuvariFontAccess(), &access);
  EXPECT_EQ(access.GetFontContext(), context);
  EXPECT_EQ(access.MultiProcessing(), &mp);
  EXPECT_EQ(access.ClientSettings(), &settings);
  EXPECT_FALSE(IsOKAPresent(context));  // the settings decline the external engine
  // The global pointer is cleared before the context is disposed, so the library is not left with
  // a dangling one. The access, locks and settings are locals declared earlier and outlive the
  // context.
  ZuvariSetFontContext(nullptr);
  IZuFontContext::Dispose(context);
}

}  // namespace

namespace {

TEST(HostFonts, WritingScriptFromTheRangesAndTheMappedCharacters) {
  struct Case { const char* file; ZuScriptCode script; } cases[] = {
      {"dejavu/DejaVuSans.ttf", 0},  // many scripts, pan-European: Roman
      {"noto/NotoSans-Regular.ttf", 0},
      {"noto/NotoNaskhArabic-Regular.ttf", 4},
      {"noto/NotoSansHebrew-Regular.ttf", 5},
      {"noto/NotoSansDevanagari-Regular.ttf", 9},
      {"noto/NotoSansBengali-Regular.ttf", 13},  // also names Devanagari's range
      {"noto/NotoSansTamil-Regular.ttf", 14},
      {"noto/NotoSansThai-Regular.ttf", 21},
      {"noto/NotoSansLao-Regular.ttf", 22},
      {"noto/NotoSansGeorgian-Regular.ttf", 23},
      {"noto/NotoSansSyriac-Regular.ttf", 86},
      {"noto/NotoSansThaana-Regular.ttf", 87},
  };
  // Counts the fonts that opened. A missing one is noted and passed over, so a partial
  // installation still checks what it has, and the test is skipped when there was nothing to
  // check.
  int checked = 0;
  for (const Case& c : cases) {
    auto f = zuhost::FontFile::Open(std::string("/usr/share/fonts/truetype/") + c.file);
    if (!f) {
      ZU_NOTE_MISSING() << c.file << " is not installed";
      continue;
    }
    EXPECT_EQ(f->Script(), c.script) << c.file;
    ++checked;
  }
  if (checked == 0) ZU_SKIP_MISSING() << "no DejaVu or Noto fonts installed";
}

}  // namespace

namespace {

// The library's Arabic probe: one call over eight glyphs with six features
// on overlapping ranges (block version 2).
TEST(HostFonts, ArabicProbeCall) {
  zuhost::HostFontAccess access;
  if (access.AddPath("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf") != 1)
    ZU_SKIP_MISSING() << "Noto Naskh Arabic is not installed";
  ZuFamilyList* list = access.ZuNewFamilyList();
  ZuFamily* family = access.ZuGetNthFamily(list, 0);
  ZuFontDict* font = access.ZuGetNthFont(family, 0);
  // The font is used long after its family and list are disposed, so its lifetime must not hang on
  // theirs.
  access.ZuDisposeFamily(family);
  access.ZuDisposeFamilyList(list);
  ASSERT_NE(font, nullptr);
  const uint32_t text[8] = {0x0628, 0x0628, 0x0643, 0x0643, 0x0623, 0x0643, 0x0644, 0x0627};
  ZuRealGlyphPoint glyphs[8];
  // Mapping one character per call keeps glyph i at the index of character i, which the ranges
  // below rely on.
  for (int i = 0; i < 8; ++i) {
    int one = 1;
    int32_t g;
    ASSERT_EQ(access.ZuUnicodeToGlyphs(font, &text[i], 1, access.ZuGetUnicodeEncoding(), 0, &g, &one), 0);
    glyphs[i] = {g, 0, 0};
  }
  // Kept to tell the outcomes apart: a successful call must change the first glyph, and one that
  // runs out of room must leave both as they were.
  const int32_t before[2] = {glyphs[0].fGlyphID, glyphs[7].fGlyphID};
  // Six tags of four letters run together: medi, init, fina, jalt, rlig, strr. The cast below
  // reads them as an array of tags, so the letters must stay in this order without separators.
  static const char kTags[] = "mediinitfinajaltrligstrr";
  // One pair of first and last index per tag, both inclusive: medi covers glyphs 0 to 3, init 4 to
  // 6, fina glyph 7 alone, jalt 3 to 4, rlig 6 to 7 and strr glyph 0 alone.
  const int ranges[12] = {0, 3, 4, 6, 7, 7, 3, 4, 6, 7, 0, 0};
  _t_ZuOTFeatureInfo info{};
  info.fVersion = kZuOTFeatureInfoVersionArabicProbe;
  info.fFlags = kZuOTSubstitute;
  info.fTags = reinterpret_cast<const ZuOTTag*>(kTags);
  info.fCount = 6;
  info.fRanges = ranges;
  info.fScriptTag = "arab";
  info.fLanguageTag = "dflt";
  ZuFontInstance* inst = access.ZuNewFontInstance(font, nullptr, 0, nullptr, 0);
  // The array has no spare room, so a substitution that needs more than eight glyphs ends in
  // status 6 instead of growing the run.
  int count = 8, capacity = 8;
  int r = access.ZuApplyOTFeatures(inst, glyphs, &count, &capacity, &info, nullptr);
  ASSERT_TRUE(r == 0 || r == 6) << r;
  if (r == 0) {
    // The medial forms replaced the first beh; lam alef may have become one
    // glyph through rlig.
    EXPECT_NE(glyphs[0].fGlyphID, before[0]);
    EXPECT_LE(count, 8);
  } else {
    // Out of room, the count reports a size above the capacity and the glyphs stay untouched, so
    // the caller can retry with a larger array.
    EXPECT_GT(count, 8);
    EXPECT_EQ(glyphs[0].fGlyphID, before[0]);
    EXPECT_EQ(glyphs[7].fGlyphID, before[1]);
  }
  access.ZuDisposeFontInstance(inst);
}

// One font shaped from several threads at once gives every thread the same
// answer.
TEST(HostFonts, ConcurrentLayoutCalls) {
  auto font = zuhost::FontFile::Open(kDejaVu);
  if (!font) ZU_SKIP_MISSING() << "DejaVu Sans is not installed";
  // Substitutes, then positions the same array. The count carries over from the first call,
  // because ligatures such as the one in "office" can shorten the run that is positioned.
  auto shape = [&](std::vector<int32_t>* out) {
    const char* text = "office affluent AVATAR Type fjord";
    std::vector<ZuRealGlyphPoint> g(64);
    int n = 0;
    for (const char* p = text; *p; ++p) g[size_t(n++)] = {font->GlyphOf(uint8_t(*p)), 0, 0};
    ZuOTTag tags[2] = {ZuMakeOTTag("liga"), ZuMakeOTTag("kern")};
    _t_ZuOTFeatureInfo info{};
    info.fVersion = 3;
    info.fFlags = kZuOTSubstitute;
    info.fTags = tags;
    info.fCount = 1;
    info.fScriptTag = "latn";
    info.fLanguageTag = "dflt";
    int cap = 64;
    font->Layout().Apply(g.data(), &n, &cap, &info, nullptr);
    info.fFlags = kZuOTPosition;
    // The tag count stays 1, so moving the pointer on by one runs kern alone in the second call.
    info.fTags = tags + 1;
    float start[2] = {0, 0};
    font->Layout().Apply(g.data(), &n, &cap, &info, start);
    for (int i = 0; i < n; ++i) {
      out->push_back(g[size_t(i)].fGlyphID);
      // Scaled back to font units of a 2048 em, so that results compare as whole numbers; a shift
      // of -131/2048 becomes -131.
      out->push_back(int32_t(g[size_t(i)].fX * 2048.0f));
    }
  };
  std::vector<std::vector<int32_t>> results(4);
  std::vector<std::thread> threads;
  // The font is shared, while each thread writes to a vector of its own. The results are sized
  // before the threads start, so the captured references stay valid. Twenty rounds make
  // overlapping calls likelier, and the last round is what gets compared.
  for (auto& r : results) threads.emplace_back([&shape, &r] { for (int k = 0; k < 20; ++k) { r.clear(); shape(&r); } });
  for (auto& t : threads) t.join();
  for (auto& r : results) EXPECT_EQ(r, results[0]);
  // Four empty results would also be equal, so this makes sure that something was shaped.
  EXPECT_FALSE(results[0].empty());
}

}  // namespace
