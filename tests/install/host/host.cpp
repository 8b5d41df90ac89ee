// A small host built out of tree against an installed Zuvari: it starts the
// library with its own memory hooks, decodes a line of UTF-8, names its
// characters, resolves and reorders its bidi levels, and looks a font up in
// the built-in font database.
#include <zuvari/ZuBidi.h>
#include <zuvari/ZuFontDatabase.h>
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
  ZuvariTerminate();
  ZuToUnicodeTranslatorTerminate();
  ZuFromUnicodeTranslatorTerminate();
  return 0;
}
