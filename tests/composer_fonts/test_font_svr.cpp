// The legacy Arabic font class on the fake host, whose glyph for byte b is
// 1000 + b: forms and tails through the allograph tables, the encoding's
// ligature sets, support answers and Init.
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <thread>

#include "FontTestEnv.h"
#include "SvrTestFont.h"
#include "composer/CalyraFontSvr.h"

using namespace fonttest;
using svrtest::B;
using svrtest::SvrFont;

namespace {

// Forms are numbered 1 to 4 as isolated, initial, medial and final, and -1 marks a form that was
// not set, so a test can compare a whole row at once.
std::vector<int> Forms(GlyphInfo* g) {
  return {g->GetAllographID(1), g->GetAllographID(2), g->GetAllographID(3),
          g->GetAllographID(4)};
}

// The records of a ligature table, without the end words.
std::vector<std::vector<int>> Records(CalyraFont& font, int type) {
  // Script 4 is Arabic here. A null table leaves the result empty because the loop tests the
  // pointer first, and the count covers records only, so the end words never reach the caller.
  int count = 0;
  int* t = font.GetLigTable(type, 4, 0, count);
  std::vector<std::vector<int>> out;
  for (int r = 0; t && r < count; ++r)
    out.emplace_back(t + r * kZuLigRecordWords, t + (r + 1) * kZuLigRecordWords);
  return out;
}

// The comparison is by prefix: a caller may give only the leading words of a record and leave out
// its zero padding. It must not pass more words than a record holds, since the range is taken from
// the record without a length check.
bool HasRecord(const std::vector<std::vector<int>>& records, const std::vector<int>& words) {
  for (const auto& r : records)
    if (std::vector<int>(r.begin(), r.begin() + int(words.size())) == words) return true;
  return false;
}

}  // namespace

// Each row gets an environment and font of its own, so glyph records filled for one character
// cannot satisfy the expectations of the next. Seen and dad, for instance, share the tail bytes
// 0xA1 and 0xA2.
TEST(FontSvr, FormsAndTailsOfTheTellingRows) {
  // A nominal or tail of -1 means there is no such glyph, and the form list beside it is then not
  // compared. Inside a list, -1 is a form the letter lacks, as with the initial and medial forms
  // of alef.
  struct Case {
    const char* what;
    bool win;
    uint32_t ch;
    int nominal, tail;
    std::vector<int> forms, tailForms;
  } cases[] = {
      {"beh", true, 0x0628, B(0x86), -1, {B(0x86), B(0x48), B(0x84), B(0x85)}, {}},
      {"seen: head and tail", true, 0x0633, B(0x53), B(0xA2),
       {B(0x53), B(0x53), B(0x9D), B(0x9D)}, {B(0xA2), B(0xA1), B(0xA1), B(0xA2)}},
      {"dad, Windows", true, 0x0636, B(0x56), B(0xA2),
       {B(0x56), B(0x56), B(0xCA), B(0xCA)}, {B(0xA2), B(0xA1), B(0xA1), B(0xA2)}},
      {"dad, Macintosh", false, 0x0636, B(0x56), B(0xA2),
       {B(0x56), B(0x56), B(0xA0), B(0xA0)}, {B(0xA2), B(0xA1), B(0xA1), B(0xA2)}},
      {"alef with madda: letter and mark", true, 0x0622, B(0x47), B(0x42),
       {B(0x47), -1, -1, B(0x83)}, {B(0x42), -1, -1, B(0x42)}},
      {"tatweel in every form", false, 0x0640, B(0x60), -1,
       {B(0x60), B(0x60), B(0x60), B(0x60)}, {}},
      {"fatha in every form", true, 0x064E, B(0x6E), -1,
       {B(0x6E), B(0x6E), B(0x6E), B(0x6E)}, {}},
      {"left bracket: the mirrored byte", true, 0x005B, B(0x5D), -1, {B(0x5D), -1, -1, -1}, {}},
      {"a character of no row", true, 0x0041, -1, -1, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontEnv env;
    // The argument of SvrFont picks the encoding the fake font offers, 1 for Windows and 2 for
    // Macintosh, and must agree with the class made below.
    ZuFontDict* dict = env.Add(SvrFont(c.win ? 1 : 2));
    std::unique_ptr<CalyraFont> font;
    if (c.win)
      font = env.Make<CalyraFontSvrWin>(dict);
    else
      font = env.Make<CalyraFontSvrMac>(dict);
    // This lookup has to come before the form checks: it maps the character and fills the
    // allographs of its head and tail glyph records, which are then read back by glyph ID.
    CodeInfo* info = font->GetCodeInfo(c.ch);
    EXPECT_EQ(info->GetNominalGlyphID(), c.nominal);
    EXPECT_EQ(info->GetTailGlyphID(), c.tail);
    if (c.nominal != -1) {
      EXPECT_EQ(Forms(font->GetGlyphInfo(c.nominal)), c.forms);
    }
    if (c.tail != -1) {
      EXPECT_EQ(Forms(font->GetGlyphInfo(c.tail)), c.tailForms);
    }
    // The -7 filler is no glyph ID used here. Only the returned count is checked: two for a
    // character with a tail, otherwise one, even for 0x0041, which has no glyph at all.
    int glyphs[2] = {-7, -7};
    EXPECT_EQ(font->GetGlyphID(c.ch, glyphs, 2), c.tail != -1 ? 2 : 1);
  }
}

TEST(FontSvr, TheTailTakesTheSeenPropertyAndAMaddaIsAMark) {
  FontEnv env;
  auto font = env.Make<CalyraFontSvrWin>(env.Add(SvrFont()));
  // The result is dropped because the call is made for its effect on the glyph records. Seen is
  // drawn as two glyphs, so its shaping properties are divided between head and tail.
  font->GetCodeInfo(0x0633);
  GlyphInfo* head = font->GetGlyphInfo(B(0x53));
  GlyphInfo* tail = font->GetGlyphInfo(B(0xA2));
  GlyphInfo* medialHead = font->GetGlyphInfo(B(0x9D));
  EXPECT_FALSE(head->IsSeenLike()) << "the head gives the seen-like property up";
  EXPECT_TRUE(head->IsInited());
  EXPECT_TRUE(head->IsCursivityInited());
  EXPECT_TRUE(tail->IsSeenLike());
  EXPECT_TRUE(tail->ConnectsToPrevious()) << "the tail joins its head";
  EXPECT_FALSE(tail->IsDiac());
  EXPECT_TRUE(medialHead->ConnectsToPrevious()) << "medial and final forms join back";
  EXPECT_FALSE(head->ConnectsToPrevious());

  // Alef with madda is also two glyphs, but the second is a mark rather than a tail. The
  // properties are therefore divided differently: the letter keeps its own, and the mark does not
  // join back.
  font->GetCodeInfo(0x0622);
  GlyphInfo* alef = font->GetGlyphInfo(B(0x47));
  GlyphInfo* madda = font->GetGlyphInfo(B(0x42));
  EXPECT_TRUE(alef->IsAlifLike());
  EXPECT_TRUE(alef->IsLigature()) << "a decomposable character";
  EXPECT_TRUE(madda->IsDiac());
  EXPECT_FALSE(madda->IsLigature());
  EXPECT_FALSE(madda->ConnectsToPrevious());
  EXPECT_TRUE(font->IsMark(B(0x42)));

  font->GetCodeInfo(0x064E);
  EXPECT_TRUE(font->IsMark(B(0x6E))) << "a non-spacing mark";
}

TEST(FontSvr, FormsTheFontCannotDrawStayUnsetAndTheNoGlyphRecordStaysClean) {
  // The bytes listed as missing are taken out of the font before it is made. The character is seen
  // each time, whose form strings pair a head byte (0x53 or 0x9D) with a tail byte (0xA1 or 0xA2).
  struct Case {
    const char* what;
    std::vector<uint8_t> missing;
    int nominal, tail;
    std::vector<int> forms;
  } cases[] = {
      {"no medial or final head", {0x9D}, B(0x53), B(0xA2), {B(0x53), B(0x53), -1, -1}},
      {"no isolated or initial head: the medial one writes no shared record", {0x53}, -1, -1, {}},
      {"no tail: the heads alone", {0xA1, 0xA2}, B(0x53), -1,
       {B(0x53), B(0x53), B(0x9D), B(0x9D)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontEnv env;
    FakeFont f = SvrFont();
    // Without an entry in the byte map the host has no glyph for that byte, while the allograph
    // tables still name it. That is the mismatch under test.
    for (uint8_t b : c.missing) f.fByteMap.erase(b);
    auto font = env.Make<CalyraFontSvrWin>(env.Add(f));
    CodeInfo* info = font->GetCodeInfo(0x0633);
    EXPECT_EQ(info->GetNominalGlyphID(), c.nominal);
    EXPECT_EQ(info->GetTailGlyphID(), c.tail);
    if (c.nominal != -1) {
      EXPECT_EQ(Forms(font->GetGlyphInfo(c.nominal)), c.forms);
    }
    // GetGlyphInfo(-1) returns a record shared by everything that has no glyph. With 0x53 gone the
    // nominal glyph is -1 while the medial head 0x9D still exists, so storing that form under the
    // nominal ID would mark the shared record for all later callers.
    EXPECT_EQ(Forms(font->GetGlyphInfo(-1)), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(font->GetGlyphInfo(-1)->GetProperties(), 0);
    EXPECT_EQ(font->GetGlyphInfo(0)->GetProperties(), 0) << "the missing glyph is no letter";
  }
}

TEST(FontSvr, AllographLookups) {
  FontEnv env;
  auto win = env.Make<CalyraFontSvrWin>(env.Add(SvrFont(1)));
  auto mac = env.Make<CalyraFontSvrMac>(env.Add(SvrFont(2)));
  // The string holds the bytes of one form in drawing order, here the medial head 0x9D and then
  // its tail 0xA1. Valid forms run from 1 to 4, so 0 and 5 on the next lines give null.
  EXPECT_STREQ(win->GetSvrAllographs(0x0633, 3), "\x9D\xA1");
  EXPECT_EQ(win->GetSvrAllographs(0x0633, 0), nullptr);
  EXPECT_EQ(win->GetSvrAllographs(0x0633, 5), nullptr);
  EXPECT_EQ(win->GetSvrAllographs(0x0622, 2), nullptr) << "a form the letter lacks";
  EXPECT_NE(win->GetSvrAllographs(0xFEFB, 1), nullptr);
  // Cut to 16 bits, 0x1FEFB would become 0xFEFB and find the lam-alef row that the line above has
  // just shown to exist.
  EXPECT_EQ(win->GetSvrAllographs(0x1FEFB, 1), nullptr) << "the whole code point counts";
  EXPECT_NE(win->GetSvrAllographs(0x005D, 1), nullptr);
  EXPECT_EQ(mac->GetSvrAllographs(0x005D, 1), nullptr) << "not a Macintosh row";
  EXPECT_STREQ(mac->GetSvrAllographs(0x002C, 1), "\x2C");
  EXPECT_STREQ(mac->GetSvrAllographs(0x220E, 1), "\x78");
}

TEST(FontSvr, SupportIsTheEncodingsForArabicWithoutJustificationAlternates) {
  FontEnv env;
  auto font = env.Make<CalyraFontSvrMac>(env.Add(SvrFont(2)));
  // The loop goes through the selector values 0 to 13 by number. Justification alternates are the
  // one exception for Arabic, and scripts 5 and 0 get no support whatever the selector.
  for (int sel = 0; sel <= 13; ++sel) {
    auto selector = IZuFont::ScriptSupportSelector(sel);
    EXPECT_EQ(font->ProbeBasicSupport(4, selector),
              sel == IZuFont::kSelJustificationAlternates ? IZuFont::kSupportNone
                                                          : IZuFont::kSupportLegacyEncoding)
        << sel;
    EXPECT_EQ(font->ProbeBasicSupport(5, selector), IZuFont::kSupportNone) << sel;
    EXPECT_EQ(font->ProbeBasicSupport(0, selector), IZuFont::kSupportNone) << sel;
  }
}

TEST(FontSvr, InitAsksForTheLegacyEncodingAndFailsWithoutAnInstance) {
  {
    FontEnv env;
    // Starting at -1 means that a 0 below can only have been stored by Make, which passes on what
    // Init returned.
    int result = -1;
    auto font = env.Make<CalyraFontSvrWin>(env.Add(SvrFont()), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(font->GetEncodingKind(), 1);
    EXPECT_EQ(font->GetUnicodeEncoding(), env.fAccess.ZuGetEncoding(1));
    EXPECT_NE(font->GetInstance(), nullptr);
    // Both IDs come through the encoding: byte 0x20 gives 1000 + 32 = 1032, and the kashida byte
    // 0x60 gives 1000 + 96 = 1096.
    EXPECT_EQ(font->GetSpaceGlyphID(), B(0x20));
    EXPECT_EQ(font->GetKashidaGlyphID(), B(0x60));
  }
  {
    // The font is built by hand here because the access object has to be one that yields no
    // instance. It is declared after the context and the pools it points to, so it is destroyed
    // before them.
    NoInstanceAccess access;
    zutest::FakeFontInfo info;
    ZuFontContextImpl context;
    context.Init(&access, &info, nullptr, nullptr, nullptr);
    ZuAllocPool codes{kZuCodeInfoNodeSize, 16, nullptr}, glyphs{kZuGlyphInfoNodeSize, 16, nullptr};
    CalyraFontSvrMac font(&context, &codes, &glyphs);
    // A failed Init is reported as 1, and the ligature sets stay empty.
    EXPECT_EQ(font.Init(access.AddFont(SvrFont(2))), 1);
    EXPECT_TRUE(font.LigSets().IsEmpty());
    context.Terminate();
  }
}

TEST(FontSvr, LigatureSetsFromTheEncodingsTables) {
  FontEnv env;
  auto font = env.Make<CalyraFontSvrWin>(env.Add(SvrFont()));
  auto required = Records(*font, kZuLigRequired);
  auto standard = Records(*font, kZuLigStandard);
  // The counts hold for a font that can draw every ligature in the Windows tables. A change to
  // those tables or to the filter that drops undrawable entries shows up here first.
  EXPECT_EQ(required.size(), 9u);
  EXPECT_EQ(standard.size(), 42u);
  EXPECT_EQ(Records(*font, kZuLigDiscretionary).size(), 0u);
  EXPECT_EQ(font->LigSets().Get(kZuLigRequired, 5, 0), nullptr) << "Arabic only";
  // Lam-alef; lam, the two-word lam-heh ligature; shadda with fatha.
  EXPECT_EQ(required[0].size(), 8u);
  // A record starts with the number of components and the first glyph, then a word carried over
  // from the table, the other components and the ligature glyph, padded with zeros to eight words.
  // Two components fill five words, three fill six.
  EXPECT_TRUE(HasRecord(required, {2, B(0x64), 1, B(0x83), B(0xD5), 0, 0, 0}));
  EXPECT_TRUE(HasRecord(required, {3, B(0x64), 1, B(0xB8), B(0xC2), B(0xF6), 0, 0}));
  EXPECT_TRUE(HasRecord(required, {2, B(0x71), 0, B(0x6E), B(0x73), 0, 0, 0}));
  EXPECT_TRUE(HasRecord(standard, {3, B(0x64), 1, B(0xBB), B(0xD6), B(0xF3), 0, 0}));
  // Sorted: first glyph ascending, longer first.
  for (size_t r = 1; r < required.size(); ++r)
    EXPECT_LE(CompareLigRecords(required[r - 1].data(), required[r].data()), 0);
  // The raw table is read again because Records leaves the end words out. With nine records of
  // eight words, the two zeros stand at words 72 and 73, just past what count covers.
  int count = 0;
  int* t = font->GetLigTable(kZuLigRequired, 4, 0, count);
  EXPECT_EQ(t[count * kZuLigRecordWords], 0);
  EXPECT_EQ(t[count * kZuLigRecordWords + 1], 0);
  // Letter ligatures and mark ligatures.
  EXPECT_TRUE(font->GetGlyphInfo(B(0xD5))->IsLigature());
  // No character was looked up in this test, so these properties come from setting up the
  // ligatures and not from GetCodeInfo.
  EXPECT_FALSE(font->GetGlyphInfo(B(0xD5))->IsDiac());
  EXPECT_TRUE(font->GetGlyphInfo(B(0x73))->IsDiac());
  EXPECT_FALSE(font->GetGlyphInfo(B(0x73))->ConnectsToPrevious()) << "type 1";
}

TEST(FontSvr, LigaturesTheFontCannotDrawAreLeftOut) {
  // A byte of -1 means that change is not made. Each gone list is a record prefix ending with the
  // ligature glyph.
  struct Case {
    const char* what;
    int missingByte, emptyByte;
    std::vector<int> gone;
  } cases[] = {
      {"no lam-alef glyph", 0xD5, -1, {2, B(0x64), 1, B(0x83), B(0xD5)}},
      {"an empty lam-alef glyph", -1, 0xD5, {2, B(0x64), 1, B(0x83), B(0xD5)}},
      {"a component the font lacks", 0xC2, -1, {3, B(0x64), 1, B(0xB8), B(0xC2), B(0xF6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontEnv env;
    FakeFont f = SvrFont();
    if (c.missingByte >= 0) f.fByteMap.erase(uint8_t(c.missingByte));
    // The box runs left, top, right, bottom, so this one is 0.3 wide and has no height. Byte 0xD5
    // still maps to glyph 1213, but there is nothing to draw, and the ligature must go just as if
    // the glyph were absent.
    if (c.emptyByte >= 0) f.fBoxes[B(c.emptyByte)] = {0.1f, 0, 0.4f, 0};
    auto font = env.Make<CalyraFontSvrWin>(env.Add(f));
    auto required = Records(*font, kZuLigRequired);
    // One of the nine required records goes and the other eight stay: an undrawable entry is
    // skipped without ending the read.
    EXPECT_EQ(required.size(), 8u);
    EXPECT_FALSE(HasRecord(required, c.gone));
    // This catches a lam-alef record kept with a zero where a glyph ID belongs.
    EXPECT_FALSE(HasRecord(required, {2, B(0x64), 1, 0}));
  }
}

TEST(FontSvr, InitLigaturesReadsTheWordStream) {
  FontEnv env;
  auto font = env.Make<CalyraFontSvrMac>(env.Add(SvrFont(2)));
  // Two entries, the second of type 5 (joins the letter before it), then
  // the end.
  const unsigned short table[] = {2, 0x64, 1, 0x83, 0xD5, 1, 2, 0x71, 0, 0x6B, 0x76, 5, 0, 0};
  ZuVector<int> records;
  EXPECT_EQ(font->InitLigatures(font->GetDict(), table, records), 0);
  // Two records of eight words and two end words make 18.
  ASSERT_EQ(records.Size(), 2 * kZuLigRecordWords + 2);
  std::vector<int> words(records.PeekArray(), records.PeekArray() + records.Size());
  // Bytes have become glyph IDs, while the component count and the third word pass through
  // unchanged. The type that closes each entry, 1 or 5, is not stored in the record; it shows in
  // the properties of the ligature glyph instead.
  EXPECT_EQ(words, (std::vector<int>{2, B(0x64), 1, B(0x83), B(0xD5), 0, 0, 0,  //
                                     2, B(0x71), 0, B(0x6B), B(0x76), 0, 0, 0, 0, 0}));
  EXPECT_TRUE(font->GetGlyphInfo(B(0x76))->ConnectsToPrevious());
  EXPECT_TRUE(font->GetGlyphInfo(B(0x76))->IsDiac());
  const unsigned short empty[] = {0, 0};
  ZuVector<int> none;
  EXPECT_EQ(font->InitLigatures(font->GetDict(), empty, none), 0);
  // Even a table without entries yields the two end words, so a reader always finds a terminator.
  EXPECT_EQ(none.Size(), 2);
}

// Two threads at once on a font of each variant: each variant's index is
// made once, and the shared font gives both threads the same records.
TEST(FontSvr, TwoThreadsOnTheFirstUseOfTheTables) {
  // Locks are asked for because the threads below share one font and the tables behind both
  // variants. All fonts are made before the threads start, so only lookups run in parallel.
  FontEnv env(/*withLocks=*/true);
  auto shared = env.Make<CalyraFontSvrWin>(env.Add(SvrFont(1)));
  auto win = env.Make<CalyraFontSvrWin>(env.Add(SvrFont(1)));
  auto mac = env.Make<CalyraFontSvrMac>(env.Add(SvrFont(2)));
  std::vector<CodeInfo*> seen[2];
  std::vector<int> forms[2];
  std::atomic<int> ready{0};
  // Each thread counts itself in and spins until the other has arrived, so that their first
  // lookups overlap. Results go into the slot of the thread's own number, which needs no lock, and
  // are compared only after both joins.
  auto work = [&](int t) {
    ++ready;
    while (ready < 2) {
    }
    CalyraFontSvr* own = t == 0 ? static_cast<CalyraFontSvr*>(win.get()) : mac.get();
    // Dad in medial form is a row where the variants differ, 0xCA for Windows and 0xA0 for
    // Macintosh, so an index built from the wrong table would be noticed.
    forms[t].push_back(own->GetSvrAllographs(0x0636, 3)[0]);
    for (uint32_t c = 0x0621; c <= 0x064A; ++c) {
      CodeInfo* info = shared->GetCodeInfo(c);
      seen[t].push_back(info);
      forms[t].push_back(shared->GetGlyphInfo(info->GetNominalGlyphID())->GetAllographID(4));
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  // These are pointers, so equality means both threads got the very same record for each
  // character, not two equal copies.
  EXPECT_EQ(seen[0], seen[1]);
  // The byte was widened from char to int, which gives -54 for 0xCA where char is signed. The cast
  // makes the expected value go the same way.
  EXPECT_EQ(forms[0][0], char(0xCA));
  EXPECT_EQ(forms[1][0], char(0xA0));
  // The first element is skipped because it came from each thread's own variant and differs on
  // purpose.
  EXPECT_EQ(std::vector<int>(forms[0].begin() + 1, forms[0].end()),
            std::vector<int>(forms[1].begin() + 1, forms[1].end()));
}
