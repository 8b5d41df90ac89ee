// The catalogue of the encodings a host may offer its users, and an
// enumerator that hands its records out sorted by up to three keys.
#pragma once

#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuTypes.h"

// One encoding. The layout is fixed: hosts read the table directly.
struct ZuEncodingInfoRecord {
  char fDisplayName[32];  // NUL-terminated
  char fCharsetName[32];  // NUL-terminated, empty when there is none
  int32_t fCodePage;      // the code page the translators take
  int32_t fBytesPerChar;
  int16_t fScript;        // ZuScriptCode, -1 for none
  int16_t fPlatform;      // kZuEncodingNeutral, ...Windows, ...Macintosh
  int32_t fFlags;         // kZuEncodingUnicode; other bits are the host's
};
static_assert(sizeof(ZuEncodingInfoRecord) == 80, "encoding record layout");

enum : int16_t {
  kZuEncodingNeutral = 0,
  kZuEncodingWindows = 1,
  kZuEncodingMacintosh = 2,
};

// Flag of the Unicode encodings; they sort first under the platform key.
constexpr int32_t kZuEncodingUnicode = 0x1;

constexpr int kZuEncodingCount = 49;

// The 49 encodings, then one empty record (bytes per character 1, all else
// 0). Kept as the catalogue has always listed them, which a host may rely
// on:
// - "Cyrillic (DOS)", code page 866, decodes as IBM code page 855;
// - "Baltic (ISO-8859-15)", charset "iso-8859-15", code page 885915,
//   decodes with the ISO 8859-13 (Baltic) values, not ISO 8859-15's;
// - the charset names "ucs-2-big" and "ucs-2-little" are not registered
//   names;
// - "Hebrew (ISO-8859-8)" and "Hebrew (ISO-8859-8 Visual)" share code page
//   88598 and differ only in their flags.
extern "C" {
ZU_EXPORT extern const ZuEncodingInfoRecord
    gZuEncodingInfos[kZuEncodingCount + 1];
}

// Sort keys of the enumerator; any other value compares records as equal.
enum ZuEncodingSortKey : int {
  kZuEncodingSortNone = 0,
  // Unicode encodings first, then Windows, Macintosh and neutral ones.
  kZuEncodingSortPlatform = 2,
  // Encodings without a script first, then by the script's weight (Roman,
  // Central European, Baltic, Turkish, ... Cyrillic, Greek, Arabic, Hebrew,
  // the Indic scripts, Thai, Vietnamese, ...).
  kZuEncodingSortScript = 3,
};

// Hands out the catalogue's records in the order of its keys, ties in table
// order. The order is computed on the first GetNext or GetIthRecord; should
// that fail for want of memory, both answer null and the next call tries
// again.
class ZU_EXPORT ZuEncodingEnumerator : public ZuClass {
 public:
  ZuEncodingEnumerator(int firstKey, int secondKey, int thirdKey);
  ~ZuEncodingEnumerator();
  ZuEncodingEnumerator(const ZuEncodingEnumerator&) = delete;
  ZuEncodingEnumerator& operator=(const ZuEncodingEnumerator&) = delete;

  int GetCount() const { return kZuEncodingCount; }
  // The record at the next position, advancing; null after the last one.
  const ZuEncodingInfoRecord* GetNext();
  // The i-th record in sorted order; null outside 0 to GetCount() - 1.
  // Computing the order puts the next position back to the start.
  const ZuEncodingInfoRecord* GetIthRecord(int i);

 private:
  bool Sort();
  int Compare(int key, const ZuEncodingInfoRecord& a,
              const ZuEncodingInfoRecord& b) const;

  int fNext = 0;
  int* fIndex = nullptr;  // record numbers in sorted order, once computed
  int fKeys[3];
};
