// The library's own ligatures for fonts without ligature lookups: the record
// and table format, the code-point lists whose decompositions give the
// tables, and a font's ligature sets.
#pragma once

#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuVector.h"

// Ligature types.
enum : int {
  kZuLigRequired = 0,       // rlig
  kZuLigStandard = 1,       // liga
  kZuLigDiscretionary = 2,  // dlig
};

// One ligature: eight words. Word 0 the component count n (2-5), word 1 the
// first component's glyph, word 2 the mark-skip flag (1: no component is a
// mark, marks between the components are stepped over), words 3..n+1 the
// other components, word n+2 the ligature glyph, the rest 0. A table is an
// array of records sorted by CompareLigRecords and ended by two zero words.
struct LigRecord {
  int32_t fWords[8];
};
static_assert(sizeof(LigRecord) == 32, "ligature record layout");
constexpr int kZuLigRecordWords = 8;

// First glyph ascending, then component count descending (longer first),
// then the words from the fourth on, ascending.
int CompareLigRecords(const void* a, const void* b);

// A code-point range list: inclusive (first, last) pairs ended by a pair
// whose first value is 0.
struct ZuCodePointRange {
  uint32_t fFirst;
  uint32_t fLast;
};

// Walks a range list in order.
class LigatureEnumerator {
 public:
  explicit LigatureEnumerator(const ZuCodePointRange* list) : fList(list) {}
  // The next code point, 0 at the end.
  unsigned int GetNextLigature();
  int GetNumOfLigatures() const;

 private:
  const ZuCodePointRange* fList;
  int fRange = 0;
  uint32_t fNext = 0;
  bool fStarted = false;
};

class CalyraLigSet : public ZuClass {
 public:
  static constexpr int16_t kDefaultScript = int16_t(0xFFFF);
  static constexpr uint16_t kDefaultLang = 0;

  CalyraLigSet(int type, short script, unsigned short language,
               const ZuCodePointRange* ranges)
      : fScript(script), fLanguage(language), fType(type), fRanges(ranges) {}

  short GetScript() const { return fScript; }
  unsigned short GetLanguage() const { return fLanguage; }
  int GetType() const { return fType; }
  const ZuCodePointRange* GetRanges() const { return fRanges; }
  ZuVector<int>& Table() { return fTable; }
  CalyraLigSet* GetNext() const { return fNext; }
  void SetNext(CalyraLigSet* next) { fNext = next; }
  // A table of no records is still built (it holds the two end words).
  bool IsBuilt() const { return fTable.Size() > 0; }
  int RecordCount() const {
    return fTable.Size() >= 2 ? (fTable.Size() - 2) / kZuLigRecordWords : 0;
  }

 private:
  friend class CalyraFontLigSets;
  int16_t fScript;
  uint16_t fLanguage;
  int32_t fType;
  const ZuCodePointRange* fRanges;
  ZuVector<int> fTable;
  CalyraLigSet* fNext = nullptr;
};

// The ligature sets of one font, in registration order.
class CalyraFontLigSets : public ZuClass {
 public:
  CalyraFontLigSets() = default;
  ~CalyraFontLigSets();
  CalyraFontLigSets(const CalyraFontLigSets&) = delete;
  CalyraFontLigSets& operator=(const CalyraFontLigSets&) = delete;

  // Appends; the list owns the set.
  void Add(CalyraLigSet* set);
  // The first set of that type whose script is the key's or any, and whose
  // language is the key's or any.
  CalyraLigSet* Get(int type, short script, unsigned short language) const;
  CalyraLigSet* First() const { return fHead; }
  bool IsEmpty() const { return !fHead; }

 private:
  CalyraLigSet* fHead = nullptr;
};

// The range lists of the library's sets.
extern const ZuCodePointRange gArabicLigatureSetOpt[];
extern const ZuCodePointRange gArabicLigatureSetReq[];
extern const ZuCodePointRange gHebrewLigatureSetReq[];
extern const ZuCodePointRange gHebrewLigatureSetDisc[];
extern const ZuCodePointRange gRomanLigatureSetReq[];
extern const ZuCodePointRange gArmenianLigatureSetReq[];
extern const ZuCodePointRange gGreekLigatureSetReq[];
extern const ZuCodePointRange gTurkishLigatureSetOpt[];
extern const ZuCodePointRange gItalianPortugueseLigatureSetOpt[];
extern const ZuCodePointRange gRomanLigatureSetOpt[];

// The eleven sets a Unicode font registers, in order.
struct ZuLigSetSpec {
  int fType;
  int16_t fScript;
  uint16_t fLanguage;
  const ZuCodePointRange* fRanges;
};
extern const ZuLigSetSpec gUnicodeLigatureSets[11];
