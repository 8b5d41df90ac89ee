// The OpenType features requested over ranges of a line, and the per-language
// lists of the features a font offers.
#pragma once

#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuTypes.h"
#include "zuvari/ZuVector.h"

// A requested feature: tag, alternate choice (-1 default), and a glyph or
// input range, both ends inclusive.
struct CalyraFeature {
  ZuOTTag fTag;
  int32_t fChoice;
  int32_t fFirst;
  int32_t fLast;
};
static_assert(sizeof(CalyraFeature) == 16, "feature layout");

// The features of a line in insertion order. Copies copy the entries.
class CalyraFeatureSet : public ZuClass {
 public:
  CalyraFeatureSet() = default;
  CalyraFeatureSet(const CalyraFeatureSet& other) = default;
  CalyraFeatureSet& operator=(const CalyraFeatureSet& other) = default;

  int Count() const { return fFeatures.Size(); }
  // No bounds check.
  CalyraFeature& operator[](int i) { return fFeatures[i]; }
  const CalyraFeature& operator[](int i) const { return fFeatures[i]; }
  // Size 0, storage kept.
  void Clear() { fFeatures.Resize(0); }

  // Widens the first entry of the same tag and choice whose range overlaps or
  // touches the new one, else appends. 0, or kZuErrNoMemory with the set
  // unchanged.
  int Add(const CalyraFeature& feature);
  int Add(int tag, int choice, int first, int last) {
    return Add(CalyraFeature{ZuOTTag(tag), choice, first, last});
  }
  // Takes [first, last] out of every entry, or only out of those with the
  // tag when tag is not 0. An entry that holds the range on both sides is
  // split (the piece after it is appended); entries inside it go (order is
  // not kept). 0, or kZuErrNoMemory when a split piece could not be stored
  // (that entry then stays whole).
  int Remove(int first, int last, int tag);

  // Copies other's entries; 0 or kZuErrNoMemory (this set unchanged).
  int CopyFrom(const CalyraFeatureSet& other);
  ZuVector<CalyraFeature>& Entries() { return fFeatures; }

 private:
  ZuVector<CalyraFeature> fFeatures;
};

// The feature list of a font for one language: count tags and a 0 after
// them. A plain record: the set that holds it owns the array and frees it
// once.
struct AvailableFeaturesCache {
  static constexpr uint16_t kUnfilled = 0xFFFF;

  uint16_t fLanguage;  // kUnfilled until filled
  int32_t fCount;
  ZuOTTag* fTags;      // count + 1 tags from ZuMalloc, or null

  // A new array of n + 1 tags (the old one freed), all 0; count = n. 0, or
  // kZuErrNoMemory (count 0, no array); n < 0 counts as 0.
  int Alloc(int n);
  // The 0 after the last tag.
  void AddEndMarker() {
    if (fTags) fTags[fCount] = 0;
  }
  void Free();
};

// One list per language asked, owning every array.
class AvailableFeaturesCacheSet : public ZuClass {
 public:
  AvailableFeaturesCacheSet() = default;
  virtual ~AvailableFeaturesCacheSet();
  AvailableFeaturesCacheSet(const AvailableFeaturesCacheSet&) = delete;
  AvailableFeaturesCacheSet& operator=(const AvailableFeaturesCacheSet&) =
      delete;

  // The entry of the language; a new empty one (language kUnfilled, count 0,
  // no array) when none has it yet, null when memory runs out. The pointer
  // is valid until the next Get.
  AvailableFeaturesCache* Get(unsigned short language);
  int Count() const { return fEntries.Size(); }

 private:
  ZuVector<AvailableFeaturesCache> fEntries;
};
