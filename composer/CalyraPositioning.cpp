// Base positioning: the strikes of a shaped line laid side by side from
// their advances, with the word and letter spacing the style and the
// justification settings ask for, slanted advances of skewed styles,
// baseline shifts, pair kerning between and inside runs, the trailing white
// space, and the ideal positions that justification aims at. Also the
// position accessors that the tab, justification and font code use.
#include <cmath>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuNumeric.h"
#include "zuvari/Zuvari.h"

namespace {

constexpr int kPositioningRunFlags = 0x6A;
// Sits below kCalyraNaturalWidth (1e21), so a record asking for its natural width fails
// IsGivenWidth, while 0 passes as a real, given width.
constexpr float kGivenWidthLimit = 1e20f;

// Values from the host's style client and the external engine pass through here, because one NaN
// or infinity in a running sum would spoil every later position.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

bool IsGivenWidth(float advance) {
  return advance > -kGivenWidthLimit && advance < kGivenWidthLimit;
}

}  // namespace

// --- position accessors ---

float CalyraImpl::GetXPosition(int i) const {
  // An index outside the strikes, negative ones included, means the line's end, so GetXPosition(n)
  // is the line width. SetXPosition follows the same rule.
  if (i >= 0 && i < fStrikes.Size()) return fStrikes[i].fX;
  return fWidth;
}

void CalyraImpl::SetXPosition(int i, float x) {
  if (i >= 0 && i < fStrikes.Size())
    fStrikes[i].fX = x;
  else
    fWidth = x;
}

void CalyraImpl::MoveXPosition(int i, float dx) {
  SetXPosition(i, GetXPosition(i) + dx);
}

// Answers 0 out of range, unlike GetXPosition. The line's end is a stored entry here, because a
// full pass gives fIdealX one entry more than there are strikes.
float CalyraImpl::GetIdealXPosition(int i) const {
  return i >= 0 && i < fIdealX.Size() ? fIdealX[i] : 0.0f;
}

// The end moves even when from lies past the last strike. fTrailingWidth is kept, so the width
// without trailing space changes by the same dx.
void CalyraImpl::HorizontalShift(int from, float dx) {
  if (from < 0) from = 0;
  for (int i = fStrikes.Size() - 1; i >= from; --i) fStrikes[i].fX += dx;
  fWidth += dx;
  fWidthWithoutTrailing = fWidth - fTrailingWidth;
}

void CalyraImpl::IdealHorizontalShift(int from, float dx) {
  if (from < 0) from = 0;
  for (int i = from; i < fIdealX.Size(); ++i) fIdealX[i] += dx;
}

// Only stores the offset. Strikes move when ComputeBasePositions sums the arrays at its close, so
// an offset added after that has no effect on positions by itself. Index n, the line's end, is
// accepted.
void CalyraImpl::AddKernOffsets(int i, float x, float y) {
  if (i < 0 || i >= fKernXOffsets.Size() || i >= fKernYOffsets.Size()) return;
  fKernXOffsets[i] += fGlyphScale * Finite(x);
  fKernYOffsets[i] += fGlyphScale * Finite(y);
}

void CalyraImpl::SetKernOffsets(int i, float x, float y) {
  if (i < 0 || i >= fKernXOffsets.Size() || i >= fKernYOffsets.Size()) return;
  fKernXOffsets[i] = fGlyphScale * Finite(x);
  fKernYOffsets[i] = fGlyphScale * Finite(y);
}

int CalyraImpl::GetJustificationAlign() const {
  // The shift by 2 brings the second alignment onto the bit positions of the first, so callers
  // compare one set of values: 0x1800 becomes 0x6000.
  if (fLastTabFlag) return int((fJustificationPolicy & kZuJustSecondAlignMask) << 2);
  return int(fJustificationPolicy & kZuJustAlignMask);
}

// --- spacing ---

void CalyraImpl::ComputeSpacing(void* style) {
  // The result is cached for one style. A null style does not count as cached and is computed on
  // each call.
  if (fSpacingStyle && style == fSpacingStyle) return;
  float h = fHSize;
  float letter = fJustificationParams.fOptLetterSpacing / 1000;
  float tracking = fStyleClient ? Finite(fStyleClient->GetStyleTracking(style)) : 0;
  float s = 0;
  if (fRunFont) {
    // When an external engine shapes the joining forms, the space width comes from that engine in
    // thousandths. Without its width function s stays 0, and the word spacings below become 0 too.
    if (fRunFont->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJoiningForms) !=
        IZuFont::kSupportExternalEngine)
      s = h * fRunFont->GetSpaceGlyphWidth();
    else if (g_OKAFuncPtrs.OKAGetSpaceWidth)
      s = h * Finite(g_OKAFuncPtrs.OKAGetSpaceWidth(GetOKAContext()) / 1000);
  }
  // Tracking is always in ems; the optical letter spacing is in ems or in space widths. With size
  // 20, a space of 5, letter 0.05 and tracking 0.01, the em case gives 0.06 * 20 = 1.2 and the
  // other 0.25 + 0.2 = 0.45.
  if (fJustificationParams.fInEms & 0xFF)
    fLetterSpacing = (letter + tracking) * h;
  else
    fLetterSpacing = letter * s + tracking * h;
  fWordSpacing = fJustificationParams.fOptWordSpacing * s;
  fMinWordSpacing = fJustificationParams.fMinWordSpacing * s;
  fSpacingStyle = style;
}

// Places glyphs from pen and leaves pen[0] after the last one. Callers rely on that: the last
// glyph's advance is pen[0] less its fX, as no next strike in the run can give it.
void CalyraImpl::GetGlyphLocations(ZuRealGlyphPoint* strikes, int count, float* pen) {
  if (!strikes || !pen || count <= 0) return;
  float scale = fHSize * fGlyphScale;
  int space = fRunFont ? fRunFont->GetSpaceGlyphID() : -1;
  float spaceAdvance = 0;
  if (fRunFont) {
    if (fRunFont->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelJoiningForms) !=
        IZuFont::kSupportExternalEngine)
      spaceAdvance = scale * fRunFont->GetSpaceGlyphWidth();
    else if (g_OKAFuncPtrs.OKAGetSpaceWidth)
      spaceAdvance = scale * Finite(g_OKAFuncPtrs.OKAGetSpaceWidth(GetOKAContext()) / 1000);
  }
  for (int k = 0; k < count; ++k) {
    strikes[k].fX = pen[0];
    strikes[k].fY = pen[1];
    int g = strikes[k].fGlyphID;
    if (space != -1 && g == space)
      pen[0] += spaceAdvance;
    else if (fRunFont)
      pen[0] += scale * fRunFont->GetGlyphInfo(g)->GetWidth();
  }
}

float CalyraImpl::OpticalAdjustment(int glyph, bool left) {
  if ((fBaseLevel & 1) || !fStyleClient) return 0;
  if (glyph < 0 || glyph >= fStrikes.Size()) return 0;
  unsigned int ch = glyph < fUnicodes.Size() ? fUnicodes[glyph] : 0;
  // Glyphs from U+0590 to U+07FF, the range that holds Hebrew and Arabic, hang no optical margin
  // even in a left-to-right line.
  if (ch >= 0x0590 && ch <= 0x07FF) return 0;
  void* style = glyph < fStyles.Size() ? fStyles[glyph] : nullptr;
  int id = fStrikes[glyph].fGlyphID;
  return Finite(left ? fStyleClient->GetLeftOpticalMargin(style, id)
                     : fStyleClient->GetRightOpticalMargin(style, id));
}

// --- the visual ends ---

namespace {
bool Odd(const ZuVector<uint8_t>& levels, int i) {
  return i >= 0 && i < levels.Size() && (levels[i] & 1);
}
uint8_t LevelAt(const ZuVector<uint8_t>& levels, int i) {
  return i >= 0 && i < levels.Size() ? levels[i] : 0;
}
}  // namespace

// Finds the strike at the line's left edge. Strikes are in logical order, so in a left-to-right
// line a leading right-to-left run has its last glyph there: levels 1 1 1 0 give index 2.
// fTrailingCount must be current, since a right-to-left line starts the search before the trailing
// spaces.
int CalyraImpl::GetFirstGlyphIndex() {
  int n = fStrikes.Size();
  int i;
  if (!(fBaseLevel & 1)) {
    i = 0;
    while (i < n - 1 && Odd(fLevels, i) && Odd(fLevels, i + 1)) ++i;
  } else {
    i = n - fTrailingCount - 1;
    while (i >= 1 && !Odd(fLevels, i) && !Odd(fLevels, i - 1)) --i;
  }
  // A mark cannot stand for the edge, so the search steps back to its base.
  while (i >= 1 && i < fJustificationData.Size() &&
         fJustificationData[i].fCharType == kCalyraCharMark)
    --i;
  return i;
}

// The mirror of GetFirstGlyphIndex, for the right edge: levels 0 0 1 1 with no trailing spaces
// give index 2, the first glyph of the closing right-to-left run. An empty left-to-right line
// gives -1.
int CalyraImpl::GetLastGlyphIndex() {
  int n = fStrikes.Size();
  int i;
  if (!(fBaseLevel & 1)) {
    i = n - fTrailingCount - 1;
    while (i >= 1 && LevelAt(fLevels, i) != 0 && LevelAt(fLevels, i - 1) != 0) --i;
  } else {
    i = 0;
    while (i < n - 1 && !Odd(fLevels, i) && !Odd(fLevels, i + 1)) ++i;
  }
  while (i >= 1 && i < fJustificationData.Size() &&
         fJustificationData[i].fCharType == kCalyraCharMark)
    --i;
  return i;
}

// Marks are passed over because the join is between base letters. The answer is 0 at the end of
// the line as well as for a letter that does not join.
int CalyraImpl::ConnectionAfter(int i) const {
  for (int k = i + 1; k < fJustificationData.Size(); ++k)
    if (fJustificationData[k].fConnection != JustificationData::kConnectionMark)
      return fJustificationData[k].fConnection;
  return 0;
}

// --- kerning between and inside runs ---

void CalyraImpl::GetTwoRunsKerning(CalyraOutputRun& previous, int previousGlyph,
                                   CalyraOutputRun& run, int glyph) {
  IZuFontCache* cache = Cache();
  if (!cache || previousGlyph < 0 || previousGlyph >= fStrikes.Size()) return;
  // Font and style are those of the previous run, so its font decides the kerning across the
  // boundary.
  void* style = previousGlyph < fStyles.Size() ? fStyles[previousGlyph] : nullptr;
  float h = 0, v = 0;
  ZuFontDict* handle = GetActualFontDict(previous.fCompIndex, style, h, v);
  CalyraFont* font = handle ? cache->GetFont(handle) : nullptr;
  if (font) font->GetTwoRunsKerning(this, previous, previousGlyph, run, glyph);
}

void CalyraImpl::GetOneRunKerning(CalyraOutputRun& run) {
  IZuFontCache* cache = Cache();
  if (!cache) return;
  // Works on a copy, since the run may be lengthened below and the caller still needs its own
  // count.
  CalyraOutputRun r = run;
  int next = r.fStart + r.fCount;
  float h = 0, v = 0;
  ZuFontDict* handle = GetActualFontDict(r, h, v);
  // Takes in the first glyph of the next run when level, font and sizes agree and the styles allow
  // it, so the pair across the boundary is kerned too. A run of 3 glyphs at index 4 then covers 4
  // to 7.
  if (next >= 0 && next < fStrikes.Size() && next < fLevels.Size() &&
      fLevels[next] == r.fLevel && next < fStyles.Size() && next < fCompIndexes.Size() &&
      fStyleClient && fStyleClient->StylesAllowKerning(r.fStyle, fStyles[next])) {
    float nh = 0, nv = 0;
    ZuFontDict* nextHandle = GetActualFontDict(fCompIndexes[next], fStyles[next], nh, nv);
    if (nextHandle == handle && nh == h && nv == v) ++r.fCount;
  }
  if (r.fCount <= 1 || !handle) return;
  if (CalyraFont* font = cache->GetFont(handle)) font->GetOneRunKerning(this, r);
}

// --- the pass ---

void CalyraImpl::ComputeBasePositions(bool full, int from) {
  // A full pass starts at 0 and rebuilds trailing count, margins and ideal positions. A partial
  // one resumes at from and leaves those three as they are.
  int n = fStrikes.Size();
  if (full) from = 0;
  if (from < 0) from = 0;
  if (from > n) from = n;
  int method = int(fJustificationPolicy & kZuJustMethodMask);
  float pen[2] = {0, 0};
  if (full) {
    ResetSpacing();
    fTrailingCount = 0;
    if (fTrailingSpacesFlag) {
      for (int i = n - 1; i >= 0 && i < fJustificationData.Size(); --i) {
        uint8_t& type = fJustificationData[i].fCharType;
        // Spaces already marked as trailing are accepted too, so a second full pass counts the
        // same ones again.
        if (type != kCalyraCharWordSpace && type != kCalyraCharTrailingSpace) break;
        type = kCalyraCharTrailingSpace;
        ++fTrailingCount;
      }
    }
  } else {
    pen[0] = GetIdealXPosition(from);
  }

  // Must follow the trailing count above, which both searches use to skip the trailing spaces.
  int first = GetFirstGlyphIndex(), last = GetLastGlyphIndex();
  if (full && method != 0) {
    if (first < 0 || last < 0 || n == 0) {
      fLeftOpticalMargin = fRightOpticalMargin = 0;
    } else {
      bool odd = fBaseLevel & 1;
      fLeftOpticalMargin = OpticalAdjustment(odd ? last : first, true);
      fRightOpticalMargin = OpticalAdjustment(odd ? first : last, false);
      // A width of 0 means none was set and has to stay 0 for the test near the end. Otherwise
      // margins of -2 and -3 turn 300 into 305.
      if (fJustificationWidth != 0)
        fJustificationWidth -= fLeftOpticalMargin + fRightOpticalMargin;
    }
  }

  // One entry more than there are strikes in every per-glyph array this
  // pass writes: the line's end.
  InitOutputRunEnum(from);
  if ((full && fIdealX.Resize(n + 1) != 0) || fKernXOffsets.Resize(n + 1) != 0 ||
      fKernYOffsets.Resize(n + 1) != 0 || fGlyphWidths.Resize(n + 1) != 0 ||
      fDistDiacShifts.Resize(n + 1) != 0) {
    Fail(kZuErrNoMemory);
    return;
  }
  // Offsets are added to, not replaced, by AddKernOffsets, so what an earlier pass left from here
  // on must be cleared or it would count twice.
  for (int i = from; i <= n; ++i) {
    fKernXOffsets[i] = fKernYOffsets[i] = fGlyphWidths[i] = 0;
    fDistDiacShifts[i] = ZuKernPtAndKind(0, 0, 0);
  }
  if (full)
    for (int i = 0; i <= n; ++i) fIdealX[i] = 0;

  // Two running sums of what spacing adds to the natural advances. They part where letters join:
  // the ideal line takes the letter spacing there, while the actual one leaves it out so that no
  // gap opens in the join.
  float actualExtra = 0, idealExtra = 0;
  CalyraOutputRun previousRun{};
  int previousBase = -1, lastWordSpace = 0;
  float baseSpacing = 0;
  int trailingStart = n - fTrailingCount;
  ZuRealGlyphPoint* s = fStrikes.PeekArray();
  CalyraOutputRun run;
  while (!Failed() && NextOutputRun(run, kPositioningRunFlags)) {
    int lastBase = -1;
    PrepareRun(run);
    if (Failed() || !fRunFont) break;
    if (g_OKAFuncPtrs.OKASetExkh)
      if (void* context = GetOKAContext())
        g_OKAFuncPtrs.OKASetExkh(context, GetOKAKerningSetting(fStyle, kZuAttrOuterKernH, 180));
    int start = run.fStart, end = run.fStart + run.fCount;
    if (end > n) end = n;
    if (end > fJustificationData.Size()) end = fJustificationData.Size();

    if (run.fSegment >= 0 && run.fSegment < fSegments.Size()) {
      PositionSegmentRun(run, start, end, full, pen, actualExtra, idealExtra, previousRun,
                         previousBase, lastBase, lastWordSpace, trailingStart);
    } else {
      CleanupFakedGlyphs();
      CleanupMarkerGlyphs();
      CheckGlyphTypes();
      if (end > start) GetGlyphLocations(s + start, end - start, pen);

      // Skew: each advance widens by what the slanted glyph box needs.
      void* firstStyle = start < fStyles.Size() ? fStyles[start] : nullptr;
      float theta = fStyleClient ? Finite(fStyleClient->GetStyleSkew(firstStyle)) : 0;
      // Without the font's italic box there is no slant to measure.
      ZuFloatRect box{0, 0, 0, 0};
      IZuFontAccess* access = theta != 0 ? Access() : nullptr;
      if (access && end > start && access->ZuGetICFBox(fRunFont->GetDict(), &box)) {
        // y grows downward, so the box top is negative and the sign is turned to give a positive
        // height.
        float height = -(fVSize * Finite(box.fTop));
        float phi = theta * -0.017453292f;
        float acc = 0;
        for (int i = start; i < end; ++i) {
          float a = (i + 1 < end ? s[i + 1].fX : pen[0]) - s[i].fX;
          float d = std::sqrt(a * a + height * height);
          float alpha = a == 0 ? 1.5707964f : std::atan(height / a);
          // Takes the wider of the two box diagonals once slanted. A 10 by 10 box at 10 degrees
          // needs 9.85 + 1.74 = 11.58, so extra is 1.58.
          float extra = std::max(std::fabs(std::cos(alpha + phi)) * d,
                                 std::fabs(std::cos(phi - alpha)) * d) -
                        a;
          s[i].fX += acc;
          acc += extra;
          // The loop below adds the widened advance, so taking extra off here leaves the unslanted
          // width: -1.58 + 11.58 = 10.
          fGlyphWidths[i] -= extra;
        }
        pen[0] += acc;
      }

      float shift = 0;
      if (fStyleClient) {
        int baseline = fStyleClient->GetStyleBaselinePosition(run.fStyle);
        if (baseline == 2) shift = GetSubscriptShift(run.fStyle) * fVSize;
        else if (baseline == 1) shift = GetSuperscriptShift(run.fStyle) * -fVSize;
        shift = Finite(shift);
      }

      for (int i = start; i < end; ++i) {
        JustificationData& record = fJustificationData[i];
        // Read before this strike moves. The next strike still has its unspaced position, so the
        // difference is free of the sums.
        float a = (i + 1 < end ? s[i + 1].fX : pen[0]) - s[i].fX;
        fGlyphWidths[i] += a;
        if (full) fIdealX[i] = s[i].fX + idealExtra;
        s[i].fX += method == 0 ? idealExtra : actualExtra;
        s[i].fY += shift;
        float actualAdvance = a, idealAdvance = a;
        ComputeSpacing(i < fStyles.Size() ? fStyles[i] : nullptr);
        if (record.fCharType != kCalyraCharMark) {
          baseSpacing = 0;
          // Done once per run, at its first glyph that is not a mark; clearing previousBase stops
          // the later glyphs from being kerned against it again.
          if (previousBase >= 0) {
            GetTwoRunsKerning(previousRun, previousBase, run, i);
            previousBase = -1;
          }
          lastBase = i;
          int joined = ConnectionAfter(i);
          if (IsGivenWidth(record.fAdvance))
            actualAdvance = idealAdvance = fGlyphWidths[i] = record.fAdvance;
          // Comes after the given width and overrides it. Trailing spaces have another type by now
          // and keep their natural or given advance.
          if (record.fCharType == kCalyraCharWordSpace) {
            actualAdvance = idealAdvance = fWordSpacing;
            if (i < trailingStart) lastWordSpace = i;
          }
          // True where the glyph's far side is the line's edge, so letter spacing there would only
          // indent the edge.
          bool visualEnd = (i == first && Odd(fLevels, i)) || (i == last && !Odd(fLevels, i));
          if (record.GetsLetterSpacing() && record.fAdvance != 0 && i < trailingStart &&
              !visualEnd) {
            idealAdvance += fLetterSpacing;
            if (joined == 0 || record.fCharType == kCalyraCharWordSpace) {
              actualAdvance += fLetterSpacing;
              baseSpacing = fLetterSpacing;
            }
          }
        } else {
          if (fZeroMarkSpacing) actualAdvance = idealAdvance = fGlyphWidths[i] = 0;
          // The mark's position already includes the letter spacing put after its base; taking it
          // back keeps the mark over the base.
          s[i].fX -= baseSpacing;
        }
        // The pen already holds the natural advance, so only the difference is added: a space of 5
        // set to 6 adds 1.
        actualExtra += actualAdvance - a;
        idealExtra += idealAdvance - a;
      }
      GetOneRunKerning(run);
    }
    // A run made only of marks leaves the previous base in place, so the next run is kerned
    // against the letter before the marks.
    if (lastBase >= 0) {
      previousRun = run;
      previousBase = lastBase;
    }
  }
  if (Failed()) return;

  fWidth = pen[0] + (method == 0 ? idealExtra : actualExtra);
  if (full) fIdealX[n] = pen[0] + idealExtra;

  // Kerning offsets accumulate: each moves its glyph and all after it.
  // The entry at n belongs to no strike: what changes the last glyph's
  // advance moves the line's end.
  float kx = 0, ky = 0;
  for (int i = from; i < n; ++i) {
    kx += fKernXOffsets[i];
    ky += fKernYOffsets[i];
    s[i].fX += kx;
    s[i].fY += ky;
    if (full) fIdealX[i] += kx;
  }
  kx += Finite(fKernXOffsets[n]);
  fWidth += kx;
  if (full) fIdealX[n] = pen[0] + idealExtra + kx;

  if (full)
    fTrailingWidth = fTrailingCount > 0 ? fWidth - GetXPosition(n - fTrailingCount) : 0;
  fWidthWithoutTrailing = fWidth - fTrailingWidth;

  int tab = full ? ComputeTabWidths() : 0;
  // The signs are laid out once, by the first full pass; every later pass
  // lays them again from the segment strikes that layout wrote.
  if (full && !fSignsLaidOut) {
    SanahLayout();
    EndOfAyahLayout();
    fSignsLaidOut = true;
  }
  // Must be set before GetJustificationAlign is called below, which picks the second alignment
  // when it is true.
  fLastTabFlag = lastWordSpace < 1 || lastWordSpace < tab;

  if (!full || method == 0) return;
  int m = n - fTrailingCount;
  // Without a set width the line's own ideal width, less trailing spaces, becomes the width to
  // justify to.
  if (fJustificationWidth <= 0) {
    fJustificationWidth = fIdealX[m];
    return;
  }
  // Counts the gaps after the tab. With tab -1 and m = 5 there are 4, one fewer than the glyphs.
  int slots = m - tab - 2;
  if (slots <= 0) return;
  float delta = fJustificationWidth - GetDeltaIdealWidth(0, m);
  int align = GetJustificationAlign();
  // A line too long for its width is squeezed through the gaps whatever its alignment. Only the
  // ideal positions move from here on; the strikes keep their base positions.
  if (align == 0x6000 || delta / slots < 0) {
    auto given = [this](int i) {
      return i >= 0 && i < fJustificationData.Size() &&
             IsGivenWidth(fJustificationData[i].fAdvance);
    };
    for (int i = tab + 1; i < m - 1; ++i)
      if (given(i)) --slots;
    // With every glyph in the range at a given width nothing can take a share, and the division
    // below would be by zero.
    if (slots == 0) return;
    float share = delta / slots, acc = 0;
    int i = tab + 1;
    for (; i < m - 1; ++i) {
      if (i < 0) continue;
      fIdealX[i] += acc;
      // A given width passes the sum on unchanged. With delta 6, m = 5, tab -1 and glyph 1 given,
      // share is 2 and the glyphs move by 0, 2, 2, 4 and 6.
      if (!given(i)) acc += share;
    }
    for (; i <= n; ++i)
      if (i >= 0) fIdealX[i] += acc;
  } else if (tab >= 0 && (align == 0x2000 || align == 0x4000)) {
    // The text after the tab moves as a block, by all of the free room or by half: 10 or 5 when
    // delta is 10.
    float d = align == 0x2000 ? delta : delta / 2;
    for (int i = tab + 1; i <= n; ++i) fIdealX[i] += d;
  }
}
