// Font records and the keyed lists that hold them: the font database's
// records, and the runtime records of the host's fonts, which can also be
// found by font handle and by family, style and full name.
#pragma once

#include <cstdint>

#include "zuvari/ZuFontInfo.h"
#include "zuvari/ZuHashTable.h"
#include "zuvari/ZuMem.h"
#include "zuvari/ZuStringHeap.h"
#include "zuvari/ZuTypes.h"
#include "zuvari/ZuVector.h"

// Font platform numbers.
enum : int16_t {
  kZuPlatformWindows = 1,
  kZuPlatformMacintosh = 2,
  kZuPlatformRuntime = 3,
};

// One classification of a font name on one platform (1 Windows,
// 2 Macintosh, 3 runtime font). Strings point into the owning list's heap.
class ZU_EXPORT ZuFontRec : public ZuClass {
 public:
  ZuFontRec() = default;
  // A search key.
  ZuFontRec(const char* name, short platform)
      : fName(name), fPlatform(platform) {}

  const char* GetName() const { return fName; }
  void SetName(const char* name) { fName = name; }
  short GetPlatform() const { return fPlatform; }
  void SetPlatform(short platform) { fPlatform = platform; }
  ZuAccessTechnology GetAccessTechnology() const { return fAccessTechnology; }
  void SetAccessTechnology(ZuAccessTechnology t) { fAccessTechnology = t; }
  short GetWin31() const { return fWin31; }
  void SetWin31(short win31) { fWin31 = win31; }
  ZuScriptCode GetWritingScript() const { return fWritingScript; }
  void SetWritingScript(ZuScriptCode script) { fWritingScript = script; }
  ZuCodePage GetCodePage() const { return fCodePage; }
  void SetCodePage(ZuCodePage codePage) { fCodePage = codePage; }
  const char* GetComplementaryFont() const { return fComplementaryFont; }
  void SetComplementaryFont(const char* name) { fComplementaryFont = name; }
  const char* GetSubstituteFont() const { return fSubstituteFont; }
  void SetSubstituteFont(const char* name) { fSubstituteFont = name; }

  // FNV-1 of the name's bytes.
  uint32_t Hash() const;
  // Platform first, then the name's bytes; 0 for the same key.
  int Compare(const ZuFontRec* other) const;

 protected:
  const char* fName = nullptr;
  int16_t fPlatform = 3;
  ZuAccessTechnology fAccessTechnology = kZuTechNone;
  int16_t fWin31 = 0;
  ZuScriptCode fWritingScript = 0;
  int32_t fCodePage = -1;
  const char* fComplementaryFont = nullptr;
  const char* fSubstituteFont = nullptr;
};

// What the library knows about one host font.
class ZU_EXPORT ZuRuntimeFontRec : public ZuFontRec {
 public:
  ZuRuntimeFontRec() = default;
  ZuRuntimeFontRec(const char* name, short platform)
      : ZuFontRec(name, platform) {}
  ZuRuntimeFontRec(const ZuRuntimeFontRec&) = default;
  ZuRuntimeFontRec& operator=(const ZuRuntimeFontRec&) = default;
  // Copies the classification and clears what only a host font has.
  ZuRuntimeFontRec& operator=(const ZuFontRec& base);

  ZuFontDict* GetDict() const { return fDict; }
  void SetDict(ZuFontDict* dict) { fDict = dict; }
  ZuFontDict* GetCompDict() const { return fCompDict; }
  void SetCompDict(ZuFontDict* dict) { fCompDict = dict; }
  const char* GetFullName() const { return fFullName; }
  void SetFullName(const char* name) { fFullName = name; }
  const char* GetStyleName() const { return fStyleName; }
  void SetStyleName(const char* name) { fStyleName = name; }
  const char* GetFamilyName() const { return fFamilyName; }
  void SetFamilyName(const char* name) { fFamilyName = name; }

  // Orders two record pointers (qsort elements) by font-handle value.
  static int CompareDict(const void* a, const void* b);

 private:
  ZuFontDict* fDict = nullptr;
  ZuFontDict* fCompDict = nullptr;
  const char* fFullName = nullptr;
  const char* fStyleName = nullptr;
  const char* fFamilyName = nullptr;
};

// The font database's records.
class ZU_EXPORT ZuFontList : public ZuClass {
 public:
  explicit ZuFontList(int buckets);
  virtual ~ZuFontList();
  ZuFontList(const ZuFontList&) = delete;
  ZuFontList& operator=(const ZuFontList&) = delete;

  // Empties the records and the strings.
  void BuildBegin();
  void BuildEnd() {}
  // Stores a copy (null when memory runs out); the newest copy of a key is
  // found first.
  ZuFontRec* AddEntry(const ZuFontRec* record);
  ZuFontRec* GetEntry(const char* name, short platform);
  // A stable copy in the list's heap (null when it cannot be stored).
  const char* GetString(const char* s) { return s ? fHeap.Get(s) : nullptr; }
  int Count() { return fTable.Count(); }

 private:
  ZuHashTable<ZuFontRec> fTable;
  ZuStringHeap fHeap;
};

// The runtime records, also kept sorted by font handle.
class ZU_EXPORT ZuRuntimeFontList : public ZuClass {
 public:
  explicit ZuRuntimeFontList(int buckets);
  virtual ~ZuRuntimeFontList();
  ZuRuntimeFontList(const ZuRuntimeFontList&) = delete;
  ZuRuntimeFontList& operator=(const ZuRuntimeFontList&) = delete;

  // A rebuild: between the two, records are added without keeping the
  // handle order, and lookups by handle answer null; BuildEnd sorts once.
  void BuildBegin();
  // 0, or kZuErrNoMemory when the handle order could not be made (lookups
  // by handle then answer null until the next build).
  int BuildEnd();
  // Stores a copy; null when memory runs out, with the list unchanged.
  ZuRuntimeFontRec* AddEntry(const ZuRuntimeFontRec* record);
  ZuRuntimeFontRec* GetEntry(ZuFontDict* dict);
  ZuRuntimeFontRec* GetEntry(const char* name, short platform);
  // The first record with a handle whose family name is family.
  ZuRuntimeFontRec* SearchFamily(const char* family);
  // The runtime record of the name when it has a handle, else the first
  // record with a handle whose full name is name.
  ZuRuntimeFontRec* SearchFont(const char* name);
  // By family and style, ignoring ASCII case; quality 0 (both equal) to
  // 3 (a "Times" family), 4 and null when nothing fits.
  ZuRuntimeFontRec* SearchFont(const char* family, const char* style,
                               int& quality);
  const char* GetString(const char* s) { return s ? fHeap.Get(s) : nullptr; }
  int Count() { return fTable.Count(); }
  // Records findable by handle, and the sorts made so far.
  int HandleCount() const { return fByDict.Size(); }
  int SortCount() const { return fSorts; }

 private:
  ZuRuntimeFontRec* SearchPass(const char* family, const char* style,
                               int pass);

  ZuHashTable<ZuRuntimeFontRec> fTable;
  ZuStringHeap fHeap;
  ZuVector<ZuRuntimeFontRec*> fByDict;
  bool fSorted = true;
  int fSorts = 0;
};

// Style-name helpers.
ZU_EXPORT bool isplain(const char* style);
// The position of suffix in text when text is longer and ends with it.
ZU_EXPORT char* SuffixSearch(char* text, const char* suffix);
ZU_EXPORT const char* SuffixSearch(const char* text, const char* suffix);
// length without one trailing style word of gStyleSuffixes.
ZU_EXPORT int FindKnownSuffix(const char* name, int length);
extern "C" {
ZU_EXPORT extern const char* const gStyleSuffixes[];
ZU_EXPORT extern const int gStyleSuffixCount;
}
