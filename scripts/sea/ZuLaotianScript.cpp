/*
 * Supplies the Lao tables to the shared syllable code, which asks for letter categories while
 * parsing and for mark variants while emitting.
 */
#include "scripts/sea/ZuLaotianScript.h"

#include <cstdint>

namespace {
#include "scripts/sea/generated/ZuSeaTables.inc"
}  // namespace

SouthEastAsianCharType ZuLaotianScript::GetLetterCategory(int offset) {
  return offset >= 0 && offset < 128 ? SouthEastAsianCharType(kLaoLetterCategories[offset]) : kSEANone;
}

unsigned int ZuLaotianScript::GetVariant(unsigned int consonant, unsigned int mark,
                                         bool& upperTaken) {
  int cls = mark >= 0x0E80 && mark < 0x0EE0 ? kLaoDiacProps[mark - 0x0E80] : 0;
  // Class 0 means SARA AM here; its NIKHAHIT is already out, so SARA AA remains.
  if (cls != 0) return mark;
  upperTaken = false;
  return 0x0EB2;
}

IZuScript* MakeZuLaotianScript(CalyraImpl* composer) { return new ZuLaotianScript(composer); }
