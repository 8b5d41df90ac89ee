// The keyboard manager end to end on the reference host, with the DejaVu
// and Noto fonts and the library's default font information: keyboards for
// Roman (1252), Arabic (1256) and Hebrew (1255).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KeyboardTestSupport.h"
#include "ZuCodePageDeviations.h"
#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "ZuSkip.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuString.h"

using namespace kbtest;

namespace {

// Runs the keyboard manager against installed font files and iconv instead of fakes. The fixture
// installs a font context over the host's font access, starts the library, then adds one record
// for each row of kKeyboards. Row i becomes the keyboard Handle(i + 1), and a test selects it by
// assigning fCurrent. One test compares the manager's face with a separate search of the fonts'
// character maps, the other compares decoded bytes with iconv. Shutdown mirrors set-up: the
// library is terminated while its context is still installed.
const char* const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu",
                                 "/usr/share/fonts/truetype/noto"};

struct KeyboardCase {
  const char* name;
  ZuScriptCode script;
  int codePage;
  const char* iconvName;
  std::vector<uint32_t> samples;  // what a font must map to serve the script
};

const KeyboardCase kKeyboards[] = {
    {"Roman", 0, 1252, "CP1252", {0x41}},
    {"Arabic", 4, 1256, "CP1256", {0x0627, 0x064B, 0xFEFC}},
    {"Hebrew", 5, 1255, "CP1255", {0x05D0, 0x05E9}},
};

class KeyboardOnHost : public ::testing::Test {
 protected:
  void SetUp() override {
    int fonts = 0;
    for (const char* dir : kFontDirs)
      if (std::filesystem::is_directory(dir)) fonts += fAccess.AddPath(dir);
    // The flag lets the face test skip itself; the byte test needs no fonts and runs without them.
    if (!fAccess.FindFont("DejaVuSans") || !fAccess.FindFont("NotoSansHebrew-Regular"))
      fMissing = true;
    fContext = IZuFontContext::Create();
    ASSERT_NE(fContext, nullptr);
    fContext->Init(&fAccess, nullptr, nullptr, nullptr, &fLocks);
    fContext->SetClientSettings(&fSettings);
    ZuvariSetFontContext(fContext);
    ZuPath builtIn;
    ASSERT_NE(ZuvariInitialize(&builtIn, nullptr, 0, 0), nullptr);
    // Handles start at 1 because Handle(0) is null, the value a manager without a keyboard
    // answers; the three rows become 16, 32 and 48.
    for (size_t i = 0; i < std::size(kKeyboards); ++i)
      fKeyboards.Add(Handle(i + 1), kKeyboards[i].script, kKeyboards[i].codePage);
    fKeyboards.Init(&fLocks);
  }
  void TearDown() override {
    ZuvariTerminate();
    ZuvariSetFontContext(nullptr);
    IZuFontContext::Dispose(fContext);
  }

  // The first font in the host's own order whose character map has every
  // sample, read from the font files.
  ZuFontDict* FirstFontWith(const std::vector<uint32_t>& samples) {
    ZuFamilyList* list = fAccess.ZuNewFamilyList();
    ZuFontDict* found = nullptr;
    for (int f = 0; !found && f < fAccess.ZuGetNumFamilies(list); ++f) {
      ZuFamily* family = fAccess.ZuGetNthFamily(list, f);
      for (int i = 0; !found && i < fAccess.ZuGetNumFonts(family); ++i) {
        ZuFontDict* font = fAccess.ZuGetNthFont(family, i);
        zuhost::FontFile* file = font ? zuhost::HostFontAccess::FileOf(font) : nullptr;
        bool all = file != nullptr;
        // Glyph 0 means the font lacks the character, so an Arabic font with 0x0627 but without
        // 0xFEFC is passed over. The test of all comes first and keeps a null file from being
        // used.
        for (uint32_t c : samples) all = all && file->GlyphOf(c) != 0;
        if (all) found = font;
      }
      // Finding a font ends the loops at their next condition, not here, so the family and then
      // the list are still disposed of.
      fAccess.ZuDisposeFamily(family);
    }
    fAccess.ZuDisposeFamilyList(list);
    return found;
  }

  // Members are destroyed in reverse order: fKeyboards goes before fLocks, through which its
  // destructor disposes of the mutex.
  zuhost::HostFontAccess fAccess;
  zuhost::HostMultiProcessing fLocks;
  zuhost::HostClientSettings fSettings;
  IZuFontContext* fContext = nullptr;
  HostKeyboards fKeyboards;
  bool fMissing = false;
};

std::string FullName(IZuFontAccess& access, ZuFontDict* font) {
  char name[256] = "";
  if (font) access.ZuGetFullName(font, name, sizeof name);
  return name;
}

TEST_F(KeyboardOnHost, CompatibleFaceIsTheFirstEnumeratedFontWithTheScript) {
  if (fMissing) ZU_SKIP_MISSING() << "fonts-dejavu-core and fonts-noto-core are needed";
  for (size_t i = 0; i < std::size(kKeyboards); ++i) {
    const KeyboardCase& k = kKeyboards[i];
    fKeyboards.fCurrent = Handle(i + 1);
    ZuFontDict* expected = FirstFontWith(k.samples);
    ASSERT_NE(expected, nullptr) << k.name;
    ZuFontDict* got = fKeyboards.GetCurrentKeyboardCompatibleFaceByEnum();
    // The names come first so that a failure shows which faces differ; the pointers then separate
    // fonts that share a full name.
    EXPECT_EQ(FullName(fAccess, got), FullName(fAccess, expected)) << k.name;
    EXPECT_EQ(got, expected) << k.name;
    // The face serves the keyboard: it is what CheckFont keeps.
    EXPECT_EQ(fKeyboards.CheckFont(got, true), got) << k.name;
  }
  // A Hebrew face is not one for the Arabic keyboard.
  fKeyboards.fCurrent = Handle(2);
  // The loop stored an Arabic face in this keyboard's record, so CheckFont has another face to
  // answer with.
  ZuFontDict* hebrew = fAccess.FindFont("NotoSansHebrew-Regular");
  EXPECT_NE(fKeyboards.CheckFont(hebrew, false), hebrew);
}

TEST_F(KeyboardOnHost, KeyboardBytesDecodeAsIconv) {
  for (size_t i = 0; i < std::size(kKeyboards); ++i) {
    const KeyboardCase& k = kKeyboards[i];
    fKeyboards.fCurrent = Handle(i + 1);
    const zutest::PageDeviations* page = zutest::DeviationsOf(k.codePage);
    ASSERT_NE(page, nullptr);
    for (int b = 0x80; b < 0x100; ++b) {
      int expected;
      if (!zutest::ExpectedByteValue(k.iconvName, page, uint8_t(b), expected))
        ZU_SKIP_MISSING() << "iconv lacks " << k.iconvName;
      ASSERT_NE(expected, zutest::kNoValue) << k.name << " byte " << std::hex << b;
      bool ok = false;
      // Where char is signed, byte 0xC7 arrives as -57, so the result also shows that the manager
      // reads it as unsigned.
      unsigned int got = fKeyboards.TranslateKBInputToUnicode(char(b), nullptr, ok);
      EXPECT_TRUE(ok) << k.name << " byte " << std::hex << b;
      EXPECT_EQ(int(got), expected) << k.name << " byte " << std::hex << b;
    }
  }
}

}  // namespace
