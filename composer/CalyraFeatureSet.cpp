#include "composer/CalyraFeatureSet.h"

#include <cstdint>

namespace {
// Whether the ranges overlap or touch, computed wide so that ends at the
// int limits neither overflow nor wrap.
bool OverlapsOrTouches(const CalyraFeature& a, const CalyraFeature& b) {
  return int64_t(b.fLast) + 1 >= a.fFirst && int64_t(a.fLast) + 1 >= b.fFirst;
}
}  // namespace

int CalyraFeatureSet::Add(const CalyraFeature& feature) {
  for (int i = 0; i < fFeatures.Size(); ++i) {
    CalyraFeature& entry = fFeatures[i];
    if (entry.fTag != feature.fTag || entry.fChoice != feature.fChoice ||
        !OverlapsOrTouches(entry, feature))
      continue;
    if (feature.fFirst < entry.fFirst) entry.fFirst = feature.fFirst;
    if (feature.fLast > entry.fLast) entry.fLast = feature.fLast;
    return 0;
  }
  return fFeatures.Append(feature);
}

int CalyraFeatureSet::Remove(int first, int last, int tag) {
  if (last < first) return 0;
  int status = 0;
  // Pieces appended by a split lie beyond the entries present at the start
  // and are not examined again.
  int n = fFeatures.Size();
  for (int i = 0; i < n;) {
    CalyraFeature& entry = fFeatures[i];
    if ((tag != 0 && entry.fTag != ZuOTTag(tag)) || entry.fLast < first ||
        entry.fFirst > last) {
      ++i;
      continue;
    }
    bool before = entry.fFirst < first, after = entry.fLast > last;
    if (before && after) {
      CalyraFeature tail = entry;
      tail.fFirst = last + 1;
      int err = fFeatures.Append(tail);
      if (err) {
        status = err;
      } else {
        fFeatures[i].fLast = first - 1;
      }
      ++i;
    } else if (before) {
      entry.fLast = first - 1;
      ++i;
    } else if (after) {
      entry.fFirst = last + 1;
      ++i;
    } else {
      // Inside the range: the last original entry fills the hole and the
      // last element (an appended piece, or that same entry) fills its slot.
      int lastIndex = fFeatures.Size() - 1;
      fFeatures[i] = fFeatures[n - 1];
      fFeatures[n - 1] = fFeatures[lastIndex];
      fFeatures.Resize(lastIndex);
      --n;  // slot i now holds an original entry not yet looked at
    }
  }
  return status;
}

int CalyraFeatureSet::CopyFrom(const CalyraFeatureSet& other) {
  if (&other == this) return 0;
  int err = fFeatures.EnsureSpace(other.fFeatures.Size());
  if (err) return err;
  fFeatures = other.fFeatures;
  return 0;
}

int AvailableFeaturesCache::Alloc(int n) {
  Free();
  fCount = 0;
  if (n < 0) n = 0;
  std::size_t bytes = (std::size_t(n) + 1) * sizeof(ZuOTTag);
  auto* tags = static_cast<ZuOTTag*>(ZuMalloc(bytes));
  if (!tags) return kZuErrNoMemory;
  for (int i = 0; i <= n; ++i) tags[i] = 0;
  fTags = tags;
  fCount = n;
  return 0;
}

void AvailableFeaturesCache::Free() {
  if (fTags) ZuFree(fTags);
  fTags = nullptr;
}

AvailableFeaturesCacheSet::~AvailableFeaturesCacheSet() {
  for (int i = 0; i < fEntries.Size(); ++i) fEntries[i].Free();
  fEntries.Clear();
}

AvailableFeaturesCache* AvailableFeaturesCacheSet::Get(unsigned short language) {
  for (int i = 0; i < fEntries.Size(); ++i)
    if (fEntries[i].fLanguage == language) return &fEntries[i];
  AvailableFeaturesCache empty{AvailableFeaturesCache::kUnfilled, 0, nullptr};
  if (fEntries.Append(empty) != 0) return nullptr;
  return &fEntries[fEntries.Size() - 1];
}
