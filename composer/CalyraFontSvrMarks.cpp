// Mark placement for legacy Arabic fonts: marks centred over their base by
// the glyph boxes, set above or below it by the gap sets; a mark over alef
// with madda or hamza is set against the madda or hamza glyph that follows
// the alef.
#include <algorithm>
#include <cmath>

#include "composer/CalyraFontSvr.h"
#include "composer/CalyraImpl.h"


namespace {

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

bool IsAlefWithMaddaOrHamza(unsigned int ch) { return ch >= 0x0622 && ch <= 0x0625; }

struct Gaps {
  float fAbove, fBelow, fSecondAbove, fSecondBelow;
};

// The vertical offset of a mark (box top mT, bottom mB) against a
// reference (top T, bottom B): above it when the mark's bottom is above the
// baseline, else below. A zero divisor takes the simple branch.
float VerticalOffset(float mT, float mB, float T, float B, const Gaps& g) {
  if (mB < 0) {
    float d = mB + g.fAbove;
    if (mB < T - g.fAbove && d != 0) {
      float r = T / d;
      return (1 - r) * (T - g.fSecondAbove - mB) + r * (T - g.fAbove - mB);
    }
    return T - g.fAbove - mB;
  }
  float d = mT - g.fBelow;
  if (B + g.fBelow < mT && d != 0) {
    float r = B / d;
    return (1 - r) * (B + g.fSecondBelow - mT) + r * (B + g.fBelow - mT);
  }
  return B + g.fBelow - mT;
}

}  // namespace

void CalyraFontSvr::PositionMarks(CalyraImpl* impl) {
  MarkRun run;
  if (!GetMarkRun(impl, run)) return;
  auto [n, start, end, s, diacX, diacY, styles, styleCount, widths, widthCount, records,
        recordCount, savedLevels, savedLevelCount] = run;
  SubstitutionLog& log = impl->GetLog();
  SubstitutionLog& clusters = impl->GetLogWithInternalClusters();
  int fromToken = impl->GetLogSizeBeforeShaping();
  float hs = impl->GetHSize(), vs = impl->GetVSize();
  auto width = [w = widths, wc = widthCount](int k) { return w && k >= 0 && k < wc ? w[k] : 0.0f; };

  void* lastStyle = nullptr;
  bool styleSeen = false;
  int gapSet = 0;
  Gaps gaps{0, 0, 0, 0};
  for (int i = start; i < end; ++i) {
    float x = 0, y = 0;
    if (!IsMark(s[i].fGlyphID)) {
      diacX[i] = diacY[i] = 0;
      continue;
    }
    void* style = styles && i < styleCount ? styles[i] : nullptr;
    if (!styleSeen || style != lastStyle) {
      int policy = impl->GetDiacPosPolicy(style);
      // The style does not ask for placed marks: they keep what they have.
      if (!(policy & 0x80)) continue;
      gapSet = policy & 3;
      gaps = {gDiacGaps[4 * gapSet] * vs, gDiacGaps[4 * gapSet + 1] * vs,
              gDiacGaps[4 * gapSet + 2] * vs, gDiacGaps[4 * gapSet + 3] * vs};
      lastStyle = style;
      styleSeen = true;
    }

    int h = 0;
    int in = log.OutputToInput(i, h, fromToken);
    SLPosition base(in, h);
    clusters.ToClusterBase(base);
    int c = base.fIndex;
    unsigned int baseChar = impl->GetSavedUnicode(c);
    unsigned int markChar = impl->GetSavedUnicode(in);
    // The madda or hamza glyph of such an alef stands where the font drew it.
    if (IsAlefWithMaddaOrHamza(markChar)) continue;

    I2OMapping m0(c, 0), m1(c, 100);
    log.InputToOutput(m0, fromToken);
    log.InputToOutput(m1, fromToken);
    int first = m0.fOutput.fIndex, firstH = m0.fOutput.fHundredths;
    int last = m1.fOutput.fIndex, lastH = m1.fOutput.fHundredths;

    const ZuFloatRect& markBox = GetGlyphBBox(s[i].fGlyphID);
    float markTop = markBox.fTop * vs, markBottom = markBox.fBottom * vs;

    if (IsAlefWithMaddaOrHamza(baseChar)) {
      // Beside the alef's own strike; set against the madda (top) or the
      // hamza below (bottom) that follows it.
      x = first >= start && first < end ? diacX[first] : 0;
      if (gapSet != 0) {
        int ref = i - 2 >= start ? i - 2 : (first >= start && first < i ? first : i);
        const ZuFloatRect& refBox = GetGlyphBBox(s[ref].fGlyphID);
        float top = refBox.fTop * vs, bottom = refBox.fBottom * vs;
        if (i - 1 >= start && i - 1 > ref) {
          const ZuFloatRect& extra = GetGlyphBBox(s[i - 1].fGlyphID);
          if (baseChar != 0x0625)
            top = extra.fTop * vs;
          else
            bottom = extra.fBottom * vs;
        }
        y = VerticalOffset(markTop, markBottom, top, bottom, gaps);
      }
      diacX[i] = Finite(x);
      diacY[i] = Finite(y);
      continue;
    }

    if (c == in && base.fHundredths == h) {
      diacX[i] = diacY[i] = 0;
      continue;
    }
    if (first < start || first >= n) continue;
    if (last >= n) {
      last = n - 1;
      lastH = 100;
    }
    if (last < first) {
      last = first;
      lastH = 100;
    }
    int kashida = GetKashidaGlyphID();
    while (first < last && kashida != -1 && s[first].fGlyphID == kashida) ++first;

    float origin = s[i].fX;
    if (c >= 0 && c < savedLevelCount && savedLevels && (savedLevels[c] & 1)) {
      float advanceBefore = i - 1 >= start ? (s[i].fX - s[i - 1].fX) - width(i - 1) : 0;
      origin = impl->GetPositionNoTrailing(first, 0) - advanceBefore;
      int span = (last - first) * 100 + 100 - firstH;
      int back = 100 - lastH;
      last = first + span / 100;
      lastH = span % 100;
      if (lastH == 0) {
        lastH = 100;
        --last;
      }
      first = first + back / 100;
      firstH = back % 100;
    }
    float left = impl->GetPositionNoTrailing(first, firstH);
    float right = impl->GetPositionNoTrailing(last, lastH);
    float markLeft = markBox.fLeft * hs, markRight = markBox.fRight * hs;
    x = (right + left - markRight - markLeft) / 2 - origin;

    if (gapSet != 0 && first >= 0 && first < n) {
      const ZuFloatRect& b1 = GetGlyphBBox(s[first].fGlyphID);
      float top = b1.fTop * vs, bottom = b1.fBottom * vs;
      if (last != first && last >= 0 && last < n && !IsMark(s[last].fGlyphID)) {
        const ZuFloatRect& b2 = GetGlyphBBox(s[last].fGlyphID);
        top = std::min(top, b2.fTop * vs);
        bottom = std::max(bottom, b2.fBottom * vs);
      }
      y = VerticalOffset(markTop, markBottom, top, bottom, gaps);
    }
    diacX[i] = Finite(x);
    diacY[i] = Finite(y);
  }
}
