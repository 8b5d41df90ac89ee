// What every font class can do for positioning without tables of its own:
// pair kerning through the host's style callbacks, and a geometric mark
// placement from glyph boxes, the engine's placement rule for each base and
// mark, and a table of vertical gaps.
#include <cmath>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"

namespace {

// A NaN or infinity from a callback, the font or a division becomes 0 before it is stored.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

void* At(void** array, int count, int i) {
  return array && i >= 0 && i < count ? array[i] : nullptr;
}

}  // namespace

// Four gaps per set (above, below, second above, second below), in em.
const float gDiacGaps[16] = {
    0.2f,  0.2f,  0.5f, 0.5f,  //
    0.2f,  0.2f,  0.4f, 0.4f,  //
    0.15f, 0.15f, 0.3f, 0.3f,  //
    0.1f,  0.1f,  0.2f, 0.2f,
};

// Kerns the last glyph of one run against the first of the next and stores the result on first2. A
// refusal by the client leaves the earlier offset standing, unlike in GetOneRunKerning, which then
// writes zeros.
void CalyraFont::GetTwoRunsKerning(CalyraImpl* impl, CalyraOutputRun& run1, int last1,
                                   CalyraOutputRun& run2, int first2) {
  if (!impl) return;
  if ((run1.fLevel & 1) != (run2.fLevel & 1)) return;
  CalyraStyleClientControl* client = impl->GetStyleClientControl();
  int n = impl->GetNumStrikes();
  if (!client || last1 < 0 || last1 >= n || first2 < 0 || first2 >= n) return;
  float h = 0, v = 0;
  ZuFontDict* font2 = impl->GetActualFontDict(run2, h, v);
  float x = 0, y = 0;
  ZuRealGlyphPoint* s = impl->GetStrikes();
  void* endStyle = At(impl->GetEndStyles(), impl->GetUnicodeSize(), last1);
  if (client->GetPairKerning(endStyle, s[last1].fGlyphID, run2.fStyle, s[first2].fGlyphID,
                             run1.fLevel & 1, x, y, fDict, font2))
    impl->SetKernOffsets(first2, Finite(x), Finite(y));
}

// Each glyph that is not a mark is paired with the nearest such glyph before it, so kerning
// reaches across marks: for A, mark, V the A-V value lands on V and the mark gets 0. The first
// such glyph has no partner and is left untouched, which keeps what GetTwoRunsKerning may have
// stored there.
void CalyraFont::GetOneRunKerning(CalyraImpl* impl, CalyraOutputRun& run) {
  if (!impl) return;
  CalyraStyleClientControl* client = impl->GetStyleClientControl();
  int n = impl->GetNumStrikes();
  int end = run.fStart + run.fCount;
  if (end > n) end = n;
  ZuRealGlyphPoint* s = impl->GetStrikes();
  int previous = -1;
  for (int i = run.fStart < 0 ? 0 : run.fStart; i < end; ++i) {
    if (IsMark(s[i].fGlyphID)) {
      if (i != run.fStart) impl->SetKernOffsets(i, 0, 0);
      continue;
    }
    if (previous >= 0) {
      float x = 0, y = 0;
      if (!client || !client->GetPairKerning(run.fStyle, s[previous].fGlyphID, nullptr,
                                             s[i].fGlyphID, run.fLevel & 1, x, y, fDict,
                                             nullptr))
        x = y = 0;
      impl->SetKernOffsets(i, Finite(x), Finite(y));
    }
    previous = i;
  }
}

void CalyraFont::PositionCursivity(CalyraImpl*) {}

// Clamps the current run to the strikes that exist and fails unless the strikes and both offset
// arrays are present. The styles, widths, records and saved levels are not tested, so
// PositionMarks goes by their counts before indexing.
bool CalyraFont::GetMarkRun(CalyraImpl* impl, MarkRun& run) {
  if (!impl) return false;
  run.fCount = impl->GetNumStrikes();
  run.fStart = impl->CurrentRunStart();
  run.fEnd = run.fStart + impl->CurrentRunCount();
  if (run.fStart < 0) run.fStart = 0;
  if (run.fEnd > run.fCount) run.fEnd = run.fCount;
  run.fStrikes = impl->GetStrikes();
  run.fDiacX = impl->GetDiacXOffsets();
  run.fDiacY = impl->GetDiacYOffsets();
  run.fStyles = impl->GetStyles();
  run.fStyleCount = impl->GetUnicodeSize();
  run.fWidths = impl->GetGlyphWidths();
  run.fWidthCount = impl->GetGlyphWidthCount();
  run.fRecords = impl->GetJustificationData();
  run.fRecordCount = impl->GetJustificationDataCount();
  run.fSavedLevels = impl->GetSavedLevels();
  run.fSavedLevelCount = impl->GetSavedLevelCount();
  return run.fStrikes && run.fDiacX && run.fDiacY;
}

void CalyraFont::PositionMarks(CalyraImpl* impl) {
  MarkRun run;
  if (!GetMarkRun(impl, run)) return;
  // These names bind by the order of MarkRun's fields, so that struct and this list must change
  // together.
  auto [n, start, end, s, diacX, diacY, styles, styleCount, widths, widthCount, records,
        recordCount, savedLevels, savedLevelCount] = run;
  IZuScript* engine = impl->CurrentScriptObj();
  SubstitutionLog& log = impl->GetLog();
  SubstitutionLog& clusters = impl->GetLogWithInternalClusters();
  int fromToken = impl->GetLogSizeBeforeShaping();
  float hs = impl->GetHSize(), vs = impl->GetVSize();
  IZuFontAccess* access = Access();

  void* lastStyle = nullptr;
  bool styleSeen = false, fontPlaces = false, carried = false;
  int gapSet = 0;
  float g1 = 0, g2 = 0, g3 = 0, g4 = 0;
  for (int i = start; i < end; ++i) {
    float x = 0, y = 0;
    bool substituted = false;
    if (!IsMark(s[i].fGlyphID)) {
      diacX[i] = diacY[i] = 0;
      carried = false;
      continue;
    }
    void* style = At(styles, styleCount, i);
    // styleSeen is needed because null is a possible style: without it a first null would equal
    // lastStyle and leave the gaps at 0.
    if (!styleSeen || style != lastStyle) {
      styleSeen = true;
      lastStyle = style;
      int policy = impl->GetDiacPosPolicy(style);
      // Bit 0x80 turns the geometric placement on, and 0x40 gives it up again if the font class
      // reports kSupportFont. So 0x02 skips the mark, 0x82 places it with gap set 2, and 0xC2 does
      // so only without that support.
      fontPlaces = !(policy & 0x80) ||
                   ((policy & 0x40) &&
                    ProbeBasicSupport(impl->CurrentScript(), kSelMarkPositioning) == kSupportFont);
      gapSet = policy & 3;
      g1 = gDiacGaps[4 * gapSet] * vs;
      g2 = gDiacGaps[4 * gapSet + 1] * vs;
      g3 = gDiacGaps[4 * gapSet + 2] * vs;
      g4 = gDiacGaps[4 * gapSet + 3] * vs;
    }
    if (fontPlaces) continue;

    // The mark's cluster base in the input, and the glyphs it became.
    int h = 0;
    int in = log.OutputToInput(i, h, fromToken);
    SLPosition base(in, h);
    clusters.ToClusterBase(base);
    int c = base.fIndex;
    if (c == in && base.fHundredths == h) {
      diacX[i] = diacY[i] = 0;
      carried = false;
      continue;
    }
    unsigned int baseChar = impl->GetSavedUnicode(c);
    // Hundredths 0 and 100 ask for the two edges of the base character, so a base that became
    // several glyphs is measured from its first to its last.
    I2OMapping m0(c, 0), m1(c, 100);
    log.InputToOutput(m0, fromToken);
    log.InputToOutput(m1, fromToken);
    int first = m0.fOutput.fIndex, firstH = m0.fOutput.fHundredths;
    int last = m1.fOutput.fIndex, lastH = m1.fOutput.fHundredths;
    if (first < start || first >= n) continue;
    if (last >= n) {
      last = n - 1;
      lastH = 100;
    }
    if (last < first) last = first;
    // Marks at the end of the base's output would distort its width, so they are dropped, and the
    // glyph that remains counts to its full edge, 100.
    while (last > first && IsMark(s[last].fGlyphID)) {
      --last;
      lastH = 100;
    }
    int kashida = GetKashidaGlyphID();
    while (first < last && kashida != -1 && s[first].fGlyphID == kashida) ++first;

    // Where the mark stands without kerning; a mark at the line's start
    // stands at its own place.
    float origin = i > 0 ? s[i - 1].fX + (i - 1 < widthCount ? widths[i - 1] : 0) : s[i].fX;
    // An odd saved level is right to left, where the first glyph in order stands rightmost. The
    // ends are swapped to keep baseLeft on the left, and the hundredths are mirrored: 25 and 50
    // become 50 and 75.
    if (c >= 0 && c < savedLevelCount && (savedLevels[c] & 1)) {
      origin = impl->GetPosition(first, 0);
      int t = first;
      first = last;
      last = t;
      int th = firstH;
      firstH = 100 - lastH;
      lastH = 100 - th;
    }
    float baseLeft = impl->GetPositionNoTrailing(first, firstH);
    float baseRight = impl->GetPositionNoTrailing(last, lastH);

    float scale = i < recordCount ? records[i].fScale : 1.0f;
    const ZuFloatRect& box = GetGlyphBBox(s[i].fGlyphID);
    float markLeft = box.fLeft * hs * scale, markRight = box.fRight * hs * scale;
    float markTop = box.fTop * vs * scale, markBottom = box.fBottom * vs * scale;

    float k = 0;
    if (fInstance && access && access->ZuGetPairKern(fInstance, s[last].fGlyphID,
                                                     s[i].fGlyphID, &k)) {
      x = -Finite(k) * hs;
    } else {
      unsigned int markChar = impl->GetSavedUnicode(in);
      int rule = engine ? engine->GetDiacPositionRule(baseChar, markChar) : kDiacCentered;
      // x is a shift from where the mark already stands, hence the subtraction of origin. With a
      // base from 100 to 160, a mark box from 10 to 30 and origin 160, centering gives (260 - 40)
      // / 2 - 160 = -50, which puts the mark's middle at 130.
      switch (rule) {
        case kDiacCentered: x = (baseRight + baseLeft - markRight - markLeft) / 2 - origin; break;
        case kDiacRightOnBaseLeft: x = baseLeft - markRight - origin; break;
        case kDiacLeftOnBaseLeft: x = baseLeft - markLeft - origin; break;
        case kDiacRightOnBaseRight: x = baseRight - markRight - origin; break;
        case kDiacLeftOnBaseRight: x = baseRight - markLeft - origin; break;
        case kDiacCenteredOnOrigin: x = (markRight + markLeft) / -2; break;
        case kDiacEngineDecides:
          // A null engine selects kDiacCentered, so this case is reached only with an engine.
          engine->SubstituteDiacritic(baseChar, markChar, i, end, this, carried, substituted);
          x = 0;
          break;
        default: x = 0; break;
      }
    }

    // Gap set 0 leaves y at 0, so the first row of gDiacGaps moves nothing here.
    if (gapSet != 0 && engine && engine->HasFeature(IZuScript::FitMarksToBase)) {
      const ZuFloatRect& b1 = GetGlyphBBox(s[first].fGlyphID);
      float baseTop = b1.fTop * vs, baseBottom = b1.fBottom * vs;
      if (last != first) {
        const ZuFloatRect& b2 = GetGlyphBBox(s[last].fGlyphID);
        baseTop = std::min(baseTop, b2.fTop * vs);
        baseBottom = std::min(baseBottom, b2.fBottom * vs);
      }
      if (markBottom + markTop < baseTop + baseBottom) {
        // Above the base. A denominator of 0 takes the simple branch.
        float d = markBottom + g1;
        // A mark already clear of the base keeps part of its distance, with a gap between g1 and
        // g3. For g1 = 2, g3 = 4, baseTop = -5 and markBottom = -12, r is 0.5 and y is 4, so the
        // mark's bottom ends at -8, a gap of 3.
        if (markBottom < baseTop - g1 && d != 0) {
          float r = baseTop / d;
          y = r * (baseTop - g1 - markBottom) + (1 - r) * (baseTop - g3 - markBottom);
        } else {
          y = baseTop - g1 - markBottom;
        }
      } else {
        float d = markTop - g2;
        // The same blend downward, between g2 and g4. A base whose bottom is at 0 gives r = 0, so
        // the full g4 applies.
        if (baseBottom + g2 < markTop && d != 0) {
          float r = baseBottom / d;
          y = r * (baseBottom + g2 - markTop) + (1 - r) * (baseBottom + g4 - markTop);
        } else {
          y = baseBottom + g2 - markTop;
        }
      }
    }
    diacX[i] = Finite(x);
    diacY[i] = Finite(y);
    carried = substituted;
  }
}
