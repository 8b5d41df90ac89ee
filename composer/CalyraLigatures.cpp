/*
 * Supplies the record order, the code-point walk and the searchable chain of sets behind a font's
 * ligature tables. The range lists end in a pair of zeros, where both enumerator methods stop.
 * gUnicodeLigatureSets ties the lists to their type, script and language. Since Get returns the
 * first set that fits, a set's place in the chain decides which one a language is given. The chain
 * owns its sets and deletes them with itself.
 */
#include "composer/CalyraLigatures.h"

#include "zuvari/ZuPlatformUtils.h"

// Records that differ only in word 2, the mark-skip flag, compare equal. The words from 3 on are
// reached only when the counts agree, so they line up component by component. Comparing with <
// rather than subtracting keeps large values from overflowing.
int CompareLigRecords(const void* a, const void* b) {
  const int32_t* x = static_cast<const int32_t*>(a);
  const int32_t* y = static_cast<const int32_t*>(b);
  if (x[1] != y[1]) return x[1] < y[1] ? -1 : 1;
  if (x[0] != y[0]) return x[0] > y[0] ? -1 : 1;
  for (int w = 3; w < kZuLigRecordWords; ++w)
    if (x[w] != y[w]) return x[w] < y[w] ? -1 : 1;
  return 0;
}

// A range whose last value is below its first yields nothing. fRange stays on the end pair once it
// gets there, so further calls keep returning 0.
unsigned int LigatureEnumerator::GetNextLigature() {
  if (!fList) return 0;
  while (fList[fRange].fFirst != 0) {
    const ZuCodePointRange& r = fList[fRange];
    if (!fStarted) {
      fNext = r.fFirst;
      fStarted = true;
    }
    // The lower bound covers a range that ends at 0xFFFFFFFF: fNext wraps to 0 there, and without
    // this test the walk would go on from 0.
    if (fNext <= r.fLast && fNext >= r.fFirst) return fNext++;
    ++fRange;
    fStarted = false;
  }
  return 0;
}

// Counts the whole list, however far the walk has come. Code points in overlapping ranges count
// once per range, just as the walk returns them. gRomanLigatureSetOpt gives 2 + 3 + 2 = 7.
int LigatureEnumerator::GetNumOfLigatures() const {
  int n = 0;
  for (const ZuCodePointRange* r = fList; r && r->fFirst != 0; ++r)
    if (r->fLast >= r->fFirst) n += int(r->fLast - r->fFirst + 1);
  return n;
}

CalyraFontLigSets::~CalyraFontLigSets() {
  while (fHead) {
    // The link must be read before its set is deleted.
    CalyraLigSet* next = fHead->GetNext();
    delete fHead;
    fHead = next;
  }
}

void CalyraFontLigSets::Add(CalyraLigSet* set) {
  if (!set) return;
  // The old link is dropped, so a set must not be in a chain already when it is added.
  set->SetNext(nullptr);
  CalyraLigSet** tail = &fHead;
  while (*tail) tail = &(*tail)->fNext;
  *tail = set;
}

// The wildcards are on the set's side only: a key with language 0 does not match a Turkish set,
// while a Turkish key does match a set with language 0. A general set placed ahead of a specific
// one would therefore hide it.
CalyraLigSet* CalyraFontLigSets::Get(int type, short script,
                                     unsigned short language) const {
  for (CalyraLigSet* s = fHead; s; s = s->GetNext()) {
    if (s->GetType() != type) continue;
    if (s->GetScript() != script && s->GetScript() != CalyraLigSet::kDefaultScript)
      continue;
    if (s->GetLanguage() != language && s->GetLanguage() != CalyraLigSet::kDefaultLang)
      continue;
    return s;
  }
  return nullptr;
}

// The characters whose decompositions give the tables, by script and
// ligature kind.
const ZuCodePointRange gArabicLigatureSetOpt[] = {
    {0xFDF3, 0xFDF8}, {0xFD50, 0xFD8F}, {0xFD92, 0xFDC7}, {0xFDF0, 0xFDF2},
    {0xFDF9, 0xFDF9}, {0xFBEA, 0xFBFB}, {0xFC00, 0xFD3D}, {0, 0},
};

const ZuCodePointRange gArabicLigatureSetReq[] = {
    {0xFDF2, 0xFDF2}, {0xE818, 0xE818}, {0xFC5E, 0xFC63}, {0xFEF5, 0xFEFC},
    {0, 0},
};

// The gaps at U+FB37, FB3D, FB3F, FB42 and FB45 are code points Unicode leaves unassigned. The
// 0xE8xx values lie in the Private Use Area, so Unicode gives them no decomposition.
const ZuCodePointRange gHebrewLigatureSetReq[] = {
    {0xFB2C, 0xFB2D}, {0xE805, 0xE805}, {0xFB2A, 0xFB2B}, {0xFB2E, 0xFB36},
    {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E}, {0xFB40, 0xFB41}, {0xFB43, 0xFB44},
    {0xFB46, 0xFB4E}, {0xE802, 0xE804}, {0xE810, 0xE812}, {0xE814, 0xE819},
    {0xE81B, 0xE81B}, {0xE820, 0xE822}, {0xE824, 0xE829}, {0xE82B, 0xE82B},
    {0xE830, 0xE832}, {0xE834, 0xE839}, {0xE83B, 0xE83B}, {0, 0},
};

const ZuCodePointRange gHebrewLigatureSetDisc[] = {
    {0xFB1F, 0xFB1F}, {0xFB4F, 0xFB4F}, {0, 0},
};

// A range can hold letters without a decomposition, such as U+00C6 and U+00D0 inside the second
// one.
const ZuCodePointRange gRomanLigatureSetReq[] = {
    {0x1EA0, 0x1EFF}, {0x00C0, 0x00D6}, {0x00D9, 0x00DD}, {0x00E0, 0x00E5},
    {0x00E7, 0x00EF}, {0x00F1, 0x00F6}, {0x00F9, 0x00FD}, {0x00FF, 0x010F},
    {0x0112, 0x0125}, {0x0128, 0x012F}, {0x0134, 0x0137}, {0x0139, 0x013E},
    {0x0143, 0x0148}, {0x014C, 0x0151}, {0x0154, 0x0165}, {0x0168, 0x017E},
    {0x01A0, 0x01A1}, {0x01AF, 0x01B0}, {0x01CD, 0x01DC}, {0x01DE, 0x01E3},
    {0x01E6, 0x01F0}, {0x01F4, 0x0217}, {0x1E00, 0x1E9B}, {0, 0},
};

const ZuCodePointRange gArmenianLigatureSetReq[] = {
    {0xFB13, 0xFB17}, {0, 0},
};

// Some ranges overlap, so the enumerator returns certain code points twice: U+1F12 comes from
// 1F0A-1F15 and again from 1F12-1F15.
const ZuCodePointRange gGreekLigatureSetReq[] = {
    {0x1F82, 0x1F87}, {0x1F8A, 0x1F8F}, {0x1F92, 0x1F97}, {0x1F9A, 0x1F9F},
    {0x1FA2, 0x1FA7}, {0x1FAA, 0x1FAF}, {0x0390, 0x0390}, {0x03B0, 0x03B0},
    {0x1F02, 0x1F07}, {0x1F0A, 0x1F15}, {0x1F12, 0x1F15}, {0x1F1A, 0x1F1D},
    {0x1F22, 0x1F27}, {0x1F2A, 0x1F2F}, {0x1F32, 0x1F37}, {0x1F3A, 0x1F3F},
    {0x1F42, 0x1F45}, {0x1F4A, 0x1F4D}, {0x1F52, 0x1F57}, {0x1F5B, 0x1F5B},
    {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F5F}, {0x1F62, 0x1F67}, {0x1F6A, 0x1F6F},
    {0x1F80, 0x1F81}, {0x1F88, 0x1F89}, {0x1F90, 0x1F91}, {0x1F98, 0x1F99},
    {0x1FA0, 0x1FA1}, {0x1FA8, 0x1FA9}, {0x1FB2, 0x1FB4}, {0x1FB7, 0x1FB7},
    {0x1FC2, 0x1FC4}, {0x1FC7, 0x1FC7}, {0x1FD2, 0x1FD3}, {0x1FE2, 0x1FE3},
    {0x1FE7, 0x1FE7}, {0x1FF2, 0x1FF2}, {0x1FF4, 0x1FF4}, {0x1FF7, 0x1FF7},
    {0x0385, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C}, {0x038E, 0x038F},
    {0x03AA, 0x03B0}, {0x03AA, 0x03AF}, {0x03CA, 0x03CE}, {0x03D3, 0x03D4},
    {0x1F00, 0x1F01}, {0x1F08, 0x1F09}, {0x1F10, 0x1F11}, {0x1F18, 0x1F19},
    {0x1F20, 0x1F21}, {0x1F28, 0x1F29}, {0x1F30, 0x1F31}, {0x1F38, 0x1F39},
    {0x1F40, 0x1F41}, {0x1F48, 0x1F49}, {0x1F50, 0x1F51}, {0x1F59, 0x1F59},
    {0x1F60, 0x1F61}, {0x1F68, 0x1F69}, {0x1F70, 0x1F7D}, {0x1FB0, 0x1FB1},
    {0x1FB6, 0x1FB6}, {0x1FB6, 0x1FBC}, {0x1FC1, 0x1FC1}, {0x1FC6, 0x1FC6},
    {0x1FC8, 0x1FD1}, {0x1FD6, 0x1FDB}, {0x1FDD, 0x1FE1}, {0x1FE4, 0x1FE6},
    {0x1FE8, 0x1FEE}, {0x1FF3, 0x1FF3}, {0x1FF6, 0x1FF6}, {0x1FF8, 0x1FFC},
    {0, 0},
};

// U+FB01 (fi) and U+FB03 (ffi) are left out: Turkish tells dotted from dotless i, and these
// ligatures can hide the dot.
const ZuCodePointRange gTurkishLigatureSetOpt[] = {
    {0xFB04, 0xFB04}, {0xFB00, 0xFB00}, {0xFB02, 0xFB02}, {0xFB05, 0xFB06},
    {0, 0},
};

// Holds the two st ligatures only. Get stops at this set for its languages, so the f ligatures of
// the general Latin list do not reach them.
const ZuCodePointRange gItalianPortugueseLigatureSetOpt[] = {
    {0xFB05, 0xFB06}, {0, 0},
};

const ZuCodePointRange gRomanLigatureSetOpt[] = {
    {0xFB03, 0xFB04}, {0xFB00, 0xFB02}, {0xFB05, 0xFB06}, {0, 0},
};

namespace {
constexpr unsigned short kTurkish = 41, kItalian = 25, kPortuguese = 32;
}

// Registration order: the first matching set wins, so the languages with
// short lists of their own come before the general Latin list.
const ZuLigSetSpec gUnicodeLigatureSets[11] = {
    {kZuLigStandard, kZuScriptArabic, 0, gArabicLigatureSetOpt},
    {kZuLigRequired, kZuScriptArabic, 0, gArabicLigatureSetReq},
    {kZuLigRequired, kZuScriptHebrew, 0, gHebrewLigatureSetReq},
    {kZuLigDiscretionary, kZuScriptHebrew, 0, gHebrewLigatureSetDisc},
    {kZuLigRequired, kZuScriptRoman, 0, gRomanLigatureSetReq},
    {kZuLigRequired, kZuScriptArmenian, 0, gArmenianLigatureSetReq},
    {kZuLigRequired, kZuScriptGreek, 0, gGreekLigatureSetReq},
    {kZuLigStandard, kZuScriptRoman, kTurkish, gTurkishLigatureSetOpt},
    {kZuLigStandard, kZuScriptRoman, kItalian, gItalianPortugueseLigatureSetOpt},
    {kZuLigStandard, kZuScriptRoman, kPortuguese, gItalianPortugueseLigatureSetOpt},
    {kZuLigStandard, kZuScriptRoman, 0, gRomanLigatureSetOpt},
};
