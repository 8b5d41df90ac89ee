// A small host built out of tree against an installed Zuvari: it starts the
// library with its own memory hooks, decodes a line of UTF-8, names its
// characters, resolves and reorders its bidi levels, looks a font up in
// the built-in font database, and composes the line with a composer from
// the context's pool over a font access of its own, printing the glyphs.
#include <zuvari/ZuBidi.h>
#include <zuvari/ZuCalyra.h>
#include <zuvari/ZuCalyraPool.h>
#include <zuvari/ZuFontAccess.h>
#include <zuvari/ZuFontContext.h>
#include <zuvari/ZuFontDatabase.h>
#include <zuvari/ZuSubstitutionLog.h>
#include <zuvari/ZuString.h>
#include <zuvari/ZuTranslator.h>
#include <zuvari/ZuUnicodeData.h>
#include <zuvari/Zuvari.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void* Allocate(unsigned int size, void*) { return std::malloc(size ? size : 1); }
void Release(void* block, void*) { std::free(block); }

// The host's one font: printable ASCII maps to glyphs 3-97 (the code point
// less 29, as many fonts number them), everything else to glyph 0, the
// missing glyph. It has no layout tables, so the composer's own
// processing is all the shaping it gets.
struct Font {
} gFont;
struct Instance {
} gInstance;
struct Encoding {
} gEncoding;
ZuFontDict* const kFont = reinterpret_cast<ZuFontDict*>(&gFont);
ZuFamilyList* const kFamilies = reinterpret_cast<ZuFamilyList*>(&gFont);
ZuFamily* const kFamily = reinterpret_cast<ZuFamily*>(&gFont);

int32_t GlyphOf(uint32_t c) { return c >= 0x20 && c < 0x7F ? int32_t(c) - 29 : 0; }

bool Name(const char* name, char* buffer, int size) {
  if (!buffer || size <= int(std::strlen(name))) return false;
  std::strcpy(buffer, name);
  return true;
}

class FontAccess : public IZuFontAccess {
 public:
  ZuFontInstance* ZuNewFontInstance(ZuFontDict* font, const float*, int, ZuEncoding*,
                                    int) override {
    return font == kFont ? reinterpret_cast<ZuFontInstance*>(&gInstance) : nullptr;
  }
  void ZuDisposeFontInstance(ZuFontInstance*) override {}
  ZuEncoding* ZuGetEncoding(int) override { return reinterpret_cast<ZuEncoding*>(&gEncoding); }
  int ZuGetGlyphWidth(ZuFontInstance*, int32_t, float* width) override {
    *width = 0.5f;
    return 0;
  }
  int ZuGetGlyphBBox(ZuFontInstance*, int32_t, ZuFloatRect* box) override {
    *box = ZuFloatRect{0, 0, 0.5f, 0.7f};
    return 0;
  }
  int ZuApplyOTFeatures(ZuFontInstance*, ZuRealGlyphPoint*, int*, int*, _t_ZuOTFeatureInfo*,
                        float*) override {
    return 11;  // no layout tables
  }
  int ZuCharsToGlyphs(ZuFontDict*, const char* bytes, int n, ZuEncoding*, int,
                      ZuRealGlyphPoint* out, int* count) override {
    if (*count < n) return 6;
    for (int i = 0; i < n; ++i) out[i] = ZuRealGlyphPoint{GlyphOf(uint8_t(bytes[i])), 0, 0};
    *count = n;
    return 0;
  }
  int ZuUnicodeToGlyphs(ZuFontDict*, const uint32_t* codePoints, int n, ZuEncoding*, int,
                        int32_t* glyphs, int* count) override {
    if (*count < n) {
      *count = n;
      return 6;
    }
    for (int i = 0; i < n; ++i) glyphs[i] = GlyphOf(codePoints[i]);
    *count = n;
    return 0;
  }
  int ZuGlyphToChars(ZuTranscoder*, int32_t, char*, int* length, int) override {
    *length = 0;
    return 12;
  }
  int ZuGetGlyphClasses(ZuFontDict*, const int32_t*, int, uint16_t*) override { return 11; }
  ZuFamilyList* ZuNewFamilyList() override { return kFamilies; }
  void ZuDisposeFamilyList(ZuFamilyList*) override {}
  ZuFontDict* ZuGetNthFont(ZuFamily*, int index) override {
    return index == 0 ? kFont : nullptr;
  }
  int ZuGetNumFamilies(ZuFamilyList*) override { return 1; }
  ZuFamily* ZuGetNthFamily(ZuFamilyList*, int index) override {
    return index == 0 ? kFamily : nullptr;
  }
  void ZuDisposeFamily(ZuFamily*) override {}
  int ZuGetNumFonts(ZuFamily*) override { return 1; }
  bool ZuGetFamilyName(ZuFontDict*, char* b, int size) override { return Name("Host", b, size); }
  bool ZuGetFontName(ZuFontDict*, char* b, int size) override {
    return Name("HostSans", b, size);
  }
  bool ZuGetFullName(ZuFontDict*, char* b, int size) override {
    return Name("Host Sans", b, size);
  }
  bool ZuGetStyleName(ZuFontDict*, char* b, int size) override {
    return Name("Regular", b, size);
  }
  ZuScriptCode ZuGetFontScript(ZuFontDict*) override { return 0; }
  int16_t ZuGetFontPlatform(ZuFontDict*) override { return 1; }
  int ZuGetNumCodePages(ZuFontDict*) override { return 0; }
  ZuCodePage ZuGetNthCodePage(ZuFontDict*, int) override { return -1; }
  int32_t ZuGetNotDefGlyph(ZuFontDict*) override { return 0; }
  bool ZuHasOTFeature(ZuFontDict*, ZuOTTag, const char*, const char*) override { return false; }
  int ZuGetOTFeatures(ZuFontDict*, int, ZuOTTag*, int* count, const char*,
                      const char*) override {
    *count = 0;
    return 0;
  }
  int ZuGetFontMetrics(ZuFontDict*, float* ascent, float* descent, float* leading) override {
    *ascent = 0.8f;
    *descent = 0.2f;
    *leading = 0;
    return 0;
  }
  ZuTranscoder* ZuNewTranscoder(ZuFontDict*, ZuEncoding*) override { return nullptr; }
  void ZuDisposeTranscoder(ZuTranscoder*) override {}
  int ZuTranscode(ZuTranscoder*, const void*, int*, ZuEncoding*, void*, int*, int* written,
                  int) override {
    *written = 0;
    return 3;
  }
  ZuEncoding* ZuNewCodePageEncoding(ZuCodePage) override { return nullptr; }
  void ZuDisposeEncoding(ZuEncoding*) override {}
  int ZuGetNumGlyphs(ZuFontDict*) override { return 98; }
};

// Composes the text with the host's font and prints the glyphs and the
// character each comes from.
bool ComposeLine(const std::vector<unsigned int>& text, const std::vector<unsigned char>& levels) {
  FontAccess access;
  IZuFontContext* context = IZuFontContext::Create();
  if (!context) return false;
  context->Init(&access, nullptr, nullptr, nullptr, nullptr);
  IZuCalyraPool* pool = context->CalyraPool();
  IZuCalyra* composer = pool ? pool->Create() : nullptr;
  bool ok = false;
  if (composer) {
    const int n = int(text.size());
    composer->SetFontContext(context);
    composer->SetFont(kFont, 12);
    composer->SetUnicodes(text.data(), n);
    composer->SetLevels(0, levels.data());
    composer->CreateRun(nullptr, 0, n);
    if (composer->DoShaping(0) == n) {
      ok = true;
      SubstitutionLog& log = composer->GetLog();
      std::printf("glyphs:");
      for (int g = 0; g < composer->GetNumStrikes(); ++g) {
        int hundredths = 0;
        std::printf(" %d@%d", composer->GetStrikes()[g].fGlyphID,
                    log.OutputToInput(g, hundredths, 0));
      }
      std::printf("\n");
    }
    pool->Delete(composer);
    pool->Cleanup();
  }
  IZuFontContext::Dispose(context);
  return ok;
}

}  // namespace

int main() {
  _t_ZuMemObj hooks = {Allocate, Release, nullptr};
  if (!ZuvariPreInitialize(&hooks)) return 1;
  const uint32_t v = ZuGetVersion();
  std::printf("Zuvari %u.%u.%u\n", v >> 16, (v >> 8) & 0xFF, v & 0xFF);

  char line[] = "abc \xD7\x90\xD7\x91 12";
  std::vector<unsigned int> text(sizeof line);
  int count = int(text.size());
  if (GetZuToUnicodeTranslator()->Translate(0, kZuCodePageUTF8, nullptr, line,
                                            int(std::strlen(line)), text.data(),
                                            count) != kTranscodeOK)
    return 1;
  text.resize(size_t(count));

  std::vector<short> classes;
  for (unsigned int c : text) {
    unsigned short cls = 0;
    int size = sizeof cls;
    ZuUDGetCharacterProperty(c, ZuUDBidiClass, &cls, &size);
    classes.push_back(short(cls));
    char name[128] = "";
    size = sizeof name;
    ZuUDGetCharacterProperty(c, ZuUDName, name, &size);
    std::printf("U+%04X %s\n", c, name);
  }
  std::vector<unsigned char> levels(text.size());
  std::vector<short> resolved(text.size());
  std::vector<int> order(text.size());
  ZuDSResolveDirections(0, classes.data(), levels.data(), resolved.data(), count, nullptr,
                        ZuDSUC24Current);
  ZuDSReorder(levels.data(), order.data(), count);
  std::printf("visual order:");
  for (int i : order) std::printf(" %d", i);
  std::printf("\n");

  ZuPath builtIn;
  ZuvariInitialize(&builtIn, nullptr, 0, 0);
  IZuFontDatabase* db = IZuFontDatabase::GetZuFontDatabase();
  ZuFontRec* rec = db ? db->GetEntry("Symbol", kZuPlatformMacintosh) : nullptr;
  std::printf("Symbol: code page %d\n", rec ? rec->GetCodePage() : -1);
  // After ZuvariInitialize: the font database loads on its first use, which
  // composing may be.
  if (!ComposeLine(text, levels)) return 1;
  ZuvariTerminate();
  ZuToUnicodeTranslatorTerminate();
  ZuFromUnicodeTranslatorTerminate();
  return 0;
}
