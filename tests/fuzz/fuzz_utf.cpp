// Fuzz target: the UTF-8, UTF-16LE and UTF-16BE translators in both
// directions, over 16-bit units and code points.
#include "TranslatorChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Start();
  zufuzz::Input in(data, size);
  static const int kCodePages[] = {kZuCodePageUTF8, kZuCodePageUTF16LE, kZuCodePageUTF16BE};
  zufuzz::CheckTranslators(in, kCodePages[in.Below(3)]);
  return 0;
}
