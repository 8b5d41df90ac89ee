// The encoding catalogue and its sorted enumerator.
#include "zuvari/ZuEncodingCatalogue.h"

namespace {
// Holds a fixed table of text encodings and hands out its rows in an order chosen by up to three
// sort keys. The table itself is never rearranged: the enumerator builds an array of row numbers,
// sorts that, and reads rows through it. Sorting happens on the first request for a record and the
// result is kept, so later requests only index. Both access methods return pointers into the
// static table, which stay valid after the enumerator is gone.
constexpr int16_t kWin = kZuEncodingWindows, kMac = kZuEncodingMacintosh,
                  kAny = kZuEncodingNeutral;
}  // namespace

// Row order matters: rows that tie on all sort keys come out in the order written here. The extra
// slot past kZuEncodingCount is never reached by the enumerator. Code page numbers are not unique,
// as 88598 appears in two rows that differ in name and flags.
const ZuEncodingInfoRecord gZuEncodingInfos[kZuEncodingCount + 1] = {
    {"Western European (ASCII)", "us-ascii", 20127, 1, 0, kMac, 4},
    {"Unicode (UTF-8)", "utf-8", 65001, 1, -1, kAny, 63},
    {"Unicode (UTF-16 Big Endian)", "ucs-2-big", 1201, 2, -1, kMac, 61},
    {"Unicode (UTF-16 Little Endian)", "ucs-2-little", 1200, 2, -1, kWin, 61},
    {"Western European (Macintosh)", "x-mac-roman", 10000, 1, 0, kMac, 4},
    {"Cyrillic (Macintosh)", "x-mac-cyrillic", 10007, 1, 7, kMac, 16},
    {"Central European (Macintosh)", "x-mac-ce", 10029, 1, 29, kMac, 16},
    {"Hebrew (Macintosh)", "x-mac-hebrew", 10005, 1, 5, kMac, 32},
    {"Arabic (Macintosh)", "x-mac-arabic", 10004, 1, 4, kMac, 32},
    {"Greek (Macintosh)", "x-mac-greek", 10006, 1, 6, kMac, 80},
    {"Turkish (Macintosh)", "x-mac-turkish", 10081, 1, 81, kMac, 16},
    {"Icelandic (Macintosh)", "x-mac-icelandic", 10079, 1, 79, kMac, 68},
    {"Croatian (Macintosh)", "x-mac-croatian", 10082, 1, 82, kMac, 80},
    {"Romanian (Macintosh)", "x-mac-romanian", 10010, 1, 83, kMac, 80},
    {"Ukrainian (Macintosh)", "x-mac-ukrainian", 10017, 1, 84, kMac, 80},
    {"Thai (Macintosh)", "x-mac-thai", 10021, 1, 21, kMac, 32},
    {"Western European (Windows)", "windows-1252", 1252, 1, 0, kWin, 4},
    {"Cyrillic (Windows)", "windows-1251", 1251, 1, 7, kWin, 16},
    {"Central European (Windows)", "windows-1250", 1250, 1, 29, kWin, 16},
    {"Turkish (Windows)", "windows-1254", 1254, 1, 81, kWin, 16},
    {"Greek (Windows)", "windows-1253", 1253, 1, 6, kWin, 16},
    {"Baltic (Windows)", "windows-1257", 1257, 1, 85, kWin, 16},
    {"Arabic (Windows)", "windows-1256", 1256, 1, 4, kWin, 32},
    {"Hebrew (Windows)", "windows-1255", 1255, 1, 5, kWin, 32},
    {"Thai (Windows)", "", 874, 1, 21, kWin, 32},
    {"Vietnamese (Windows)", "", 1258, 1, 30, kWin, 32},
    {"Cyrillic (KOI8-R)", "KOI8-R", 20866, 1, 7, kAny, 16},
    {"Cyrillic (KOI8-U)", "KOI8-U", 21866, 1, 7, kAny, 16},
    {"Western European (DOS)", "", 850, 1, 0, kWin, 4},
    {"Central Europe (DOS)", "", 852, 1, 29, kWin, 16},
    {"Cyrillic (DOS)", "", 866, 1, 7, kWin, 16},
    {"Arabic (DOS)", "", 864, 1, 4, kWin, 32},
    {"Hebrew (DOS)", "", 862, 1, 5, kWin, 32},
    {"Western European (ISO-8859-1)", "iso-8859-1", 88591, 1, 0, kAny, 4},
    {"Maltese (ISO-8859-3)", "iso-8859-3", 88593, 1, 0, kAny, 4},
    {"Central European (ISO-8859-2)", "iso-8859-2", 88592, 1, 29, kAny, 16},
    {"Baltic (ISO-8859-4)", "iso-8859-4", 88594, 1, 85, kAny, 16},
    {"Baltic (ISO-8859-10)", "iso-8859-10", 885910, 1, 85, kAny, 16},
    {"Baltic (ISO-8859-13)", "iso-8859-13", 885913, 1, 85, kAny, 16},
    {"Baltic (ISO-8859-15)", "iso-8859-15", 885915, 1, 85, kAny, 16},
    {"Romanian (ISO-8859-16)", "iso-8859-16", 885916, 1, 83, kAny, 16},
    {"Cyrillic (ISO-8859-5)", "iso-8859-5", 88595, 1, 7, kAny, 16},
    {"Turkish (ISO-8859-9)", "iso-8859-9", 88599, 1, 81, kAny, 16},
    {"Greek (ISO-8859-7)", "iso-8859-7", 88597, 1, 6, kAny, 16},
    {"Arabic (ISO-8859-6)", "iso-8859-6", 88596, 1, 4, kAny, 32},
    {"Hebrew (ISO-8859-8)", "iso-8859-8-i", 88598, 1, 5, kAny, 32},
    {"Hebrew (ISO-8859-8 Visual)", "iso-8859-8", 88598, 1, 5, kAny, 160},
    {"Arabic (ASMO)", "", 708, 1, 4, kAny, 32},
    {"Arabic (ASMO Transparent)", "", 720, 1, 4, kAny, 160},
    {"", "", 0, 1, 0, 0, 0},
};

namespace {

// gPlatformSortOrder[a][b]: -1 when platform a sorts before platform b.
// Windows first, then Macintosh, then neutral.
constexpr int8_t gPlatformSortOrder[3][3] = {
    {0, 1, 1},
    {-1, 0, -1},
    {-1, 1, 0},
};

// Sort weights of scripts 0-32, then of scripts 79-85 at 33-39.
constexpr int16_t gScriptSortWeights[40] = {
    0,    51,   52,   53,   40,   50,   30,   20,   1000, 60,
    61,   62,   63,   64,   65,   66,   67,   68,   69,   70,
    71,   72,   73,   55,   56,   54,   74,   90,   80,   10,
    75,   1000, 1000, 15,   1000, 12,   13,   14,   21,   11,
};
// Larger than any real weight in the table (the highest is 90), so such scripts sort last. Table
// entries of 1000 tie with it.
constexpr int kUnlistedWeight = 1000;

int ScriptWeight(int script) {
  if (script >= 0 && script <= 32) return gScriptSortWeights[script];
  // Folds the second range in behind the first: script 85 reads index 85 - 79 + 33 = 39, weight
  // 11.
  if (script >= 79 && script <= 85) return gScriptSortWeights[script - 79 + 33];
  return kUnlistedWeight;
}

// Platform values index the matrix directly, so they are range-checked first; a value outside 0 to
// 2 ties with every platform.
int PlatformOrder(int a, int b) {
  if (a < 0 || a > 2 || b < 0 || b > 2) return 0;
  return gPlatformSortOrder[a][b];
}

}  // namespace

// Only stores the keys. The index is allocated on first use, so running out of memory shows up as
// a null record there.
ZuEncodingEnumerator::ZuEncodingEnumerator(int firstKey, int secondKey,
                                           int thirdKey)
    : fKeys{firstKey, secondKey, thirdKey} {}

ZuEncodingEnumerator::~ZuEncodingEnumerator() { ZuFree(fIndex); }

// Negative puts a first, positive puts b first, zero leaves the decision to the next key.
int ZuEncodingEnumerator::Compare(int key, const ZuEncodingInfoRecord& a,
                                  const ZuEncodingInfoRecord& b) const {
  switch (key) {
    case kZuEncodingSortPlatform: {
      bool ua = a.fFlags & kZuEncodingUnicode, ub = b.fFlags & kZuEncodingUnicode;
      // Unicode rows precede all others and tie among themselves, whatever their platform fields
      // say.
      if (ua || ub) return ua == ub ? 0 : (ua ? -1 : 1);
      return PlatformOrder(a.fPlatform, b.fPlatform);
    }
    case kZuEncodingSortScript: {
      bool na = a.fScript == kZuScriptNone, nb = b.fScript == kZuScriptNone;
      // Rows without a script go ahead of every weighted one.
      if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
      return ScriptWeight(a.fScript) - ScriptWeight(b.fScript);
    }
    default:
      // An unknown key never decides, so it can fill an unused key position.
      return 0;
  }
}

// A non-null fIndex doubles as the "already sorted" mark. The passes end only if Compare is
// consistent; a cyclic ordering would keep swapping forever.
bool ZuEncodingEnumerator::Sort() {
  if (fIndex) return true;
  int* index = static_cast<int*>(ZuMalloc(sizeof(int) * kZuEncodingCount));
  if (!index) return false;
  for (int i = 0; i < kZuEncodingCount; ++i) index[i] = i;
  // Bubble passes, swapping only on a positive comparison: ties keep table
  // order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < kZuEncodingCount; ++i) {
      const ZuEncodingInfoRecord& a = gZuEncodingInfos[index[i]];
      const ZuEncodingInfoRecord& b = gZuEncodingInfos[index[i + 1]];
      int order = 0;
      // The first key that differs decides. By script, x-mac-cyrillic (weight 20) before x-mac-ce
      // (weight 10) gives 10, so the two swap.
      for (int k = 0; k < 3 && order == 0; ++k) order = Compare(fKeys[k], a, b);
      if (order > 0) {
        int t = index[i];
        index[i] = index[i + 1];
        index[i + 1] = t;
        swapped = true;
      }
    }
  }
  // Stored only once complete; after a failed allocation fIndex stays null and the next call tries
  // again.
  fIndex = index;
  fNext = 0;
  return true;
}

const ZuEncodingInfoRecord* ZuEncodingEnumerator::GetNext() {
  // Sort must run first because it sets fNext. At the end fNext stops advancing, so further calls
  // keep returning null.
  if (!Sort() || fNext >= kZuEncodingCount) return nullptr;
  return &gZuEncodingInfos[fIndex[fNext++]];
}

// Takes a position in sorted order, not a table row, and leaves the GetNext position alone.
const ZuEncodingInfoRecord* ZuEncodingEnumerator::GetIthRecord(int i) {
  if (!Sort() || i < 0 || i >= kZuEncodingCount) return nullptr;
  return &gZuEncodingInfos[fIndex[i]];
}
