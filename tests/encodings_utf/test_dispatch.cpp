// Choosing translators by code page, and the answers that need the host.
#include <gtest/gtest.h>

#include "ZuFakeHost.h"
#include "zuvari/ZuPlatformUtils.h"

#include "encodings/ZuTranslatorImpl.h"
#include "zuvari/Zuvari.h"

namespace {
// The cast is unchecked and relies on the getter handing out an object of the Impl class.
ZuToUnicodeTranslatorImpl* To() {
  return static_cast<ZuToUnicodeTranslatorImpl*>(GetZuToUnicodeTranslator());
}
ZuFromUnicodeTranslatorImpl* From() {
  return static_cast<ZuFromUnicodeTranslatorImpl*>(
      GetZuFromUnicodeTranslator());
}
// Must stay a number that no translator and no supported page uses, since several tests expect it
// to be refused.
constexpr int kNoSuchPage = 12345;
}  // namespace

TEST(Dispatcher, UTFPagesAndByteOrderFlag) {
  ZuTranscodingParams p;
  // Set beforehand to show that choosing 1201 clears the flag. The same block then goes to 1200,
  // which must set it again, so nothing stale from an earlier choice survives.
  p.fFlags = kTranscodeLittleEndian;
  EXPECT_TRUE(ZuUnicodeTranslatorImpl::GetTranscodingParams(p, 1201, true));
  EXPECT_EQ(p.fFlags & kTranscodeLittleEndian, 0);
  EXPECT_TRUE(ZuUnicodeTranslatorImpl::GetTranscodingParams(p, 1200, false));
  EXPECT_NE(p.fFlags & kTranscodeLittleEndian, 0);
  EXPECT_NE(p.fTranslator, nullptr);
  EXPECT_EQ(p.fHighTable, nullptr);
  EXPECT_TRUE(ZuUnicodeTranslatorImpl::GetTranscodingParams(p, 65001, true));
  EXPECT_FALSE(
      ZuUnicodeTranslatorImpl::GetTranscodingParams(p, kNoSuchPage, true));
  // The 65001 call above left a translator here; a failed lookup has to clear it.
  EXPECT_EQ(p.fTranslator, nullptr);
}

TEST(Dispatcher, SupportedPages) {
  // The list includes pages such as 932 that have no built-in translator, so a supported page may
  // still fail when the host is absent.
  for (int cp : {932, 936, 949, 950, 10001, 10002, 10003, 10025, 65001, 1200,
                 1201})
    EXPECT_TRUE(To()->IsCodepageSupported(cp)) << cp;
  EXPECT_FALSE(To()->IsCodepageSupported(kNoSuchPage));
  EXPECT_FALSE(To()->IsCodepageSupported(-1));
}

// Pages only the host transcodes: no font context, so the host path fails.
TEST(Dispatcher, HostPagesWithoutFontContext) {
  // The font context is global. One left behind by another test would open the host path and
  // change the answers below.
  ASSERT_EQ(ZuvariFontContext(), nullptr);
  unsigned short text[] = {0x41, 0x42};
  char out[4] = {9, 9, 9, 9};
  int n = 4;
  EXPECT_EQ(From()->Translate(0, 932, nullptr, text, 2, out, n),
            kTranscodeHostFailed);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(out[0], 9);
  // A host page that fails measures as 0, while a page nobody knows measures as -1.
  EXPECT_EQ(From()->GetTranslationLength(0, 932, nullptr, text, 2), 0);
  EXPECT_EQ(To()->GetTranslationLength(0, 932, nullptr, out, 2), 0);

  unsigned short u[4];
  n = 4;
  // The directions differ here: a whole Translate to Unicode reports a missing translator, while
  // the other calls report that the host failed.
  EXPECT_EQ(To()->Translate(0, 932, nullptr, out, 2, u, n),
            kTranscodeNoTranslator);
  EXPECT_EQ(n, 0);

  char* in = out;
  int count = 2;
  n = 4;
  EXPECT_EQ(To()->ChunkTranslate(0, 932, nullptr, in, count, u, n),
            kTranscodeHostFailed);
  unsigned short* tp = text;
  count = 2;
  n = 4;
  EXPECT_EQ(From()->ChunkTranslate(0, 932, nullptr, tp, count, out, n),
            kTranscodeHostFailed);
  EXPECT_EQ(tp, text);
}

TEST(Dispatcher, PageWithoutAnyTranslator) {
  unsigned int text[] = {0x41};
  char out[4];
  int n = 4;
  EXPECT_EQ(From()->GetTranslationLength(0, kNoSuchPage, nullptr, text, 1), -1);
  EXPECT_EQ(To()->GetTranslationLength(0, kNoSuchPage, nullptr, out, 1), -1);
  unsigned int u[2];
  EXPECT_EQ(To()->Translate(0, kNoSuchPage, nullptr, out, 1, u, n),
            kTranscodeNoTranslator);
  EXPECT_EQ(From()->TextCharToChar(text, 1, out, 4, kNoSuchPage), 0);
  // Both start at 5 to show that the failing call itself sets them to 0.
  short stopped = 5;
  int consumed = 5;
  EXPECT_EQ(From()->TextCharToChar_Exact(text, 1, out, 4, stopped, consumed,
                                         kNoSuchPage), 0);
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(consumed, 0);
}

TEST(Dispatcher, ScriptForms) {
  // 99 is a marker: finding -1 afterwards proves that the refusal wrote to the output.
  int cp = 99;
  EXPECT_FALSE(From()->CanTranslateTextCharToChar(nullptr, 1, &cp));
  EXPECT_EQ(cp, -1);
  for (int script : {0, 1, 2, 3, 25}) {
    cp = 99;
    EXPECT_FALSE(To()->CanTranslateCharToTextChar(nullptr, script, &cp));
    EXPECT_EQ(cp, -1);
  }
  // Other scripts take the locale map's code page for the script.
  for (int script : {4, 5, 6, 7, 21}) {
    cp = 99;
    bool can = To()->CanTranslateCharToTextChar(nullptr, script, &cp);
    EXPECT_EQ(cp, ZuPlatformUtils::ScriptToCodePage(short(script))) << script;
    EXPECT_TRUE(can) << script;
  }
  // Greek text through its script reaches the script's page.
  unsigned short greek[] = {0x03B1, 0x03B2};
  char bytes[4] = {};
  // With no font, the script alone selects the page. The cast below matters where char is signed:
  // 0xE1 would then compare as -31 and not as 225.
  EXPECT_EQ(From()->TextCharToChar(greek, 2, bytes, 4, nullptr, 6), 2);
  EXPECT_EQ(uint8_t(bytes[0]), 0xE1);
  unsigned short u[4];
  EXPECT_EQ(To()->CharToTextChar("", 0, u, 4, nullptr, 4), 0);
  unsigned short t[] = {0x41};
  char out[4];
  // Script 0 yields no page, so the result is 0 even for real text, the same answer as for the
  // empty input above.
  EXPECT_EQ(From()->TextCharToChar(t, 1, out, 4, nullptr, 0), 0);
}

TEST(HostFonts, NoFontContextAnswersNothing) {
  ASSERT_EQ(ZuvariFontContext(), nullptr);
  EXPECT_FALSE(ZuUnicodeTranslatorImpl::UseBriskoForTranscoding(nullptr));
  // A made-up address that must not be dereferenced. It serves only because the calls give up for
  // want of a font context.
  auto* someFont = reinterpret_cast<ZuFontDict*>(0x1000);
  EXPECT_FALSE(ZuUnicodeTranslatorImpl::UseBriskoForTranscoding(someFont));
  EXPECT_EQ(ZuUnicodeTranslatorImpl::FindFontByCodePage(1252), nullptr);
  EXPECT_EQ(ZuUnicodeTranslatorImpl::FindFontByCodePage(10100), nullptr);
  EXPECT_EQ(ZuUnicodeTranslatorImpl::FindFontByScript(0), nullptr);
  unsigned short u = 7;
  unsigned int w = 7;
  EXPECT_EQ(To()->GlyphIDToTextChar(3, &u, someFont, 0), 0);
  EXPECT_EQ(To()->GlyphIDToTextChar(3, &w, someFont, 0), 0);
}

TEST(HostFonts, HostTranscodedFamiliesMatchExactly) {
  for (const char* name : {"Symbol", "Webdings", "Wingdings", "ZapfDingbats",
                           "Zapf Dingbats", "ITC Zapf Dingbats"})
    EXPECT_TRUE(ZuIsHostTranscodedFamily(name)) << name;
  // Near misses: the whole name has to match, including case and trailing spaces, and a bare
  // prefix is not enough.
  for (const char* name : {"SymbolMT", "Symbol ", "symbol", "Wingdings 2", "",
                           "Zapf"})
    EXPECT_FALSE(ZuIsHostTranscodedFamily(name)) << name;
  EXPECT_FALSE(ZuIsHostTranscodedFamily(nullptr));
}

TEST(HostFonts, DingbatFamiliesGoToTheHostThroughTheFontContext) {
  zutest::FakeFontAccess access;
  zutest::FakeFont symbol, symbolic, nameless;
  symbol.fFamily = "Symbol";
  // Begins with a listed name, so a prefix comparison would wrongly send this font to the host.
  symbolic.fFamily = "Symbolic";
  nameless.fFamily = "Wingdings";
  nameless.fNoFamilyName = true;
  ZuFontDict* symbolFont = access.AddFont(symbol);
  ZuFontDict* symbolicFont = access.AddFont(symbolic);
  ZuFontDict* namelessFont = access.AddFont(nameless);
  IZuFontContext* context = IZuFontContext::Create();
  ASSERT_NE(context, nullptr);
  context->Init(&access, nullptr, nullptr, nullptr, nullptr);
  // From here the global context leads to the local fakes, so it has to be taken down before they
  // go out of scope.
  ZuvariSetFontContext(context);

  EXPECT_TRUE(ZuUnicodeTranslatorImpl::UseBriskoForTranscoding(symbolFont));
  EXPECT_FALSE(ZuUnicodeTranslatorImpl::UseBriskoForTranscoding(symbolicFont));
  EXPECT_FALSE(ZuUnicodeTranslatorImpl::UseBriskoForTranscoding(namelessFont))
      << "a host that declines the name leaves it empty";
  int cp = 99;
  // Script 4 is accepted without a font in ScriptForms, so this refusal comes from the font's
  // family. The next font passes with the same script.
  EXPECT_FALSE(To()->CanTranslateCharToTextChar(symbolFont, 4, &cp));
  EXPECT_EQ(cp, -1);
  EXPECT_TRUE(To()->CanTranslateCharToTextChar(symbolicFont, 4, &cp));

  // Unregister first, then dispose, so that the global pointer does not refer to a destroyed
  // context.
  ZuvariSetFontContext(nullptr);
  IZuFontContext::Dispose(context);
}
