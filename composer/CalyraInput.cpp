// What the host gives the composer for a line.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "composer/CalyraImpl.h"

namespace {
constexpr int kBadArgument = 3;
// The floats of the justification parameters, before the flag word.
constexpr int kJustificationFloatWords = 11;

// Null data with a positive count, or a negative count.
bool BadBuffer(const void* data, int n) { return n < 0 || (n > 0 && !data); }

// A range of count elements from start inside size elements.
bool BadRange(int start, int count, int size) {
  return start < 0 || count < 0 || int64_t(start) + count > size;
}

// Style features the engines and the mark code apply themselves.
constexpr ZuOTTag kEngineFeatures[4] = {ZuMakeOTTag("locl"), ZuMakeOTTag("ccmp"),
                                        ZuMakeOTTag("mkmk"), ZuMakeOTTag("mark")};
constexpr ZuOTTag kSmcp = ZuMakeOTTag("smcp");
constexpr ZuOTTag kCase = ZuMakeOTTag("case");
constexpr ZuOTTag kCpsp = ZuMakeOTTag("cpsp");
constexpr ZuOTTag kC2sc = ZuMakeOTTag("c2sc");
constexpr ZuOTTag kLiga = ZuMakeOTTag("liga");

bool AppliedByEngines(ZuOTTag tag) {
  for (ZuOTTag t : kEngineFeatures)
    if (t == tag) return true;
  return false;
}
}  // namespace

int CalyraImpl::ResizeInput(int n) {
  // Room first, so that a failure leaves all three as they were.
  int err = fUnicodes.EnsureSpace(n);
  if (!err) err = fStyles.EnsureSpace(n);
  if (!err) err = fLevels.EnsureSpace(n);
  if (err) return err;
  int oldLevels = fLevels.Size();
  fUnicodes.Resize(n);
  fStyles.Resize(n);
  fStyles.Reset(nullptr);
  fLevels.Resize(n);
  for (int i = oldLevels; i < n; ++i) fLevels[i] = 0;
  return 0;
}

int CalyraImpl::InitUnicodes(int n) {
  int err = ResizeInput(n);
  if (err) return err;
  fFeatures.Clear();
  fTabStops.Resize(0);
  fStartHyphen.Resize(0);
  fEndHyphen.Resize(0);
  return 0;
}

template <class Unit>
int CalyraImpl::SetUnicodesFrom(const Unit* text, int n) {
  if (BadBuffer(text, n)) return kBadArgument;
  ReturnToHostInput();
  int err = InitUnicodes(n);
  if (err) return err;
  for (int i = 0; i < n; ++i) fUnicodes[i] = text[i];
  return 0;
}

int CalyraImpl::SetUnicodes(const unsigned short* text, int n) {
  return SetUnicodesFrom(text, n);
}

int CalyraImpl::SetUnicodes(const unsigned int* text, int n) {
  return SetUnicodesFrom(text, n);
}

int CalyraImpl::SetLevels(uint8_t baseLevel, const uint8_t* levels) {
  ReturnToHostInput();
  if (levels) {
    int n = fUnicodes.Size();
    int old = fLevels.Size();
    int err = fLevels.Resize(n);
    if (err) return err;
    for (int i = old; i < n; ++i) fLevels[i] = 0;
    for (int i = 0; i < n; ++i) fLevels[i] = levels[i];
  }
  fBaseLevel = baseLevel;
  return 0;
}

void CalyraImpl::SetFont(ZuFontDict* font, float size) {
  fDefaultFontDict = font;
  fDefaultFontSize = size;
}

int CalyraImpl::CreateRun(void* style, int start, int count) {
  ReturnToHostInput();
  if (BadRange(start, count, fStyles.Size())) return kBadArgument;
  if (count == 0) return 0;
  int capitalization = 0, featureCount = 0;
  bool ligatures = AreLigaturesEnabled(style);
  if (fStyleClient) {
    capitalization = fStyleClient->GetStyleCapitalization(style);
    featureCount = fStyleClient->GetStyleFeatureCount(style);
    if (featureCount < 0) featureCount = 0;
  }
  // Room for every feature the run may add, so that running out of memory
  // changes nothing.
  int err = fFeatures.Entries().EnsureSpace(
      int(std::min<int64_t>(INT32_MAX, int64_t(fFeatures.Count()) + 3 +
                                           featureCount)));
  if (err) return err;
  for (int i = start; i < start + count; ++i) fStyles[i] = style;
  int last = start + count - 1;
  auto add = [&](ZuOTTag tag, int choice) {
    fFeatures.Add(int(tag), choice, start, last);
  };
  switch (capitalization) {
    case 1:
      add(kSmcp, -1);
      break;
    case 2:
      add(kCase, -1);
      add(kCpsp, -1);
      break;
    case 3:
      add(kSmcp, -1);
      add(kC2sc, -1);
      break;
    default:
      break;
  }
  if (ligatures) add(kLiga, -1);
  for (int i = 0; i < featureCount; ++i) {
    int tag = 0, choice = -1;
    fStyleClient->GetStyleFeature(style, i, tag, choice);
    if (tag == 0 || AppliedByEngines(ZuOTTag(tag))) continue;
    add(ZuOTTag(tag), choice);
  }
  return 0;
}

int CalyraImpl::AddOTFeature(int tag, int choice, int first, int last) {
  if (first < 0 || last < first) return kBadArgument;
  ReturnToHostInput();
  return fFeatures.Add(tag, choice, first, last);
}

int CalyraImpl::SetJustification(ZuJustificationPolicy policy,
                                 const ZuJustificationParams* params,
                                 float width) {
  fTrailingSpacesFlag = (policy & kZuJustTrailingSpaces) != 0;
  policy &= ~ZuJustificationPolicy(kZuJustTrailingSpaces);
  // The second alignment survives only with alignment 0x6000.
  if ((policy & kZuJustAlignMask) != kZuJustAlignMask)
    policy = (policy & ~ZuJustificationPolicy(kZuJustSecondAlignMask)) |
             ((policy & kZuJustAlignMask) >> 2);
  // A non-finite width or parameter would reach the strikes: the line is
  // then only composed, with a width of 0 and the parameters it had.
  bool finite = std::isfinite(width);
  if (params) {
    const float* words = &params->fMinWordSpacing;
    for (int i = 0; i < kJustificationFloatWords; ++i) finite = finite && std::isfinite(words[i]);
  }
  if (!finite) policy &= ~ZuJustificationPolicy(kZuJustMethodMask);
  fJustificationPolicy = policy;
  if (params && finite) fJustificationParams = *params;
  if (!std::isfinite(width)) width = 0;
  fHostJustificationWidth = width;
  fJustificationWidth = width;
  return finite ? 0 : kBadArgument;
}

int CalyraImpl::SetHyphen(ZuVector<unsigned int>& hyphen,
                          const unsigned int* text, int n) {
  if (BadBuffer(text, n)) return kBadArgument;
  int err = hyphen.Resize(n);
  if (err) return err;
  for (int i = 0; i < n; ++i) hyphen[i] = text[i];
  return 0;
}

int CalyraImpl::SetStartOfLineHyphen(const unsigned int* text, int n) {
  return SetHyphen(fStartHyphen, text, n);
}

int CalyraImpl::SetEndOfLineHyphen(const unsigned int* text, int n) {
  return SetHyphen(fEndHyphen, text, n);
}
