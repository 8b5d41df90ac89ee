// Justification by spacing: what one tab area can give (word spaces, letter
// spacing, glyph size), the flush space that takes all the free space, the
// fit of word spacing, letter spacing and glyph scaling inside the host's
// limits or beyond them with a badness grade, and the squeeze of the
// line's trailing white space. Nothing here reports an error.
#include <cmath>

#include "composer/CalyraImpl.h"

namespace {

constexpr int kJustificationRunFlags = 12;
// Below this a width difference is a rounding error.
constexpr float kSnapDistance = 0.004f;
// Nudge of the stage 1 and 2 denominators, in the direction of the change.
constexpr float kNudge = 1e-7f;
// Word spaces shrink by at most this part of their space width.
constexpr float kMaxWordCompression = 0.8f;

bool Odd(const ZuVector<uint8_t>& levels, int i) {
  return i >= 0 && i < levels.Size() && (levels[i] & 1);
}

}  // namespace

bool ZuJustify_Zero(float x) { return std::fabs(x) < 1e-7f; }

float CalyraImpl::ExtraBeforeTab() const {
  int tab = fTabAreaStart + fTabAreaLength;
  return GetIdealXPosition(tab) - GetXPosition(tab);
}

float CalyraImpl::ExtraBeforeEnd() const {
  if (fIdealX.Size() == 0) return 0;
  return fIdealX[fIdealX.Size() - 1] - fWidth;
}

float CalyraImpl::ComputeExtra(bool& endsWithTab) const {
  endsWithTab = EndsWithTab();
  return endsWithTab ? ExtraBeforeTab() : ExtraBeforeEnd();
}

bool CalyraImpl::TakesLetterSpacing(int i, int first, int last) const {
  if (i < 0 || i >= fJustificationData.Size()) return false;
  const JustificationData& record = fJustificationData[i];
  return record.GetsLetterSpacing() && record.fAdvance != 0 && ConnectionAfter(i) == 0 &&
         i < fStrikes.Size() - fTrailingCount && !(i == first && Odd(fLevels, i)) &&
         !(i == last && !Odd(fLevels, i));
}

void CalyraImpl::CollectJustificationData() {
  fStretchableCount = 0;
  fWordSpaceUnits = fLetterSpaceUnits = fWordShrinkCapacity = 0;
  if (IsComposing()) return;
  int first = GetFirstGlyphIndexInTabArea(), last = GetLastGlyphIndexInTabArea();
  int areaEnd = fTabAreaStart + fTabAreaLength - fTabAreaTrailing;
  float room = 0;
  CalyraOutputRun run;
  InitOutputRunEnum(fTabAreaStart);
  while (!Failed() && NextOutputRun(run, kJustificationRunFlags)) {
    if (run.fCount <= 0) continue;
    PrepareRun(run);
    ComputeSpacing(run.fStart < fStyles.Size() ? fStyles[run.fStart] : nullptr);
    int end = run.fStart + run.fCount;
    if (end > areaEnd) end = areaEnd;
    if (end > fJustificationData.Size()) end = fJustificationData.Size();
    for (int i = run.fStart; i < end; ++i) {
      const JustificationData& record = fJustificationData[i];
      int joined = ConnectionAfter(i);
      if (record.fCharType != kCalyraCharMark && joined >= 1 && joined <= 3)
        ++fStretchableCount;
      if (record.fCharType == kCalyraCharWordSpace) {
        fWordSpaceUnits += record.fSpaceWidth;
        room += fWordSpacing - fMinWordSpacing;
      }
      // The same test as the spacing step, so that what is counted is what
      // is spaced (a glyph of given width 0 is neither).
      if (TakesLetterSpacing(i, first, last)) fLetterSpaceUnits += record.fSpaceWidth;
    }
  }
  fWordShrinkCapacity = room;
}

void CalyraImpl::ApplyJustification() {
  fAppliedLetterSpacing = fJustificationParams.fOptLetterSpacing;
  fGlyphScaleExpansion = fGlyphScaleCompression = 0;
  fJustificationBadness = 0;
  switch (GetJustificationMethod()) {
    case 1:
      ApplyFlushSpace();
      ApplySpacing();
      break;
    case 2:
      ApplyFlushSpace();
      ApplyEvenKashidasWordBased();
      ApplySpacing();
      break;
    case 3:
      ApplyFlushSpace();
      ApplyJustificationAlternates();
      ApplyKashidasForNaskh(2);
      ApplyKashidasForNaskh(1);
      ApplySpacing();
      break;
    default:
      return;
  }
  if (std::fabs(fWidthWithoutTrailing - fJustificationWidth) < kSnapDistance)
    fWidthWithoutTrailing = fJustificationWidth;
}

void CalyraImpl::ApplyFlushSpace() {
  bool endsWithTab = false;
  float extra = ComputeExtra(endsWithTab);
  if (endsWithTab || !fHasFlushSpace || !(extra > 0)) return;
  int n = fStrikes.Size();
  int flush = -1;
  for (int i = n - 1; i >= fTabAreaStart && i >= 0; --i)
    if (i < fJustificationData.Size() &&
        fJustificationData[i].fCharType == kCalyraCharFlushSpace) {
      flush = i;
      break;
    }
  if (flush < 0) return;
  for (int i = flush + 1; i < n; ++i) fStrikes[i].fX += extra;
  fWidth += extra;
  fWidthWithoutTrailing = fWidth - fTrailingWidth;
}

int CalyraImpl::SetSpacingToFit() {
  fWordSpaceExpansion = fWordSpaceCompression = 0;
  fLetterSpaceExpansion = fLetterSpaceCompression = 0;
  fGlyphScaleExpansion = fGlyphScaleCompression = 0;
  bool endsWithTab = false;
  float e = ComputeExtra(endsWithTab);
  if (e == 0 || !std::isfinite(e)) return 0;
  const ZuJustificationParams& p = fJustificationParams;
  float wUp = p.fMaxWordSpacing - p.fOptWordSpacing;
  float wDown = p.fOptWordSpacing - p.fMinWordSpacing;
  float lUp = (p.fMaxLetterSpacing - p.fOptLetterSpacing) / 1000;
  float lDown = (p.fOptLetterSpacing - p.fMinLetterSpacing) / 1000;
  float sUp = p.fMaxGlyphScaling - p.fOptGlyphScaling;
  float sDown = p.fOptGlyphScaling - p.fMinGlyphScaling;
  float W = fWordSpaceUnits, L = fLetterSpaceUnits;
  float G = endsWithTab ? GetWidth(fTabAreaStart, fTabAreaLength)
                        : fWidthWithoutTrailing - GetXPosition(fTabAreaStart);
  bool grow = e > 0;

  // Word spacing alone.
  float r = grow ? e / (wUp * W + kNudge) : e / (-wDown * W - kNudge);
  if (r <= 1) {
    if (grow)
      fWordSpaceExpansion = wUp * r;
    else
      fWordSpaceCompression = wDown * r;
    return 1;
  }

  // Word spacing at its limit; letter spacing and scaling share the rest
  // in proportion to their room.
  r = grow ? (e - wUp * W) / (lUp * L + sUp * G + kNudge)
           : (e + wDown * W) / (-lDown * L - sDown * G - kNudge);
  if (r <= 1) {
    if (grow) {
      fWordSpaceExpansion = wUp;
      fLetterSpaceExpansion = lUp * r;
      fGlyphScaleExpansion = sUp * r;
    } else {
      fWordSpaceCompression = wDown;
      fLetterSpaceCompression = lDown * r;
      fGlyphScaleCompression = sDown * r;
    }
    return 2;
  }

  // Beyond the host's limits.
  if (grow) {
    fGlyphScaleExpansion = sUp;
    e -= sUp * G;
    if (ZuJustify_Zero(wUp * W)) {
      if (W > 0) {
        fLetterSpaceExpansion = lUp;
        fWordSpaceExpansion = (e - lUp * L) / W;
      } else if (L > 0) {
        fLetterSpaceExpansion = e / L;
      }
    } else {
      float d = lUp * L + wUp * W;
      if (!ZuJustify_Zero(d)) {
        r = e / d;
        if (W != 0) fWordSpaceExpansion = wUp * r;
        if (L != 0) fLetterSpaceExpansion = lUp * r;
      }
    }
  } else {
    fGlyphScaleCompression = sDown;
    e += sDown * G;
    float wordPlus = 0, letterPlus = 0;
    float d = -(wDown * W + lDown * L);
    if (ZuJustify_Zero(d)) {
      if (W > 0)
        wordPlus = 1;
      else if (L > 0)
        letterPlus = 1;
      d = -((wDown + wordPlus) * W + (lDown + letterPlus) * L);
    }
    if (!ZuJustify_Zero(d)) {
      r = e / d;
      if ((wDown + wordPlus) * r > kMaxWordCompression && L != 0) {
        fWordSpaceCompression = kMaxWordCompression;
        fLetterSpaceCompression = (e + kMaxWordCompression * W) / -L;
      } else {
        if (W != 0) fWordSpaceCompression = (wDown + wordPlus) * r;
        if (L != 0) fLetterSpaceCompression = (lDown + letterPlus) * r;
      }
    }
  }

  // The share of the word change that the host's limit covers.
  float delta = fWordSpaceExpansion - fWordSpaceCompression;
  float q = delta > 0 ? wUp / delta : delta < 0 ? -wDown / delta : 0;
  fJustificationBadness = q < 0.25f ? 4 : q < 0.4f ? 3 : q < 0.65f ? 2 : 1;
  return 3;
}

void CalyraImpl::ApplySpacing() {
  if (SetSpacingToFit() == 0) return;
  float wordDelta = fWordSpaceExpansion - fWordSpaceCompression;
  float letterDelta = fLetterSpaceExpansion - fLetterSpaceCompression;
  float scaleDelta = fGlyphScaleExpansion - fGlyphScaleCompression;
  int first = GetFirstGlyphIndexInTabArea(), last = GetLastGlyphIndexInTabArea();
  int n = fStrikes.Size();
  int end = fTabAreaStart + fTabAreaLength - fTabAreaTrailing;
  if (end > n) end = n;
  float acc = 0, baseSpacing = 0;
  int lastSegment = -1;
  int i = fTabAreaStart < 0 ? 0 : fTabAreaStart;
  for (; i < end; ++i) {
    float w = GetWidth(i, 1);
    fStrikes[i].fX += acc;
    if (i >= fJustificationData.Size()) continue;
    const JustificationData& record = fJustificationData[i];
    if (record.fCharType == kCalyraCharMark)
      fStrikes[i].fX -= baseSpacing;
    else
      baseSpacing = 0;
    if (record.fCharType == kCalyraCharWordSpace) acc += record.fSpaceWidth * wordDelta;
    if (record.GetsLetterSpacing() && record.fAdvance != 0 && i < n - fTrailingCount) {
      if (TakesLetterSpacing(i, first, last)) {
        baseSpacing = record.fSpaceWidth * letterDelta;
        acc += baseSpacing;
      }
      if (i < fGlyphWidths.Size()) fGlyphWidths[i] *= 1 + scaleDelta;
      int segment = record.fSegment;
      if (segment >= 0 && segment != lastSegment && scaleDelta != 0 &&
          segment < fSegments.Size()) {
        lastSegment = segment;
        const ProprietarySegment& s = fSegments[segment];
        for (int k = 0; k < s.fGlyphCount; ++k) {
          int at = s.fFirstStrike + k;
          if (at >= 0 && at < fSegmentStrikes.Size()) fSegmentStrikes[at].fX *= 1 + scaleDelta;
        }
      }
      acc += w * scaleDelta;
    }
  }
  for (; i < n; ++i) fStrikes[i].fX += acc;
  fWidth += acc;
  fWidthWithoutTrailing = fWidth - fTrailingWidth;
  // In thousandths, like the parameter it starts from.
  fAppliedLetterSpacing = fJustificationParams.fOptLetterSpacing + 1000 * letterDelta;
}

void CalyraImpl::ConstrainTrailingSpaces() {
  // Without a target from the host the working width is the line's own
  // width, which the trailing spaces would always overflow.
  if (fJustificationWidth == 0 || fHostJustificationWidth == 0) return;
  float extra;
  switch (GetJustificationAlign()) {
    case 0x2000:
      extra = -fTrailingWidth;
      break;
    case 0x4000:
      extra = (fJustificationWidth - fWidth) / 2;
      break;
    default:
      extra = fJustificationWidth - fWidth;
      break;
  }
  int n = fStrikes.Size();
  if (fTrailingCount <= 0 || fTrailingCount > n || !(extra < 0) || !(fTrailingWidth > 0)) return;
  int start = n - fTrailingCount;
  float x0 = fStrikes[start].fX;
  // A line that overflows by more than its trailing width gives the
  // trailing spaces no width rather than a reversed one.
  float ratio = (fTrailingWidth + extra) / fTrailingWidth;
  if (ratio < 0) ratio = 0;
  for (int i = start + 1; i < n; ++i) fStrikes[i].fX = (fStrikes[i].fX - x0) * ratio + x0;
  fWidth = (fWidth - x0) * ratio + x0;
  fTrailingWidth = ratio == 0 ? 0 : fWidth - fWidthWithoutTrailing;
}
