// The keyboard manager's rules, on a manager derived as a host derives it,
// over the fake host.
#include <gtest/gtest.h>

#include <string>

#include "KeyboardTestSupport.h"
#include "zuvari/ZuTranslator.h"

using namespace kbtest;

namespace {

// Drives the manager through its public calls and checks the records, their stamps and the
// switches the host logged. Rows of kRules each get a fresh FakeWorld and Keyboards, so stamps
// start again and no rule sees another's records; tests that need a different manager, context or
// translator stand alone. The manager initialises itself on first use and gives the current
// keyboard's record stamp 1, which is why rules that write stamps by hand call Initialize first.
// Assigning fCurrent plays a switch made by the user, of which the manager is not told.
const uintptr_t kRoman1 = 1, kRoman2 = 2, kArabic1 = 3, kArabic2 = 4, kHebrew1 = 5;

// A manager with two Roman, two Arabic and one Hebrew keyboard (in this
// order, records 0-4), the first Roman one current.
struct Keyboards : HostKeyboards {
  Keyboards() {
    // A record's index is its handle's number less one: kArabic1 is 3 and its record is Record(2).
    Add(Handle(kRoman1), 0, 1252);
    Add(Handle(kRoman2), 0, 1252);
    Add(Handle(kArabic1), 4, 1256);
    Add(Handle(kArabic2), 4, 1256);
    Add(Handle(kHebrew1), 5, 1255);
    fCurrent = Handle(kRoman1);
  }
};

TEST(KeyboardManager, ChangeTypesOfANewManager) {
  // The last step decides the type, whatever came before: "LK" ends as a keyboard change and "KL"
  // as a language change. Synchronized puts it back to no change, so "LKY" ends like "".
  struct Case {
    const char* steps;  // L lang, F face, U face used, S selection, K keyboard, Y synchronized
    KeyboardChangeType expected;
  } cases[] = {
      {"", kKeyboardNoChange},         {"L", kKeyboardLanguageChanged},
      {"LK", kKeyboardKeyboardChanged}, {"LKY", kKeyboardNoChange},
      {"F", kKeyboardFaceChanged},     {"FS", kKeyboardSelectionChanged},
      {"SF", kKeyboardFaceChanged},    {"KL", kKeyboardLanguageChanged},
      {"U", kKeyboardFaceUsed},        {"UF", kKeyboardFaceChanged},
      {"YL", kKeyboardLanguageChanged}, {"YY", kKeyboardNoChange},
      {"Y", kKeyboardNoChange},        {"KYS", kKeyboardSelectionChanged},
  };
  FakeWorld world;
  for (const Case& c : cases) {
    Keyboards kb;
    for (const char* s = c.steps; *s; ++s) {
      switch (*s) {
        case 'L': kb.LangChanged(); break;
        case 'F': kb.FaceChanged(); break;
        // FaceUsed counts as a change only if the face has the current keyboard's script; Latin
        // has script 0, as the first Roman keyboard does.
        case 'U': kb.FaceUsed(world.latin, kEnglish); break;
        case 'S': kb.SelectionChanged(); break;
        case 'K': kb.KeyboardChanged(); break;
        case 'Y': kb.Synchronized(); break;
      }
    }
    EXPECT_EQ(kb.GetLastChangeType(), c.expected) << "steps \"" << c.steps << "\"";
  }
}

TEST(KeyboardManager, BaseClassWithoutRecords) {
  FakeWorld world;
  ZuKeyboardMgr base;
  EXPECT_EQ(base.GetCurrentKeyboard(), nullptr);
  EXPECT_EQ(base.GetCurrentKeyboardCodepage(), 88591);
  EXPECT_EQ(base.GetCurrentKeyboardScript(), 0);
  EXPECT_EQ(base.GetPrefKeyboardForScript(0), nullptr);
  EXPECT_EQ(base.GetPrefKeyboardForScript(4), nullptr);
  EXPECT_FALSE(base.SetCurrentKeyboardScript(4));
  EXPECT_FALSE(base.IsCurrentKeyboardRTL());
  EXPECT_EQ(base.GetCurrentKeyboardPrefFace(), nullptr);
  EXPECT_EQ(base.GetCurrentKeyboardPrefLanguage(), 0);
  EXPECT_EQ(base.GetCurrentKeyboardCompatibleFaceByEnum(), nullptr);
  // Without a record the script is taken as 0. Arabic lacks it and there is no preferred face to
  // fall back on, so the answer is null; Latin has it and comes back although there is no record
  // to store it in.
  EXPECT_EQ(base.CheckFont(world.arabic, true), nullptr);
  EXPECT_EQ(base.CheckFont(world.latin, true), world.latin);
  EXPECT_EQ(base.CheckLanguage(kFarsi, true), kFarsi);
  // Scripts are counted over the keyboard records, so with no records even a font of one script is
  // not monoscript.
  EXPECT_FALSE(base.IsMonoscriptFont(world.latin));
  EXPECT_EQ(base.GetLastKeyboardForFace(world.latin), nullptr);
  EXPECT_EQ(base.GetLastKeyboardForLang(kEnglish), nullptr);
  EXPECT_EQ(base.GetLastKeyboardForDir(true), nullptr);
  // The argument is a script, looked up in the font information, so this works without any
  // keyboard.
  EXPECT_EQ(base.GetDefaultPrefsForFace(5), world.hebrew);
}

TEST(KeyboardManager, FlaggedRecordWinsWhateverTheStamps) {
  FakeWorld world;
  HostKeyboards kb;
  int first = kb.Add(Handle(kArabic1), 4, 1256);
  int second = kb.Add(Handle(kArabic2), 4, 1256, true);
  kb.Initialize();
  // The stamps favour the unflagged record, 50 against 1, so only the flag can explain the answer.
  kb.Record(first).fLastUsed = 50;
  kb.Record(second).fLastUsed = 1;
  EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic2));
}

TEST(KeyboardManager, CheckFontKeepsThePreferredFace) {
  FakeWorld world;
  Keyboards kb;
  kb.Record(0).fPrefFace = world.latinArabic;
  // Hebrew lacks script 0 while the preferred face has it, so the preferred face is answered.
  // Asking to store changes nothing, as the rejected font must not replace it.
  EXPECT_EQ(kb.CheckFont(world.hebrew, false), world.latinArabic);
  EXPECT_EQ(kb.CheckFont(world.hebrew, true), world.latinArabic);
  EXPECT_EQ(kb.Record(0).fPrefFace, world.latinArabic);
  // A font that has the script is answered as it is, even when it is not the preferred one; the
  // second argument alone decides whether it becomes preferred.
  EXPECT_EQ(kb.CheckFont(world.latin, false), world.latin);
  EXPECT_EQ(kb.Record(0).fPrefFace, world.latinArabic);
  EXPECT_EQ(kb.CheckFont(world.latin, true), world.latin);
  EXPECT_EQ(kb.Record(0).fPrefFace, world.latin);
}

struct Rule {
  const char* name;
  std::function<void(FakeWorld&, Keyboards&)> run;
};

const Rule kRules[] = {
    {"initialisation stamps the current keyboard's record once",
     [](FakeWorld&, Keyboards& kb) {
       kb.KeyboardChanged();
       kb.KeyboardChanged();
       // The first call initialises and stamps; the second must not stamp again. Record 1 has the
       // same script but is not the current keyboard, so it stays at 0.
       EXPECT_EQ(kb.Record(0).fLastUsed, 1u);
       EXPECT_EQ(kb.Record(1).fLastUsed, 0u);
     }},
    {"choice: a later record wins a tie of stamps",
     [](FakeWorld&, Keyboards& kb) {
       // Both Arabic records still have stamp 0, and record 3 wins as the later one. The lookups
       // by face and by language settle a tie the other way.
       EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic2));
     }},
    {"choice: the larger stamp",
     [](FakeWorld&, Keyboards& kb) {
       kb.Initialize();
       // The earlier record gets the larger stamp, since the later one would also win a tie and
       // the test would then prove nothing.
       kb.Record(2).fLastUsed = 7;
       kb.Record(3).fLastUsed = 6;
       EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic1));
     }},
    {"choice: flagged records first, then their stamps",
     [](FakeWorld&, Keyboards& kb) {
       kb.Initialize();
       // Flagged with stamp 0, record 2 beats the unflagged record 3 with stamp 9. Once both are
       // flagged the stamps decide, 9 over 0, and at 9 each the later record wins.
       kb.Record(2).fDefaultForScript = 1;
       kb.Record(3).fLastUsed = 9;
       EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic1));
       kb.Record(3).fDefaultForScript = 1;
       EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic2));
       kb.Record(2).fLastUsed = 9;
       EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic2)) << "tie";
     }},
    {"choice: the current keyboard when it has the script",
     [](FakeWorld&, Keyboards& kb) {
       kb.Initialize();
       // Record 1 has both the flag and the larger stamp, yet the current keyboard comes before
       // either is looked at.
       kb.Record(1).fDefaultForScript = 1;
       kb.Record(1).fLastUsed = 99;
       EXPECT_EQ(kb.GetPrefKeyboardForScript(0), Handle(kRoman1));
     }},
    {"choice falls back to script 0, then to the first record",
     [](FakeWorld&, Keyboards& kb) {
       kb.Initialize();
       kb.fCurrent = Handle(kArabic1);
       // No record has script 7, so script 0 is tried: record 1 with stamp 5 beats record 0, which
       // has 1 from initialisation.
       kb.Record(1).fLastUsed = 5;
       EXPECT_EQ(kb.GetPrefKeyboardForScript(7), Handle(kRoman2));
       HostKeyboards other;
       other.Add(Handle(kArabic1), 4, 1256);
       other.Add(Handle(kHebrew1), 5, 1255);
       // With no Roman record either, the first record is taken, although its stamp ties with the
       // second; the later-wins rule does not reach this fallback.
       EXPECT_EQ(other.GetPrefKeyboardForScript(7), Handle(kArabic1));
       EXPECT_EQ(other.GetPrefKeyboardForScript(0), Handle(kArabic1));
     }},
    {"SetCurrentKeyboardScript switches and stamps",
     [](FakeWorld&, Keyboards& kb) {
       // The current keyboard already has the script, so this succeeds without a switch and
       // without using up a stamp. That is why the switch to Arabic below gets 2, right after the
       // 1 given at initialisation.
       EXPECT_TRUE(kb.SetCurrentKeyboardScript(0));
       EXPECT_TRUE(kb.fSwitches.empty());
       EXPECT_TRUE(kb.SetCurrentKeyboardScript(4));
       EXPECT_EQ(kb.fSwitches, std::vector<void*>{Handle(kArabic2)});
       EXPECT_EQ(kb.Record(3).fLastUsed, 2u);
       EXPECT_TRUE(kb.IsCurrentKeyboardRTL());
       EXPECT_EQ(kb.GetCurrentKeyboardCodepage(), 1256);
       // Back to Roman: the first Roman keyboard, stamped at start-up.
       EXPECT_TRUE(kb.SetCurrentKeyboardScript(0));
       EXPECT_EQ(kb.fSwitches.back(), Handle(kRoman1));
       EXPECT_EQ(kb.Record(0).fLastUsed, 3u);
     }},
    {"SetCurrentKeyboardScript without a keyboard of the script",
     [](FakeWorld&, Keyboards& kb) {
       kb.fCurrent = Handle(kArabic1);
       EXPECT_FALSE(kb.SetCurrentKeyboardScript(7));
       // The fallback still switches to a Roman keyboard, but the result is false because the
       // script asked for was not reached. Initialisation stamped Arabic here, so both Roman
       // records tie at 0 and the later one is chosen.
       EXPECT_EQ(kb.fSwitches, std::vector<void*>{Handle(kRoman2)});
       HostKeyboards none;
       EXPECT_FALSE(none.SetCurrentKeyboardScript(4));
       EXPECT_TRUE(none.fSwitches.empty()) << "no switch to a null keyboard";
     }},
    {"SetCurrentKeyboardScript survives a host that adds records on a switch",
     [](FakeWorld&, Keyboards& kb) {
       // The host grows the list from 5 to 305 records inside the switch, which may move its
       // storage. The stamp must still land on the Hebrew record, so no pointer to a record can be
       // relied on across SetCurrentKeyboard.
       kb.fOnSwitch = [&kb] {
         for (int i = 0; i < 300; ++i) kb.Add(Handle(100 + i), 9, 1252);
       };
       EXPECT_TRUE(kb.SetCurrentKeyboardScript(5));
       EXPECT_EQ(kb.Record(4).fLastUsed, 2u);
       EXPECT_EQ(kb.Records(), 305);
     }},
    {"SetScriptCompatibleKeyboard takes the font's host script",
     [](FakeWorld& w, Keyboards& kb) {
       EXPECT_TRUE(kb.SetScriptCompatibleKeyboard(w.hebrew));
       EXPECT_EQ(kb.fCurrent, Handle(kHebrew1));
       EXPECT_FALSE(kb.SetScriptCompatibleKeyboard(nullptr));
     }},
    {"FaceUsed with and without support",
     [](FakeWorld& w, Keyboards& kb) {
       kb.FaceUsed(w.arabic, kFarsi);
       EXPECT_EQ(kb.Record(0).fPrefFace, nullptr);
       EXPECT_EQ(kb.GetLastChangeType(), kKeyboardNoChange);
       kb.FaceUsed(w.latinArabic, kFrench);
       EXPECT_EQ(kb.Record(0).fPrefFace, w.latinArabic);
       EXPECT_EQ(kb.Record(0).fPrefLanguage, kFrench);
       // Initialisation took stamp 1 and the refused Arabic face took none, so this use gets 2.
       EXPECT_EQ(kb.Record(0).fLastUsed, 2u);
       EXPECT_EQ(kb.GetLastChangeType(), kKeyboardFaceUsed);
       // A keyboard without a record: nothing is stored.
       kb.fCurrent = Handle(77);
       kb.FaceUsed(w.latin, kEnglish);
       EXPECT_EQ(kb.Record(0).fPrefFace, w.latinArabic);
       EXPECT_EQ(kb.GetLastChangeType(), kKeyboardFaceUsed);
     }},
    {"CheckFont without a preferred face takes the script's default font",
     [](FakeWorld& w, Keyboards& kb) {
       kb.fCurrent = Handle(kArabic1);
       EXPECT_EQ(kb.CheckFont(w.hebrew, false), w.arabic);
       // The default font found for script 4 is stored even though the call passed false; that
       // argument governs only a font that was accepted.
       EXPECT_EQ(kb.Record(2).fPrefFace, w.arabic);
       EXPECT_EQ(kb.CheckFont(w.latinArabic, true), w.latinArabic);
       EXPECT_EQ(kb.Record(2).fPrefFace, w.latinArabic);
     }},
    {"CheckLanguage with and without store",
     [](FakeWorld&, Keyboards& kb) {
       EXPECT_EQ(kb.CheckLanguage(kEnglish, true), kEnglish);
       EXPECT_EQ(kb.Record(0).fPrefLanguage, kEnglish);
       // An Arabic language on a Roman keyboard: the preferred one.
       kb.Record(0).fPrefLanguage = kFrench;
       EXPECT_EQ(kb.CheckLanguage(kArabicLang, false), kFrench);
       EXPECT_EQ(kb.Record(0).fPrefLanguage, kFrench);
       // A preferred language of another script does not count.
       kb.Record(0).fPrefLanguage = kHebrewLang;
       // Neither language is Roman, so there is nothing better to offer: the language passed in is
       // answered and, as asked, stored despite its script.
       EXPECT_EQ(kb.CheckLanguage(kArabicLang, true), kArabicLang);
       EXPECT_EQ(kb.Record(0).fPrefLanguage, kArabicLang);
       kb.fCurrent = Handle(kArabic1);
       kb.Record(2).fPrefLanguage = kFarsi;
       EXPECT_EQ(kb.CheckLanguage(kHebrewLang, true), kFarsi);
       EXPECT_EQ(kb.Record(2).fPrefLanguage, kFarsi);
       kb.fCurrent = Handle(66);
       // No record has this handle, so there is no preference to weigh and the language comes back
       // unchanged.
       EXPECT_EQ(kb.CheckLanguage(kHebrewLang, true), kHebrewLang);
     }},
    {"last scripts per direction",
     [](FakeWorld& w, Keyboards& kb) {
       // Before any right-to-left keyboard is used, Arabic stands for that direction, and its two
       // records tie at 0 in favour of the later.
       EXPECT_EQ(kb.GetLastKeyboardForDir(true), Handle(kArabic2));
       EXPECT_EQ(kb.GetLastKeyboardForDir(false), Handle(kRoman1));
       kb.fCurrent = Handle(kHebrew1);
       kb.FaceUsed(w.hebrew, kHebrewLang);
       // A Roman keyboard is made current before each right-to-left query; otherwise the current
       // keyboard could be answered for itself and the remembered script would go untested.
       kb.fCurrent = Handle(kRoman2);
       EXPECT_EQ(kb.GetLastKeyboardForDir(true), Handle(kHebrew1));
       EXPECT_EQ(kb.GetLastKeyboardForDir(false), Handle(kRoman2));
       // A face without the script changes nothing.
       kb.fCurrent = Handle(kArabic1);
       kb.FaceUsed(w.latin, kEnglish);
       kb.fCurrent = Handle(kRoman2);
       EXPECT_EQ(kb.GetLastKeyboardForDir(true), Handle(kHebrew1));
       kb.fCurrent = Handle(kArabic1);
       kb.FaceUsed(w.latinArabic, kFarsi);
       kb.fCurrent = Handle(kRoman2);
       EXPECT_EQ(kb.GetLastKeyboardForDir(true), Handle(kArabic1));
     }},
    {"last keyboard for a face and for a language",
     [](FakeWorld& w, Keyboards& kb) {
       kb.FaceUsed(w.latin, kEnglish);
       kb.fCurrent = Handle(kRoman2);
       kb.FaceUsed(w.latin, kFrench);
       // Both records prefer the Latin face; the first was used at stamp 2 and the second at 3, so
       // the second is the last one.
       EXPECT_EQ(kb.GetLastKeyboardForFace(w.latin), Handle(kRoman2));
       EXPECT_EQ(kb.GetLastKeyboardForLang(kEnglish), Handle(kRoman1));
       EXPECT_EQ(kb.GetLastKeyboardForLang(kFrench), Handle(kRoman2));
       EXPECT_EQ(kb.GetLastKeyboardForFace(w.hebrew), nullptr);
       EXPECT_EQ(kb.GetLastKeyboardForLang(kHebrewLang), nullptr);
       // A record never used does not count; of equal stamps the first.
       kb.Record(4).fPrefFace = w.hebrew;
       EXPECT_EQ(kb.GetLastKeyboardForFace(w.hebrew), nullptr);
       // With equal stamps the first record is kept, the reverse of the choice between keyboards
       // of one script.
       kb.Record(0).fLastUsed = kb.Record(1).fLastUsed;
       EXPECT_EQ(kb.GetLastKeyboardForFace(w.latin), Handle(kRoman1));
     }},
    {"a preferred language of low byte 1 is answered and kept as 1",
     [](FakeWorld& w, Keyboards& kb) {
       kb.fCurrent = Handle(kArabic1);
       kb.FaceUsed(w.arabic, 0x0201);
       EXPECT_EQ(kb.Record(2).fPrefLanguage, 0x0201);
       // FaceUsed stores 0x0201 whole; this query reduces it to 1 and writes that back, which lets
       // the lookup for language 1 match below. A value such as 0x0102, whose low byte is 2,
       // passes through untouched.
       EXPECT_EQ(kb.GetCurrentKeyboardPrefLanguage(), 1);
       EXPECT_EQ(kb.Record(2).fPrefLanguage, 1);
       EXPECT_EQ(kb.GetLastKeyboardForLang(1), Handle(kArabic1));
       kb.Record(2).fPrefLanguage = 0x0102;
       EXPECT_EQ(kb.GetCurrentKeyboardPrefLanguage(), 0x0102);
     }},
    {"default faces",
     [](FakeWorld& w, Keyboards& kb) {
       kb.fCurrent = Handle(kHebrew1);
       EXPECT_EQ(kb.GetCurrentKeyboardPrefFace(), w.hebrew);
       // Kept once set.
       w.info.fDefaultFonts[5] = w.latin;
       // The first query stored Hebrew in the record, so a later change of the default is not seen
       // here, while GetDefaultPrefsForFace asks the font information again and gets Latin.
       EXPECT_EQ(kb.GetCurrentKeyboardPrefFace(), w.hebrew);
       EXPECT_EQ(kb.GetDefaultPrefsForFace(5), w.latin);
       EXPECT_EQ(kb.GetDefaultPrefsForFace(9), nullptr);
       kb.fCurrent = Handle(55);
       EXPECT_EQ(kb.GetCurrentKeyboardPrefFace(), nullptr);
     }},
    {"ResetPrefFaces clears faces and languages",
     [](FakeWorld& w, Keyboards& kb) {
       kb.FaceUsed(w.latin, kEnglish);
       kb.Record(3).fPrefFace = w.arabic;
       kb.Record(3).fPrefLanguage = kFarsi;
       uint32_t stamp = kb.Record(0).fLastUsed;
       kb.ResetPrefFaces();
       for (int i = 0; i < kb.Records(); ++i) {
         EXPECT_EQ(kb.Record(i).fPrefFace, nullptr) << i;
         EXPECT_EQ(kb.Record(i).fPrefLanguage, 0) << i;
       }
       // Stamps survive the reset, so the order of use still guides the choice of keyboards; the
       // lookup by face finds nothing because the face itself is gone.
       EXPECT_EQ(kb.Record(0).fLastUsed, stamp);
       EXPECT_EQ(kb.GetLastKeyboardForFace(w.latin), nullptr);
     }},
    {"monoscript fonts count scripts, not keyboards",
     [](FakeWorld& w, Keyboards& kb) {
       // Two keyboards share script 4 and still count once. The answer is true for exactly one
       // script: LatinArabic has two and the last font none.
       EXPECT_TRUE(kb.IsMonoscriptFont(w.arabic));
       EXPECT_TRUE(kb.IsMonoscriptFont(w.latin));
       EXPECT_FALSE(kb.IsMonoscriptFont(w.latinArabic));
       EXPECT_FALSE(kb.IsMonoscriptFont(w.noScript));
     }},
    {"the compatible face is the first font with the script",
     [](FakeWorld& w, Keyboards& kb) {
       EXPECT_EQ(kb.GetCurrentKeyboardCompatibleFaceByEnum(), w.latin);
       kb.fCurrent = Handle(kArabic2);
       EXPECT_EQ(kb.GetCurrentKeyboardCompatibleFaceByEnum(), w.arabic);
       // Taking the script away moves the answer to the next font in order, so the face is
       // searched for at each call and not remembered.
       w.info.fScripts[w.arabic] = {};
       EXPECT_EQ(kb.GetCurrentKeyboardCompatibleFaceByEnum(), w.latinArabic);
       // The search stops at the first match, and even then each family and list it opened must
       // have been released.
       EXPECT_EQ(w.access.LiveFamilies(), 0);
       EXPECT_EQ(w.access.LiveFamilyLists(), 0);
     }},
    {"keyboard bytes in the keyboard's code page",
     [](FakeWorld&, Keyboards& kb) {
       bool ok = false;
       EXPECT_EQ(kb.TranslateKBInputToUnicode('\xC7', nullptr, ok), 0xC7u);
       EXPECT_TRUE(ok);
       kb.fCurrent = Handle(kArabic1);
       // The byte that gave 0xC7 in page 1252 is alef in page 1256, so the page follows fCurrent
       // at each call.
       EXPECT_EQ(kb.TranslateKBInputToUnicode('\xC7', nullptr, ok), 0x0627u);
       EXPECT_TRUE(ok);
       // Bytes are read as unsigned.
       kb.fCurrent = Handle(kHebrew1);
       EXPECT_EQ(kb.TranslateKBInputToUnicode('\xFA', nullptr, ok), 0x05EAu);
     }},
};

TEST(KeyboardManager, Rules) {
  for (const Rule& rule : kRules) {
    // The trace adds the rule's name to its failures, which would otherwise give only a line in
    // the table.
    SCOPED_TRACE(rule.name);
    // The world is built first and so destroyed last, keeping the fonts and the context alive as
    // long as the manager.
    FakeWorld world;
    Keyboards kb;
    rule.run(world, kb);
  }
}

// Without a font context every font supports no script and the face
// queries answer null.
TEST(KeyboardManager, WithoutAFontContext) {
  // The context is global, so this holds only if each earlier test removed its own, as FakeWorld
  // does in its destructor.
  ASSERT_EQ(ZuvariFontContext(), nullptr);
  Keyboards kb;
  // No font lives at this address; it is just a value that is not null, and the calls below must
  // not read through it.
  ZuFontDict* font = reinterpret_cast<ZuFontDict*>(uintptr_t(0x40));
  kb.FaceUsed(font, kEnglish);
  EXPECT_EQ(kb.Record(0).fPrefFace, nullptr);
  EXPECT_EQ(kb.GetLastChangeType(), kKeyboardNoChange);
  EXPECT_EQ(kb.CheckFont(font, true), nullptr);
  EXPECT_EQ(kb.GetCurrentKeyboardPrefFace(), nullptr);
  EXPECT_EQ(kb.GetDefaultPrefsForFace(0), nullptr);
  EXPECT_FALSE(kb.SetScriptCompatibleKeyboard(font));
  EXPECT_TRUE(kb.fSwitches.empty());
  EXPECT_EQ(kb.GetCurrentKeyboardCompatibleFaceByEnum(), nullptr);
  EXPECT_FALSE(kb.IsMonoscriptFont(font));
  // Languages need no fonts: the unset preferred language 0 is Roman.
  EXPECT_EQ(kb.CheckLanguage(kArabicLang, false), 0);
  // Choosing by script uses the records alone and works as it does with a context.
  EXPECT_EQ(kb.GetPrefKeyboardForScript(4), Handle(kArabic2));
}

TEST(KeyboardManager, WithoutTheToUnicodeTranslator) {
  Keyboards kb;
  ZuToUnicodeTranslatorTerminate();
  // Starting from true shows that the failing call itself writes false.
  bool ok = true;
  EXPECT_EQ(kb.TranslateKBInputToUnicode('a', nullptr, ok), 0u);
  EXPECT_FALSE(ok);
  // The translator is shared by the whole program, so it is started again here; later tests that
  // decode bytes depend on it.
  ASSERT_NE(ZuToUnicodeTranslatorInitialize(), nullptr);
  EXPECT_EQ(kb.TranslateKBInputToUnicode('a', nullptr, ok), unsigned('a'));
  EXPECT_TRUE(ok);
}

}  // namespace
