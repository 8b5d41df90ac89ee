// The default font information: classification, support checks, font
// searches, default and complementary fonts, language suffixes, rebuilds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "InfoFixture.h"
#include "ZuTestHooks.h"
#include "fonts/ZuFontContextImpl.h"
#include "zuvari/ZuPlatformUtils.h"

using namespace zutest;

namespace {
std::string Str(const char* s) { return s ? s : "(null)"; }
}  // namespace

TEST_F(InfoTest, ContextInitMakesTheDefaultInformation) {
  long live = LiveBlocks();
  {
    FakeFontAccess host;
    FakeMultiProcessing mp;
    auto* context = static_cast<ZuFontContextImpl*>(IZuFontContext::Create());
    ASSERT_NE(context, nullptr);
    context->Init(&host, nullptr, nullptr, nullptr, &mp);
    ASSERT_NE(context->Info(), nullptr);
    EXPECT_TRUE(context->OwnsInfo());
    EXPECT_EQ(context->Info()->GetFontContext(), context);
    EXPECT_EQ(mp.LiveHandles(), 6)
        << "the information's lock, the font cache's two locks and the "
           "mutexes of its two node pools, the composer pool's mutex";
    IZuFontContext::Dispose(context);
    EXPECT_EQ(mp.LiveHandles(), 0);
    EXPECT_EQ(mp.Misuses(), 0);
  }
  EXPECT_EQ(LiveBlocks(), live);

  // Without memory the slot stays empty and nothing is left behind.
  ForEachFailingMalloc(
      [] {
        FakeFontAccess host;
        IZuFontContext* context = IZuFontContext::Create();
        if (!context) return false;
        context->Init(&host, nullptr, nullptr, nullptr, nullptr);
        bool made = context->Info() != nullptr;
        IZuFontContext::Dispose(context);
        return made;
      },
      [&](long k, bool) { EXPECT_EQ(LiveBlocks(), live) << k; });
}

TEST_F(InfoTest, ClassificationFollowsTheDecisionOrder) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  FakeEngine::sFontNames = {"Naskh Engine", "SvrEngine", "Legacy Cyr"};
  InfoContext c(host, /*withEngine=*/true);
  ASSERT_NE(c.fInfo, nullptr);
  struct Case {
    const char* fFont;
    ZuScriptCode fScript;
    ZuAccessTechnology fTech;
    ZuCodePage fCodePage;
    const char* fComplementary;
    const char* fSubstitute;
  } cases[] = {
      // The database by font name wins over the engine; by family name next.
      {"Legacy Cyr", 7, kZuTechCodePage, 1251, nullptr, nullptr},
      {"Named Cyr", 7, kZuTechCodePage, 1251, nullptr, nullptr},
      {"Greek Bold", 6, kZuTechCodePage, 1253, "Comp Family", "Sub Font"},
      // A Macintosh host font is looked up among the Macintosh records.
      {"Mac Greek", 6, kZuTechUnicode, 10006, nullptr, nullptr},
      // The engine, before the name prefix.
      {"Naskh Engine", 4, kZuTechOKA, 88596, nullptr, nullptr},
      {"SvrEngine", 4, kZuTechOKA, 88596, nullptr, nullptr},
      {"SvrNaskh", 4, kZuTechSahvar, 88596, nullptr, nullptr},
      // The prefix is case-sensitive; then the host's script.
      {"svrlower", 0, kZuTechNone, -1, nullptr, nullptr},
      {"Noto Sans Arabic", 4, kZuTechNone, -1, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fFont);
    ZuFontDict* font = fonts.at(k.fFont);
    EXPECT_EQ(c.fInfo->GetWritingScript(font), k.fScript);
    EXPECT_EQ(c.fInfo->GetAccessTechnology(font), k.fTech);
    EXPECT_EQ(c.fInfo->GetCodePage(font), k.fCodePage);
    EXPECT_EQ(Str(c.fInfo->GetComplementaryFamilyName(font)),
              Str(k.fComplementary));
    EXPECT_EQ(Str(c.fInfo->GetSubstituteFontName(font)), Str(k.fSubstitute));
    EXPECT_EQ(c.fInfo->HasTessils(font),
              k.fTech == kZuTechSahvar || k.fTech == kZuTechOKA);
    ZuRuntimeFontRec* r = c.fInfo->GetFont(font);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetName(), k.fFont);
    EXPECT_EQ(r->GetPlatform(), kZuPlatformRuntime);
    EXPECT_EQ(r->GetDict(), font);
    EXPECT_EQ(Str(r->GetFullName()), std::string(k.fFont) + " Full");
    EXPECT_STREQ(r->GetStyleName(), "Regular");
    EXPECT_EQ(Str(r->GetFamilyName()), host.FontOf(font)->fFamily);
  }
  EXPECT_EQ(c.fInfo->List()->Count(), int(std::size(cases)))
      << "one record per font asked about";
}

TEST_F(InfoTest, WithoutTheEngineItsFontsGoByTheHostScript) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  host.FontOf(fonts["Naskh Engine"])->fScript = 4;
  FakeEngine::sFontNames = {"Naskh Engine"};
  InfoContext c(host);
  EXPECT_EQ(c.fInfo->GetAccessTechnology(fonts["Naskh Engine"]), kZuTechNone);
  EXPECT_EQ(c.fInfo->GetWritingScript(fonts["Naskh Engine"]), 4);
}

TEST_F(InfoTest, DeclinedNamesStayEmptyAndRecordsAreMadeOnce) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  InfoContext c(host);
  ZuRuntimeFontRec* r = c.fInfo->GetFont(fonts["Quiet"]);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->GetFullName(), "");
  EXPECT_STREQ(r->GetStyleName(), "");
  EXPECT_STREQ(r->GetFamilyName(), "Quiet");

  // Known fonts are answered from the list without asking the host.
  host.ClearCalls();
  c.fMP.ClearEvents();
  EXPECT_EQ(c.fInfo->GetWritingScript(fonts["Quiet"]), 0);
  EXPECT_EQ(c.fInfo->GetCodePage(fonts["Quiet"]), -1);
  EXPECT_TRUE(host.CallLog().empty());
  EXPECT_EQ(c.fMP.Count("LockRead"), 2);
  EXPECT_EQ(c.fMP.Count("LockWrite"), 0);

  // A null font is nobody's: defaults, and no question to the host.
  EXPECT_EQ(c.fInfo->GetFont(static_cast<ZuFontDict*>(nullptr)), nullptr);
  EXPECT_EQ(c.fInfo->GetCodePage(static_cast<ZuFontDict*>(nullptr)), -1);
  EXPECT_FALSE(c.fInfo->CheckScriptSupport(nullptr, 0));
  EXPECT_TRUE(host.CallLog().empty());
}

TEST_F(InfoTest, DatabaseNamesOutliveTheDatabase) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  InfoContext c(host);
  ASSERT_EQ(Str(c.fInfo->GetComplementaryFamilyName(fonts["Greek Bold"])),
            "Comp Family");
  IZuFontDatabase::ReleaseZuFontDatabase();
  EXPECT_EQ(Str(c.fInfo->GetComplementaryFamilyName(fonts["Greek Bold"])),
            "Comp Family");
  EXPECT_EQ(Str(c.fInfo->GetSubstituteFontName(fonts["Greek Bold"])),
            "Sub Font");
}

TEST_F(InfoTest, NamesAreClassifiedAndKeptOnce) {
  FakeFontAccess host;
  InfoContext c(host);
  struct Case {
    const char* fName;
    short fPlatform;
    ZuScriptCode fScript;
    ZuAccessTechnology fTech;
    ZuCodePage fCodePage;
  } cases[] = {
      {"Macintosh font 16384", 1, 1, kZuTechNone, -1},
      {"Macintosh font 16896", 1, 2, kZuTechNone, -1},  // 16384 + 512
      {"Macintosh font 0", 1, 0, kZuTechNone, -1},
      {"Macintosh font 100", 1, 0, kZuTechNone, -1},
      {"Macintosh font 99999", 1, 0, kZuTechNone, -1},  // not 16-bit
      {"SvrSomething", 1, 4, kZuTechSahvar, 88596},
      {"Legacy Cyr", 1, 7, kZuTechCodePage, 1251},
      {"Mac Greek", 2, 6, kZuTechUnicode, 10006},
      {"Unknown", 1, 0, kZuTechNone, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fName);
    EXPECT_EQ(c.fInfo->GetWritingScript(k.fName, k.fPlatform), k.fScript);
    int count = c.fInfo->List()->Count();
    // Asked again, on its own platform or another: the same record.
    EXPECT_EQ(c.fInfo->GetAccessTechnology(k.fName, k.fPlatform), k.fTech);
    EXPECT_EQ(c.fInfo->GetCodePage(k.fName, 1), k.fCodePage);
    EXPECT_EQ(c.fInfo->List()->Count(), count);
    ZuRuntimeFontRec* r = c.fInfo->GetFont(k.fName, k.fPlatform);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetPlatform(), kZuPlatformRuntime);
    EXPECT_EQ(r->GetDict(), nullptr);
    EXPECT_STREQ(r->GetFullName(), k.fName);
    EXPECT_STREQ(r->GetFamilyName(), k.fName);
    EXPECT_STREQ(r->GetStyleName(), "");
  }
  EXPECT_EQ(c.fInfo->List()->Count(), int(std::size(cases)));

  // A name longer than a record keeps is cut, and found again cut.
  std::string longName(300, 'n');
  c.fInfo->GetWritingScript(longName.c_str(), 1);
  c.fInfo->GetWritingScript(longName.c_str(), 1);
  EXPECT_EQ(c.fInfo->List()->Count(), int(std::size(cases)) + 1);
  EXPECT_NE(c.fInfo->List()->GetEntry(longName.substr(0, 255).c_str(), 3),
            nullptr);
  EXPECT_EQ(c.fInfo->GetFont(static_cast<const char*>(nullptr), 1), nullptr);
}

TEST_F(InfoTest, ScriptSupport) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  FakeFont failing = MakeFont("Failing", "Failing", 0, {0x41});
  failing.fFailingCodePoints = {0x41};
  fonts["Failing"] = host.AddFont(failing);
  FakeEngine::sFontNames = {"Naskh Engine"};
  InfoContext c(host, true);
  struct Case {
    const char* fFont;
    short fScript;
    bool fSupported;
  } cases[] = {
      // Code-page fonts: the script of the code page, and no other.
      {"Legacy Cyr", 7, true},
      {"Legacy Cyr", 0, false},
      {"Legacy Cyr", 84, false},
      // Legacy Arabic and the engine's fonts: Arabic only.
      {"SvrNaskh", 4, true},
      {"SvrNaskh", 0, false},
      {"Naskh Engine", 4, true},
      {"Naskh Engine", 31, false},
      // Others by their sample characters.
      {"Noto Sans Arabic", 4, true},
      {"Arabic Partial", 4, false},
      {"Mongolian Partial", 27, false},
      {"Mongolian Partial", 28, true},
      {"DejaVu Sans", 0, true},
      {"DejaVu Sans", 6, true},
      {"DejaVu Sans", 7, true},
      {"DejaVu Sans", 82, true},
      {"DejaVu Sans", 84, false},
      {"Failing", 0, false},
      // Scripts without samples.
      {"DejaVu Sans", 8, false},
      {"DejaVu Sans", 50, false},
      {"DejaVu Sans", 80, false},
      {"DejaVu Sans", -1, false},
      {"DejaVu Sans", 90, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.fFont) + " / " + std::to_string(k.fScript));
    EXPECT_EQ(c.fInfo->CheckScriptSupport(fonts.at(k.fFont), k.fScript),
              k.fSupported);
  }
  // The test stops at the first missing character.
  host.ClearCalls();
  EXPECT_FALSE(c.fInfo->CheckScriptSupport(fonts["Arabic Partial"], 4));
  EXPECT_EQ(host.Calls("ZuUnicodeToGlyphs"), 2);
}

TEST_F(InfoTest, CodePageSupport) {
  FakeFontAccess host;
  FakeFont win = MakeFont("Win", "Win");
  win.fCodePages = {1252, 1251};
  FakeFont zero = MakeFont("Zero", "Zero");
  zero.fPlatform = 0;
  zero.fCodePages = {1250};
  FakeFont mac = MakeFont("Mac", "Mac");
  mac.fPlatform = 2;
  mac.fCodePages = {1250};
  ZuFontDict* w = host.AddFont(win);
  ZuFontDict* z = host.AddFont(zero);
  ZuFontDict* m = host.AddFont(mac);
  InfoContext c(host);
  EXPECT_TRUE(c.fInfo->CheckCodePageSupport(w, 1251));
  EXPECT_FALSE(c.fInfo->CheckCodePageSupport(w, 1250));
  EXPECT_TRUE(c.fInfo->CheckCodePageSupport(z, 1250));
  EXPECT_FALSE(c.fInfo->CheckCodePageSupport(m, 1250));
  EXPECT_EQ(c.fInfo->FindFontByCodePage(1250), z);
  EXPECT_EQ(c.fInfo->FindFontByCodePage(1252), w);
  EXPECT_EQ(c.fInfo->FindFontByCodePage(874), nullptr);
  EXPECT_EQ(host.LiveFamilies(), 0);
  EXPECT_EQ(host.LiveFamilyLists(), 0);
}

TEST_F(InfoTest, FindFontByScript) {
  FakeFontAccess host;
  // Enumerated in this order.
  ZuFontDict* latin = host.AddFont(MakeFont("Latin", "A", 0, kLatinGreekCyrillic));
  ZuFontDict* greekByHost = host.AddFont(MakeFont("Greek Host", "B", 6));
  ZuFontDict* legacy = host.AddFont(MakeFont("Legacy Cyr", "C", 0));
  ZuFontDict* arabic =
      host.AddFont(MakeFont("Arabic", "D", 0, {0x627, 0x64B, 0xFEFC}));
  InfoContext c(host);
  // A font whose host script matches, when it has no record.
  EXPECT_EQ(c.fInfo->FindFontByScript(6), greekByHost);
  // An earlier supporting font is taken while the legacy font has no
  // record; once it has one, its writing script decides.
  EXPECT_EQ(c.fInfo->FindFontByScript(7), latin);
  EXPECT_EQ(c.fInfo->GetWritingScript(legacy), 7);
  EXPECT_EQ(c.fInfo->FindFontByScript(7), legacy);
  // No script matches: the first font that supports it.
  EXPECT_EQ(c.fInfo->FindFontByScript(4), arabic);
  // Nothing supports it: the Roman font.
  EXPECT_EQ(c.fInfo->FindFontByScript(21), latin);
  EXPECT_EQ(host.LiveFamilies(), 0);

  // The record, once made, decides over the host's script.
  c.fInfo->GetFont(latin)->SetWritingScript(6);
  EXPECT_EQ(c.fInfo->FindFontByScript(6), latin);

  FakeFontAccess empty;
  InfoContext none(empty);
  EXPECT_EQ(none.fInfo->FindFontByScript(0), nullptr);
  EXPECT_EQ(none.fInfo->FindFontByScript(4), nullptr);
}

TEST_F(InfoTest, DefaultFontsByNameAndCache) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  InfoContext c(host);
  c.fInfo->BuildFromCurrentContext();
  short savedType = ZuPlatformUtils::GetClientType();

  EXPECT_EQ(c.fInfo->GetDefaultFont(0), fonts["DejaVu Serif"]);
  EXPECT_EQ(gFontDefaults[0].fCached, fonts["DejaVu Serif"]);
  // Cached: no question to the host.
  host.ClearCalls();
  EXPECT_EQ(c.fInfo->GetDefaultFont(0), fonts["DejaVu Serif"]);
  EXPECT_TRUE(host.CallLog().empty());

  // Client type 1 takes the sans-serif face for the serif one.
  ZuClearFontDefaults();
  ZuPlatformUtils::SetClientType(1);
  EXPECT_EQ(c.fInfo->GetDefaultFont(7), fonts["DejaVu Sans"]);
  ZuPlatformUtils::SetClientType(savedType);

  // Script -1 is the system script.
  ZuClearFontDefaults();
  short system = ZuPlatformUtils::GetSystemScript(1);
  ZuFontDict* forSystem = c.fInfo->GetDefaultFont(-1);
  EXPECT_EQ(forSystem, c.fInfo->GetDefaultFont(system));
  if (system >= 0 && system < kZuFontDefaultsRows) {
    EXPECT_EQ(gFontDefaults[system].fCached, forSystem);
  }

  // Without a named font, the script's search, cached too.
  EXPECT_EQ(c.fInfo->GetDefaultFont(27), fonts["DejaVu Serif"])
      << "nothing supports Mongolian: the Roman search";
  EXPECT_EQ(gFontDefaults[27].fCached, fonts["DejaVu Serif"]);
  EXPECT_EQ(c.fInfo->GetDefaultFont(4), fonts["Noto Sans Arabic"])
      << "the row's second name";
  // Scripts beyond the table are searched each time.
  EXPECT_EQ(c.fInfo->GetDefaultFont(95), c.fInfo->FindFontByScript(95));

  // A rebuild forgets the cached handles, and so does the context's end.
  c.fInfo->BuildFromCurrentContext();
  EXPECT_EQ(gFontDefaults[0].fCached, nullptr);
  c.fInfo->GetDefaultFont(0);
  EXPECT_NE(gFontDefaults[0].fCached, nullptr);
  static_cast<ZuFontContextImpl*>(c.fContext)->Terminate();
  EXPECT_EQ(gFontDefaults[0].fCached, nullptr);
}

TEST_F(InfoTest, ComplementaryFamilyName) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  ZuFontDict* comp = host.AddFont(MakeFont("Comp Regular", "Comp Family"));
  InfoContext c(host);
  IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();

  // The record's complementary family, when the host has it.
  c.fInfo->BuildFromCurrentContext();
  EXPECT_EQ(Str(c.fInfo->ComputeComplementaryFamilyName(fonts["Greek Bold"])),
            "Comp Family");
  ASSERT_NE(comp, nullptr);

  // Otherwise the default font of the Roman script for a Greek font: the
  // database's name when set, else the family of the default font.
  c.fInfo->GetFont(fonts["Greek Bold"])->SetComplementaryFont("Nowhere");
  EXPECT_EQ(Str(c.fInfo->ComputeComplementaryFamilyName(fonts["Greek Bold"])),
            "DejaVu Serif");
  FontDBDefaults defaults = {};
  std::strcpy(defaults.fRoman, "Roman Default");
  for (char* slot : {defaults.fArabic, defaults.fHebrew, defaults.fCentralEuropean,
                     defaults.fCyrillic, defaults.fGreek, defaults.fTurkish,
                     defaults.fBaltic})
    std::strcpy(slot, "Other Default");
  db->SetDefaults(&defaults);
  EXPECT_EQ(Str(c.fInfo->ComputeComplementaryFamilyName(fonts["Greek Bold"])),
            "Roman Default");
  // A Roman font pairs with the platform's main non-Roman script.
  short target = ZuPlatformUtils::GetMainNonRomanScript();
  EXPECT_EQ(Str(c.fInfo->ComputeComplementaryFamilyName(fonts["DejaVu Sans"])),
            Str(db->GetDefault(target)));
}

TEST_F(InfoTest, LanguageSuffixes) {
  FakeFontAccess host;
  host.AddFont(MakeFont("Whole Cyr", "Whole Cyr"));
  host.AddFont(MakeFont("Bar", "Bar", 0, kLatinGreekCyrillic));
  host.AddFont(MakeFont("Times", "Times", 0, kLatinGreekCyrillic));
  InfoContext c(host);
  c.fInfo->BuildFromCurrentContext();
  struct Case {
    short fScript;
    const char* fName;
    bool fVerify;
    short fResult;
    const char* fOut;
  } cases[] = {
      {-1, "Foo Cyr", false, 7, "Foo"},
      {-1, "Whole Cyr", false, 7, "Whole Cyr"},  // a family bears it
      {-1, "Foo CE", false, 29, "Foo"},
      {-1, "Foo EE", false, 29, "Foo EE"},  // no suffix of its own to cut
      {-1, "Foo CY", false, 7, "Foo CY"},
      {-1, "Foo Cyrillic", false, 7, "Foo Cyrillic"},
      {-1, "Foo Greek", false, 6, "Foo"},
      {-1, "Foo Tur", false, 81, "Foo"},
      {-1, "Foo (Hebrew)", false, 5, "Foo"},
      {-1, "Foo (Arabic)", false, 4, "Foo"},
      {-1, "Foo Baltic", false, 85, "Foo"},
      {-1, "A CE B", false, 29, "A CE B"},
      {-1, "Cyr", false, -1, "Cyr"},  // not longer than the suffix
      {-1, "Plain", false, -1, "Plain"},
      // The database's classification, where it knows the name.
      {-1, "Roman CE", false, 0, "Roman CE"},
      {-1, "Unicode Cyr", false, 7, "Unicode"},
      // A given script is not looked up.
      {6, "Foo Greek", false, 6, "Foo"},
      {0, "Foo Cyr", false, 0, "Foo Cyr"},
      // Verified: the cut name must be a font for the script.
      {-1, "Bar Cyr", true, 7, "Bar"},
      {-1, "Baz Cyr", true, 7, "Baz Cyr"},  // only "Times", quality 3
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.fName);
    char out[64];
    EXPECT_EQ(c.fInfo->RemoveWindowsLanguageSuffix(k.fScript, k.fName, out,
                                                   sizeof out, k.fVerify),
              k.fResult);
    EXPECT_STREQ(out, k.fOut);
    EXPECT_EQ(host.LiveFamilies(), 0);
    EXPECT_EQ(host.LiveFamilyLists(), 0);
  }
  EXPECT_EQ(c.fInfo->RemoveWindowsLanguageSuffix(-1, "Foo Cyr", nullptr, 0, 0),
            7);

  // A small buffer: the name is cut to it and nothing beyond is written.
  char out[16];
  std::memset(out, 'X', sizeof out);
  EXPECT_EQ(c.fInfo->RemoveWindowsLanguageSuffix(-1, "Foo Cyr", out, 5, 0), 7);
  EXPECT_STREQ(out, "Foo ");
  for (int i = 5; i < 16; ++i) EXPECT_EQ(out[i], 'X') << i;
  EXPECT_EQ(c.fInfo->RemoveWindowsLanguageSuffix(-1, nullptr, out, 5, 0), -1);
  EXPECT_STREQ(out, "");
}

TEST_F(InfoTest, RebuildReloadsTheEngineAndListsEveryFont) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  FakeEngine::sFontNames = {"Naskh Engine"};
  {
    InfoContext c(host, true);
    c.fInfo->GetWritingScript(fonts["Quiet"]);
    int sorts = c.fInfo->List()->SortCount();
    c.fInfo->BuildFromCurrentContext();
    EXPECT_EQ(FakeEngine::sEvents,
              (std::vector<std::string>{"OKAReleaseFonts", "OKAReloadFonts"}));
    EXPECT_EQ(c.fInfo->List()->Count(), int(fonts.size()));
    EXPECT_EQ(c.fInfo->List()->HandleCount(), int(fonts.size()));
    EXPECT_EQ(c.fInfo->List()->SortCount(), sorts + 1) << "one sort";
    EXPECT_EQ(host.LiveFamilies(), 0);
    // Every font is known now: lookups ask the host nothing.
    host.ClearCalls();
    for (auto& [name, font] : fonts) {
      EXPECT_EQ(c.fInfo->GetFont(font)->GetDict(), font) << name;
    }
    EXPECT_TRUE(host.CallLog().empty());
    EXPECT_EQ(c.fInfo->GetAccessTechnology(fonts["Naskh Engine"]), kZuTechOKA);
    EXPECT_EQ(c.fInfo->SearchFamily("Partial"), fonts["Arabic Partial"]);
    EXPECT_EQ(c.fInfo->SearchFont("Quiet"), fonts["Quiet"]);
    EXPECT_EQ(c.fInfo->SearchFont("DejaVu Sans Full"), fonts["DejaVu Sans"]);
    int quality = -1;
    EXPECT_EQ(c.fInfo->SearchFont("dejavu serif", "REGULAR", quality),
              fonts["DejaVu Serif"]);
    EXPECT_EQ(quality, 0);
    EXPECT_EQ(c.fInfo->SearchFont("Nothing", "", quality), nullptr);
    EXPECT_EQ(quality, 4);
    EXPECT_EQ(c.fInfo->SearchFamily(nullptr), nullptr);

    ZuFontDict* other = fonts["DejaVu Sans"];
    c.fInfo->SetComplementaryFont(fonts["Quiet"], other);
    EXPECT_EQ(c.fInfo->GetComplementaryFont(fonts["Quiet"]), other);
    FakeEngine::sEvents.clear();
  }
  // The information's end releases the engine's fonts.
  EXPECT_EQ(FakeEngine::sEvents, (std::vector<std::string>{"OKAReleaseFonts"}));
}

TEST_F(InfoTest, DefaultNamesAreDebianFamilies) {
  // Every row with names ends at its first empty slot, and the rows the
  // library fills are the scripts it has faces for.
  for (int script = 0; script < kZuFontDefaultsRows; ++script) {
    bool named = gFontDefaults[script].fNames[0] != nullptr;
    bool expected = (script <= 30 && script != 8 && script != 19) ||
                    script == 79 || (script >= 81 && script <= 89);
    EXPECT_EQ(named, expected) << script;
    for (const char* name : gFontDefaults[script].fNames) {
      if (!name) break;
      EXPECT_GT(std::strlen(name), 0u) << script;
    }
  }
  EXPECT_STREQ(gFontDefaults[0].fNames[0], "DejaVu Serif");
  EXPECT_STREQ(gFontDefaults[0].fNames[1], "DejaVu Sans");
}

TEST_F(InfoTest, AllocationFailuresLeaveNothingBehind) {
  FakeFontAccess host;
  auto fonts = StandardHost(host);
  // The database loads once, outside the measured runs.
  IZuFontDatabase::GetZuFontDatabase()->GetEntry("Legacy Cyr", 1);
  long live = LiveBlocks();
  long made = ForEachFailingMalloc(
      [&] {
        InfoContext c(host);
        if (!c.fInfo) return false;
        c.fInfo->BuildFromCurrentContext();
        ZuScriptCode script = c.fInfo->GetWritingScript(fonts["Greek Bold"]);
        ZuScriptCode named = c.fInfo->GetWritingScript("Macintosh font 16384", 1);
        char out[32];
        c.fInfo->RemoveWindowsLanguageSuffix(-1, "Foo Cyr", out, sizeof out, 1);
        // A record that could be made is right; one that could not gives
        // the defaults.
        EXPECT_TRUE(script == 6 || script == 0);
        EXPECT_TRUE(named == 1 || named == 0);
        return script == 6 && named == 1;
      },
      [&](long k, bool) {
        EXPECT_EQ(LiveBlocks(), live) << k;
        EXPECT_EQ(host.LiveFamilies(), 0) << k;
        EXPECT_EQ(host.LiveFamilyLists(), 0) << k;
      });
  EXPECT_GE(made, 5) << "the runs reached the list and its heap";
}
