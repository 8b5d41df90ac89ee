// Mark offsets: after positioning, each run's font places its marks over
// their bases; the composer adds the user's per-style mark offsets, takes
// the advances away from marks (their drawn places stay) and reports the
// glyph classes. Also the two pen-position queries the font classes use to
// measure a base.
#include <cmath>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"

namespace {
constexpr int kMarkRunFlags = 10;
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

float CalyraImpl::GetPositionNoTrailing(int i, int percent) const {
  float w = i >= 0 && i < fGlyphWidths.Size() ? fGlyphWidths[i] : 0;
  return GetXPosition(i) + percent * w / 100;
}

float CalyraImpl::GetPosition(int i, int percent) const {
  float x = GetXPosition(i);
  float next = i + 1 < fStrikes.Size() ? GetXPosition(i + 1) : fWidth;
  float advance = next - x;
  if (percent == 100) return x + advance;
  float w = i >= 0 && i < fGlyphWidths.Size() ? fGlyphWidths[i] : 0;
  return x + advance - w + percent * w / 100;
}

void CalyraImpl::ComputeMarkOffsets(bool markOffsets) {
  int n = fStrikes.Size();
  InitOutputRunEnum();
  if (fDiacXOffsets.Resize(n) != 0 || fDiacYOffsets.Resize(n) != 0 ||
      fGlyphClasses.Resize(n) != 0) {
    Fail(kZuErrNoMemory);
    return;
  }
  for (int i = 0; i < n; ++i) {
    fDiacXOffsets[i] = fDiacYOffsets[i] = 0;
    fGlyphClasses[i] = 0;
  }
  bool placed = false;
  for (int i = 0; i < n && i < fDistDiacShifts.Size() && !placed; ++i)
    placed = fDistDiacShifts[i].fKind == ZuKernPtAndKind::kPlacement;
  if (!markOffsets && !placed) return;

  // A base glyph the font's kerning placed is drawn at that placement, and
  // the marks after it follow it, as offsets of their own, which leave the
  // advances alone. A host that asks for no offsets gets the placements in
  // the strike positions instead.
  auto placeBases = [this](int start, int end, bool asOffsets) {
    float cx = 0, cy = 0;
    float sx = fHSize * fGlyphScale, sy = fVSize * fGlyphScale;
    for (int i = start; i < end; ++i) {
      if (!fRunFont->IsMark(fStrikes[i].fGlyphID)) {
        bool has = i < fDistDiacShifts.Size() &&
                   fDistDiacShifts[i].fKind == ZuKernPtAndKind::kPlacement;
        cx = has ? Finite(fDistDiacShifts[i].fX * sx) : 0;
        cy = has ? Finite(fDistDiacShifts[i].fY * sy) : 0;
      }
      if (cx == 0 && cy == 0) continue;
      if (asOffsets) {
        fDiacXOffsets[i] += cx;
        fDiacYOffsets[i] += cy;
      } else {
        fStrikes[i].fX += cx;
        fStrikes[i].fY += cy;
      }
    }
  };

  CalyraOutputRun run;
  while (!Failed() && NextOutputRun(run, kMarkRunFlags)) {
    PrepareRun(run);
    if (Failed() || !fRunFont) break;
    int start = fRunStart, end = fRunStart + fRunCount;
    if (start < 0) start = 0;
    if (end > n) end = n;
    if (!markOffsets) {
      placeBases(start, end, false);
      continue;
    }
    fRunFont->PositionMarks(this);
    // The font may have left anything in the offsets.
    for (int i = start; i < end; ++i) {
      fDiacXOffsets[i] = Finite(fDiacXOffsets[i]);
      fDiacYOffsets[i] = Finite(fDiacYOffsets[i]);
    }
    if (placed) placeBases(start, end, true);
    bool userOffsets = !(fScriptObj && fScriptObj->HasFeature(IZuScript::NoUserMarkOffsets));
    void* lastStyle = nullptr;
    bool styleSeen = false;
    float dx = 0, dy = 0;
    // Marks are walked from the last of a run of marks to the first, so
    // that taking one mark's advance away does not hand it to the mark
    // before it: every mark keeps its drawn place and none keeps an advance.
    for (int i = end - 1; i >= start; --i) {
      GlyphInfo* info = fRunFont->GetGlyphInfo(fStrikes[i].fGlyphID);
      fGlyphClasses[i] = info->GetGlyphClass();
      bool mark = userOffsets &&
                  ((i < fJustificationData.Size() &&
                    fJustificationData[i].fCharType == kCalyraCharMark) ||
                   info->IsDiac());
      if (!mark) continue;
      void* style = i < fStyles.Size() ? fStyles[i] : nullptr;
      if (!styleSeen || style != lastStyle) {
        float x = 0, y = 0;
        GetDiacUserOffsets(style, x, y);
        dx = fHSize * Finite(x) / 1000;
        dy = fVSize * Finite(y) / 1000;
        lastStyle = style;
        styleSeen = true;
      }
      fDiacXOffsets[i] += dx;
      fDiacYOffsets[i] -= dy;
      // Right to left a glyph is drawn where the strike after it stands,
      // so moving the mark's strike moves the glyph before it, not the
      // mark: its offset stays. A mark that begins its run (a pre-base
      // vowel sign the font classes as a mark, at the line's start or
      // after another script) has no glyph before it to take its advance:
      // it keeps it, as the line's last strike does. Moved, its strike
      // would stand off the run's start, and the visual runs, which start
      // at their first strike, would draw the whole run a mark's width
      // too far back.
      if (i + 1 < n && i > start) {
        float a = fStrikes[i + 1].fX - fStrikes[i].fX;
        if (a != 0) {
          if (!(fLevel & 1)) fDiacXOffsets[i] -= a;
          fStrikes[i].fX += a;
        }
      }
    }
  }
}
