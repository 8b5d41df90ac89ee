#include "scripts/sea/ZuLaotianScript.h"

#include "scripts/sea/ZuRangeTable.h"

namespace {
constexpr auto kCategories = ZuBuildRangeTable<uint16_t, 128>(
    0x0E80, {{0x0EB0, 0x0EB0, 0x0002}, {0x0EB2, 0x0EB2, 0x0002}, {0x0EBA, 0x0EBA, 0x0002},
             {0x0EBD, 0x0EBD, 0x0002}, {0x0EC0, 0x0EC4, 0x0002}, {0x0E81, 0x0EAE, 0x0004},
             {0x0EDC, 0x0EDD, 0x0004}, {0x0EC6, 0x0EC6, 0x0010}, {0x0EB1, 0x0EB1, 0x0020},
             {0x0EB4, 0x0EB9, 0x0020}, {0x0EBB, 0x0EBC, 0x0020}, {0x0ECD, 0x0ECD, 0x0020},
             {0x0EC8, 0x0ECC, 0x0040}, {0x0EAF, 0x0EAF, 0x0080}, {0x0ED0, 0x0ED9, 0x0100},
             {0x0EB3, 0x0EB3, 0x1000}});
constexpr auto kDiacProps = ZuBuildRangeTable<int8_t, 96>(
    0x0E80, {{0x0EC8, 0x0ECB, 1}, {0x0ECC, 0x0ECC, 2}, {0x0EB1, 0x0EB1, 4},
             {0x0EB4, 0x0EB7, 4}, {0x0EBB, 0x0EBB, 4}, {0x0EB8, 0x0EB9, 5},
             {0x0EBC, 0x0EBC, 5}, {0x0ECD, 0x0ECD, 6}});
}  // namespace

const std::array<uint16_t, 128> ZuLaotianScript::fLaoLetterCategories = kCategories;
const std::array<int8_t, 96> ZuLaotianScript::fLaoDiacProps = kDiacProps;

SouthEastAsianCharType ZuLaotianScript::GetLetterCategory(int offset) {
  return offset >= 0 && offset < 128 ? SouthEastAsianCharType(kCategories[offset]) : kSEANone;
}

unsigned int ZuLaotianScript::GetVariant(unsigned int consonant, unsigned int mark,
                                         bool& upperTaken) {
  int cls = mark >= 0x0E80 && mark < 0x0EE0 ? kDiacProps[mark - 0x0E80] : 0;
  if (cls != 0) return mark;
  upperTaken = false;
  return 0x0EB2;
}

IZuScript* MakeZuLaotianScript(CalyraImpl* composer) { return new ZuLaotianScript(composer); }
