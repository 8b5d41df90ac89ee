// The main job: starts the library as a host does, with the reference host's
// fonts, locks and memory hooks, and lays out one line of text with the
// default installed font. Until the composer exists it shows what the
// library offers so far: the character names, the bidi levels and visual
// order, the line's conversions, the font services' choice of a default
// font, and the glyphs and positions the host's layout engine gives that
// font's features.
//
//   zuvari-demo [text] [font directory]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZuHostFontAccess.h"
#include "ZuHostServices.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "zuvari/ZuString.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/ZuUnicodeData.h"
#include "zuvari/Zuvari.h"

namespace {

// Decodes through the library's translator, with 65001 as the UTF-8 code page; the result is empty
// when there is no translator or the translation fails. A code point takes at least one byte, so
// one slot a byte plus one is always enough: the 5 bytes of "café" get 6 slots and end as 4 code
// points. The count goes in as the capacity and comes back as the number written, which the last
// resize relies on.
std::vector<unsigned int> DecodeUTF8(const char* text) {
  std::vector<unsigned int> out;
  if (ZuToUnicodeTranslator* t = GetZuToUnicodeTranslator()) {
    int n = int(std::char_traits<char>::length(text));
    out.resize(n + 1);
    int count = n + 1;
    if (t->Translate(0, 65001, nullptr, const_cast<char*>(text), n, out.data(),
                     count) != kTranscodeOK)
      count = 0;
    out.resize(count);
  }
  return out;
}

// Prints a row for each code point and appends its bidi class to the caller's list, one entry a
// character in text order, which ShowBidi then takes as its input.
void ShowCharacters(const std::vector<unsigned int>& text,
                    std::vector<short>& classes) {
  std::printf("\n%-8s %-5s %s\n", "char", "class", "name");
  for (unsigned int c : text) {
    unsigned short cls = 0;
    int size = sizeof cls;
    ZuUDGetCharacterProperty(c, ZuUDBidiClass, &cls, &size);
    classes.push_back(short(cls));
    char name[128] = "";
    // The lookup gets the size through a pointer and the class lookup used the same variable, so
    // it has to be set again for the larger buffer.
    size = sizeof name;
    ZuUDGetCharacterProperty(c, ZuUDName, name, &size);
    std::printf("U+%04X   %-5d %s\n", c, cls, name);
  }
}

// Works from the classes alone, without the text. The levels have to be resolved first, since the
// reordering reads them; the paragraph level is taken from the text rather than given.
void ShowBidi(const std::vector<short>& classes) {
  const int n = int(classes.size());
  std::vector<unsigned char> levels(n);
  std::vector<short> resolved(n);
  std::vector<int> order(n);
  ZuDSResolveDirections(kZuDSLevelFromText | kZuDSAutoDigits, classes.data(),
                        levels.data(), resolved.data(), n, nullptr,
                        ZuDSUC24Current);
  ZuDSReorder(levels.data(), order.data(), n);
  std::printf("\nbidi levels: ");
  for (unsigned char l : levels) std::printf(" %d", l);
  std::printf("\nvisual order:");
  for (int i : order) std::printf(" %d", i);
  std::printf("\n");
}

// Shows the same text in UTF-8 and in the Windows Latin and Hebrew code pages. The default text
// exercises the escape flags in both of the latter: 1252 has no Hebrew letters and 1255 has no
// "é". The text comes by value because Translate is handed a non-const pointer.
void ShowConversions(std::vector<unsigned int> text) {
  ZuFromUnicodeTranslator* t = GetZuFromUnicodeTranslator();
  if (!t) return;
  for (int codePage : {65001, 1252, 1255}) {
    char bytes[256];
    int count = sizeof bytes;
    int result = t->Translate(kTranscodeEscape | kTranscodeEscapeQuestion,
                              codePage, nullptr, text.data(), int(text.size()),
                              bytes, count);
    std::printf("code page %-5d (result %d):", codePage, result);
    // Without the cast a byte such as E9 could be sign-extended and print as FFFFFFE9.
    for (int i = 0; i < count; ++i) std::printf(" %02X", (unsigned char)bytes[i]);
    std::printf("\n");
  }
}

// Maps the text to the font's glyphs, applies its substitutions and
// positionings for the Latin script, and prints the strikes.
void ShowGlyphs(IZuFontAccess* access, ZuFontDict* font,
                const std::vector<unsigned int>& text) {
  const int n = int(text.size());
  // Leaves room for substitutions that yield more glyphs than characters: 10 characters get 36
  // slots.
  int capacity = 2 * n + 16;
  std::vector<int32_t> ids(n);
  int count = n;
  if (access->ZuUnicodeToGlyphs(font, text.data(), n,
                                access->ZuGetUnicodeEncoding(), 0, ids.data(),
                                &count) != 0) {
    std::printf("the font maps none of the text\n");
    return;
  }
  std::vector<ZuRealGlyphPoint> strikes(capacity);
  for (int i = 0; i < count; ++i) strikes[i] = {ids[i], 0, 0};

  // With the identity matrix, widths and offsets are fractions of the em, which is why they are
  // multiplied by the size when printed: a width of 0.5 prints as 6.000 at size 12.
  const float matrix[6] = {1, 0, 0, 1, 0, 0};
  ZuFontInstance* instance =
      access->ZuNewFontInstance(font, matrix, 0, access->ZuGetUnicodeEncoding(), 0);
  if (!instance) return;

  const ZuOTTag substitutions[] = {ZuMakeOTTag("ccmp"), ZuMakeOTTag("liga")};
  const ZuOTTag positionings[] = {ZuMakeOTTag("kern"), ZuMakeOTTag("mark"),
                                  ZuMakeOTTag("mkmk")};
  ZuOTCallbacks callbacks = {};
  _t_ZuOTFeatureInfo info = {};
  info.fVersion = kZuOTFeatureInfoVersion;
  info.fScriptTag = "latn";
  info.fLanguageTag = "dflt";
  info.fCallbacks = &callbacks;

  info.fFlags = kZuOTSubstitute;
  info.fTags = substitutions;
  info.fCount = 2;
  // Substitution runs before positioning because kerning and marks depend on the final glyphs. It
  // may change the count, as when a ligature replaces several glyphs, and everything below uses
  // the new one.
  access->ZuApplyOTFeatures(instance, strikes.data(), &count, &capacity, &info,
                            nullptr);

  // Positioning works on a copy with the same glyphs and zeroed points, so that what comes back is
  // read as offsets alone. Its capacity equals its count, which leaves no room for added glyphs.
  std::vector<ZuRealGlyphPoint> offsets(strikes.begin(), strikes.begin() + count);
  for (ZuRealGlyphPoint& p : offsets) p.fX = p.fY = 0;
  float origin[2] = {0, 0};
  int posCount = count, posCapacity = count;
  info.fFlags = kZuOTPosition;
  info.fTags = positionings;
  info.fCount = 3;
  access->ZuApplyOTFeatures(instance, offsets.data(), &posCount, &posCapacity,
                            &info, origin);

  const float size = 12.0f;
  std::printf("\n%-6s %9s %9s   at %.0f units per em\n", "glyph", "x", "y", size);
  float pen = 0;
  for (int i = 0; i < count; ++i) {
    float width = 0;
    access->ZuGetGlyphWidth(instance, strikes[i].fGlyphID, &width);
    // Adding 0 turns a negative zero into a plain one for printing.
    std::printf("%-6d %9.3f %9.3f\n", strikes[i].fGlyphID,
                (pen + offsets[i].fX) * size + 0.0f, offsets[i].fY * size + 0.0f);
    // The pen moves by the glyph's own width; the offsets enter only the printed positions.
    pen += width;
  }
  std::printf("line width %.3f\n", pen * size);
  access->ZuDisposeFontInstance(instance);
}

}  // namespace

// The text displays need just the memory hooks, so they run before any font context exists. The
// font part has a block of its own, so that the host objects outlive the library's shutdown and
// are gone before the memory is deleted.
int main(int argc, char** argv) {
  const char* utf8 = argc > 1 ? argv[1] : "Office affine \xD7\x90\xD7\x91 12 caf\xC3\xA9";
  std::string fontDir = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";

  ZuvariPreInitialize(zuhost::MallocHooks());
  uint32_t v = ZuGetVersion();
  // The version is packed with the minor and patch numbers in the low two bytes: 0x010203 prints
  // as 1.2.3.
  std::printf("Zuvari %u.%u.%u\n", v >> 16, (v >> 8) & 0xFF, v & 0xFF);

  std::vector<unsigned int> text = DecodeUTF8(utf8);
  std::vector<short> classes;
  ShowCharacters(text, classes);
  ShowBidi(classes);
  std::printf("\n");
  ShowConversions(text);

  {
    zuhost::HostFontAccess access;
    zuhost::HostMultiProcessing mp;
    zuhost::HostClientSettings settings;
    int fonts = access.AddPath(fontDir);
    std::printf("\n%d fonts in %s\n", fonts, fontDir.c_str());

    IZuFontContext* context = IZuFontContext::Create();
    if (!context) return 1;
    // The context gets its font access, locks and settings before it is made current, and the
    // library is initialised only after that.
    context->Init(&access, nullptr, nullptr, nullptr, &mp);
    context->SetClientSettings(&settings);
    ZuvariSetFontContext(context);
    ZuPath builtInDatabase;
    ZuvariInitialize(&builtInDatabase, nullptr, 0, 0);

    IZuFontInfo* info = ZuvariFontInfo();
    if (info) info->BuildFromCurrentContext();
    ZuFontDict* font = info ? info->GetDefaultFont(0) : nullptr;
    // The fallback by name is tried only when the directory gave at least one font.
    if (!font && fonts > 0) font = access.FindFont("DejaVu Sans");
    if (font) {
      char name[256] = "";
      access.ZuGetFullName(font, name, sizeof name);
      std::printf("default font for Latin: %s\n", name);
      ShowGlyphs(&access, font, text);
    } else {
      std::printf("no font found: install fonts-dejavu-core\n");
    }

    // Shutdown reverses the start: the library ends while its context is still set, then the
    // context is detached and disposed of, with the host objects it was given still alive.
    ZuvariTerminate();
    ZuvariSetFontContext(nullptr);
    IZuFontContext::Dispose(context);
  }

  ZuFromUnicodeTranslatorTerminate();
  ZuToUnicodeTranslatorTerminate();
  DeleteZuMem();
  return 0;
}
