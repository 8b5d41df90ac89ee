// Starts the library as a host does (memory hooks over malloc, then
// pre-initialisation) and shows its services on a line of mixed text: the
// character names, the bidi levels and the visual order, and the line in
// UTF-8 and in an 8-bit code page.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "zuvari/ZuBidi.h"
#include "zuvari/ZuTranslator.h"
#include "zuvari/ZuUnicodeData.h"
#include "zuvari/Zuvari.h"

namespace {
void* HostMalloc(unsigned int size, void*) { return std::malloc(size ? size : 1); }
void HostFree(void* block, void*) { std::free(block); }
}  // namespace

int main() {
  _t_ZuMemObj hooks = {HostMalloc, HostFree, nullptr};
  ZuFromUnicodeTranslator* fromUnicode = ZuvariPreInitialize(&hooks);

  uint32_t v = ZuGetVersion();
  std::printf("Zuvari %u.%u.%u\n", v >> 16, (v >> 8) & 0xFF, v & 0xFF);

  // "abc " + Hebrew alef bet + " 12"
  std::vector<unsigned int> text = {0x61, 0x62, 0x63, 0x20, 0x5D0, 0x5D1,
                                    0x20, 0x31, 0x32};
  const int n = int(text.size());

  std::vector<short> classes(n), resolved(n);
  std::printf("\n%-6s %-6s %s\n", "char", "class", "name");
  for (int i = 0; i < n; ++i) {
    unsigned short cls = 0;
    int size = sizeof cls;
    ZuUDGetCharacterProperty(text[i], ZuUDBidiClass, &cls, &size);
    classes[i] = short(cls);
    char name[128] = "";
    size = sizeof name;
    ZuUDGetCharacterProperty(text[i], ZuUDName, name, &size);
    std::printf("U+%04X %-6d %s\n", text[i], cls, name);
  }

  std::vector<unsigned char> levels(n);
  ZuDSResolveDirections(kZuDSLevelFromText | kZuDSAutoDigits, classes.data(),
                        levels.data(), resolved.data(), n, nullptr,
                        ZuDSUC24Current);
  std::vector<int> order(n);
  ZuDSReorder(levels.data(), order.data(), n);
  std::printf("\nlevels:");
  for (unsigned char l : levels) std::printf(" %d", l);
  std::printf("\nvisual order:");
  for (int i : order) std::printf(" %d", i);
  std::printf("\n");

  if (fromUnicode) {
    for (int codePage : {65001, 1255}) {
      char bytes[64];
      int count = sizeof bytes;
      int result = fromUnicode->Translate(0, codePage, nullptr, text.data(), n,
                                          bytes, count);
      std::printf("\ncode page %d (result %d):", codePage, result);
      for (int i = 0; i < count; ++i) std::printf(" %02X", (unsigned char)bytes[i]);
    }
    std::printf("\n");
  }

  ZuFromUnicodeTranslatorTerminate();
  ZuToUnicodeTranslatorTerminate();
  DeleteZuMem();
  return 0;
}
