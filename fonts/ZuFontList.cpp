/*
 * Keeps font records in hash tables keyed by name and platform, with a string heap beside each
 * table. ZuRuntimeFontList adds a second index, fByDict, sorted by font handle: BuildBegin empties
 * everything, AddEntry fills the table, and BuildEnd gathers and sorts the handles, after which
 * AddEntry inserts new ones in place. Lookup by handle answers null until BuildEnd has succeeded,
 * while the name searches read the table directly. The style helpers at the end recognize plain
 * styles and find style words at the end of a name.
 */
#include "zuvari/ZuFontList.h"

#include <cstdlib>
#include <cstring>

#include "zuvari/ZuString.h"

namespace {

// Null matches nothing, not even another null, so a record without the name in question is never
// found by it.
bool SameText(const char* a, const char* b) {
  return a && b && std::strcmp(a, b) == 0;
}

bool SameTextIgnoringCase(const char* a, const char* b) {
  return a && b && Zu_stricmp(a, b) == 0;
}

// Handles are ordered as integers, because C++ gives no dependable order to unrelated pointers
// compared with <.
uintptr_t HandleValue(const ZuRuntimeFontRec* r) {
  return reinterpret_cast<uintptr_t>(r->GetDict());
}
}  // namespace

// --- Records ----------------------------------------------------------------

uint32_t ZuFontRec::Hash() const {
  // The platform is left out, so records of one name on several platforms share a hash and Compare
  // tells them apart. Both functions treat a null name as empty, which keeps equal records on
  // equal hashes.
  return fnv_32_str(fName ? fName : "", kZuFNVOffsetBasis);
}

int ZuFontRec::Compare(const ZuFontRec* other) const {
  if (fPlatform != other->fPlatform) return fPlatform - other->fPlatform;
  return std::strcmp(fName ? fName : "", other->fName ? other->fName : "");
}

ZuRuntimeFontRec& ZuRuntimeFontRec::operator=(const ZuFontRec& base) {
  ZuFontRec::operator=(base);
  // The base record has no handles or runtime names, so those of the record overwritten here must
  // not survive.
  fDict = fCompDict = nullptr;
  fFullName = fStyleName = fFamilyName = nullptr;
  return *this;
}

// qsort passes the addresses of array elements, which are themselves pointers, hence the double
// indirection. The result comes from comparisons because a difference of two handles may not fit
// an int.
int ZuRuntimeFontRec::CompareDict(const void* a, const void* b) {
  uintptr_t x = HandleValue(*static_cast<const ZuRuntimeFontRec* const*>(a));
  uintptr_t y = HandleValue(*static_cast<const ZuRuntimeFontRec* const*>(b));
  return x < y ? -1 : x > y ? 1 : 0;
}

// --- ZuFontList -------------------------------------------------------------

ZuFontList::ZuFontList(int buckets) : fTable(buckets), fHeap(false) {}

ZuFontList::~ZuFontList() = default;

void ZuFontList::BuildBegin() {
  fTable.Reset();
  fHeap.Reset();
}

ZuFontRec* ZuFontList::AddEntry(const ZuFontRec* record) {
  return fTable.Add(record);
}

ZuFontRec* ZuFontList::GetEntry(const char* name, short platform) {
  if (!name) return nullptr;
  ZuFontRec key(name, platform);
  return fTable.Search(&key, 0);
}

// --- ZuRuntimeFontList ------------------------------------------------------

ZuRuntimeFontList::ZuRuntimeFontList(int buckets)
    : fTable(buckets), fHeap(false) {}

ZuRuntimeFontList::~ZuRuntimeFontList() = default;

void ZuRuntimeFontList::BuildBegin() {
  // The index points at records in the table, so it is emptied before they go.
  fByDict.Resize(0);
  fTable.Reset();
  fHeap.Reset();
  // Turns off lookup by handle until BuildEnd has sorted the new index.
  fSorted = false;
}

int ZuRuntimeFontList::BuildEnd() {
  fByDict.Resize(0);
  // Room for every record is reserved up front. On failure fSorted is not set, so after BuildBegin
  // the handle index stays off.
  if (fByDict.EnsureSpace(fTable.Count()) != 0) return kZuErrNoMemory;
  ZuHashTableIterator<ZuRuntimeFontRec> it(&fTable);
  while (ZuRuntimeFontRec* r = it.Next())
    if (r->GetDict()) fByDict.Append(r);
  if (fByDict.Size() > 1)
    std::qsort(fByDict.PeekArray(), std::size_t(fByDict.Size()),
               sizeof(ZuRuntimeFontRec*), ZuRuntimeFontRec::CompareDict);
  ++fSorts;
  fSorted = true;
  return 0;
}

ZuRuntimeFontRec* ZuRuntimeFontList::AddEntry(const ZuRuntimeFontRec* record) {
  if (!record) return nullptr;
  // During a build the record goes to the table only, and BuildEnd indexes it. After a build it
  // must enter the sorted index at once: adding handle 20 to 10, 20, 30 puts it at position 2,
  // behind its equal.
  bool byDict = fSorted && record->GetDict();
  // Room first, so that a record is never stored without its handle entry.
  if (byDict && fByDict.EnsureSpace(fByDict.Size() + 1) != 0) return nullptr;
  ZuRuntimeFontRec* stored = fTable.Add(record);
  if (!stored || !byDict) return stored;
  // After every record whose handle is not greater.
  int at = fByDict.Size();
  while (at > 0 && HandleValue(fByDict[at - 1]) > HandleValue(stored)) --at;
  fByDict.Insert(stored, at);
  return stored;
}

ZuRuntimeFontRec* ZuRuntimeFontList::GetEntry(ZuFontDict* dict) {
  if (!dict || !fSorted) return nullptr;
  uintptr_t key = reinterpret_cast<uintptr_t>(dict);
  // The last record whose handle is not greater than the key: the newest of
  // equal handles added outside a build.
  int low = -1, high = fByDict.Size();
  // low stays on a handle not above the key, or at -1, and high on a greater one, or at the size.
  // With 10, 20, 20, 30 and key 20, mid is 1, 2 and then 3, which leaves low at 2, the later 20.
  while (high - low > 1) {
    int mid = (low + high) / 2;
    if (HandleValue(fByDict[mid]) <= key)
      low = mid;
    else
      high = mid;
  }
  return low >= 0 && HandleValue(fByDict[low]) == key ? fByDict[low] : nullptr;
}

ZuRuntimeFontRec* ZuRuntimeFontList::GetEntry(const char* name,
                                              short platform) {
  if (!name) return nullptr;
  ZuRuntimeFontRec key(name, platform);
  return fTable.Search(&key, 0);
}

ZuRuntimeFontRec* ZuRuntimeFontList::SearchFamily(const char* family) {
  ZuHashTableIterator<ZuRuntimeFontRec> it(&fTable);
  while (ZuRuntimeFontRec* r = it.Next())
    if (r->GetDict() && SameText(r->GetFamilyName(), family)) return r;
  return nullptr;
}

ZuRuntimeFontRec* ZuRuntimeFontList::SearchFont(const char* name) {
  // The keyed lookup comes first because it is cheap; a record without a handle does not count,
  // and the scan by full name takes over.
  ZuRuntimeFontRec* r = GetEntry(name, kZuPlatformRuntime);
  if (r && r->GetDict()) return r;
  ZuHashTableIterator<ZuRuntimeFontRec> it(&fTable);
  while ((r = it.Next()))
    if (r->GetDict() && SameText(r->GetFullName(), name)) return r;
  return nullptr;
}

// Pass 0: family and style; 1: family and a plain style; 2: family;
// 3: a "Times" family.
ZuRuntimeFontRec* ZuRuntimeFontList::SearchPass(const char* family,
                                                const char* style, int pass) {
  ZuHashTableIterator<ZuRuntimeFontRec> it(&fTable);
  while (ZuRuntimeFontRec* r = it.Next()) {
    if (!r->GetDict()) continue;
    const char* recordFamily = r->GetFamilyName();
    bool match = false;
    switch (pass) {
      case 0:
        // A record without a style name counts as having an empty one, so it matches a request
        // without a style here and not first in pass 1.
        match = SameTextIgnoringCase(recordFamily, family) &&
                SameTextIgnoringCase(r->GetStyleName() ? r->GetStyleName() : "",
                                     style);
        break;
      case 1:
        match = SameTextIgnoringCase(recordFamily, family) &&
                isplain(r->GetStyleName());
        break;
      case 2:
        match = SameTextIgnoringCase(recordFamily, family);
        break;
      case 3:
        // Ignores the family asked for, which makes this the fallback for any family not found.
        match = SameTextIgnoringCase(recordFamily, "Times");
        break;
    }
    if (match) return r;
  }
  return nullptr;
}

ZuRuntimeFontRec* ZuRuntimeFontList::SearchFont(const char* family,
                                                const char* style,
                                                int& quality) {
  // Lower is better, and 4 stands for no match. If "Foo" is asked for and only a "Times" record
  // has a handle, pass 3 finds it and quality is 3.
  quality = 4;
  if (!family) return nullptr;
  if (!style) style = "";
  // The PostScript-era name of the family is preferred; only its own
  // matches count, so that a plain "Times" does not shadow the family
  // asked for.
  if (SameTextIgnoringCase(family, "Times New Roman")) {
    for (int pass = 0; pass < 3; ++pass) {
      if (ZuRuntimeFontRec* r = SearchPass("Times New Roman PS MT", style, pass)) {
        quality = pass;
        return r;
      }
    }
  }
  for (int pass = 0; pass < 4; ++pass) {
    if (ZuRuntimeFontRec* r = SearchPass(family, style, pass)) {
      quality = pass;
      return r;
    }
  }
  return nullptr;
}

// --- Style names ------------------------------------------------------------

const char* const gStyleSuffixes[] = {
    "ExtraBold", "DemiBold", "BoldCond",  "BoldItal",   "LighCond",
    "LighItal",  "MediCond", "MediItal",  "ExCon",      "Regular",
    "Normal",    "SemiBold", "UltBold",   "ExBold",     "Bold",
    "Italic",    "Oblique",  "Thin",      "ExLight",    "Light",
    "Heavy",     "Book",     "Black",     "Condensed",  "Extended",
    "SemCon",    "Con",      "Medi",      "Ultra",      "Extra",
    "Narrow",    "SmallCaps", "CapsExpert", "Caps",     "Roman"};
const int gStyleSuffixCount = int(sizeof gStyleSuffixes / sizeof *gStyleSuffixes);

// A missing or empty style is plain too, so pass 1 accepts records that carry no style name.
bool isplain(const char* style) {
  if (!style || !*style) return true;
  for (const char* plain : {"Regular", "Plain", "Roman"})
    if (Zu_stricmp(style, plain) == 0) return true;
  return false;
}

const char* SuffixSearch(const char* text, const char* suffix) {
  if (!text || !suffix) return nullptr;
  std::size_t t = std::strlen(text), s = std::strlen(suffix);
  // The text must be longer than the suffix: "ArialBold" with "Bold" gives the pointer to its
  // "Bold", but "Bold" alone gives null. Case counts.
  if (t <= s || std::memcmp(text + t - s, suffix, s) != 0) return nullptr;
  return text + t - s;
}

char* SuffixSearch(char* text, const char* suffix) {
  return const_cast<char*>(SuffixSearch(static_cast<const char*>(text), suffix));
}

// Returns the length of the name without its style word, or length itself if none fits. The first
// match wins, so longer words must stand before their own endings in the table: "MyExtraBold" with
// length 11 gives 2 through "ExtraBold", not 7 through "Bold".
int FindKnownSuffix(const char* name, int length) {
  if (!name || length <= 0) return length;
  // The word is compared with the name's text from length minus the word's
  // length to its end, which must lie within the name.
  std::size_t size = std::strlen(name);
  for (int i = 0; i < gStyleSuffixCount; ++i) {
    int wordLength = int(std::strlen(gStyleSuffixes[i]));
    // A word as long as the name is skipped, since nothing would remain in front of it.
    if (wordLength >= length || std::size_t(length - wordLength) > size)
      continue;
    if (std::strcmp(gStyleSuffixes[i], name + (length - wordLength)) == 0)
      return length - wordLength;
  }
  return length;
}
