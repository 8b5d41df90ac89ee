// Fuzz target: the 8-bit table translators of every code page, with escape
// reading and writing, the multi-character table, the private-use variants
// and the control modes (all of them flags of the input).
#include "TranslatorChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zufuzz::Start();
  zufuzz::Input in(data, size);
  static const int kCodePages[] = {
      708,    720,    850,    852,    862,    864,    866,    874,    1250,   1251,
      1252,   1253,   1254,   1255,   1256,   1257,   1258,   10000,  10004,  10005,
      10006,  10007,  10010,  10017,  10021,  10029,  10079,  10081,  10082,  10200,
      20127,  20866,  21866,  88591,  88592,  88593,  88594,  88595,  88596,  88597,
      88598,  88599,  885981, 885910, 885913, 885915, 885916,
      // Pages without a table of their own: no translator or the host's.
      0,      437,    932};
  constexpr int kCount = int(sizeof kCodePages / sizeof kCodePages[0]);
  zufuzz::CheckTranslators(in, kCodePages[in.Below(kCount)]);
  return 0;
}
