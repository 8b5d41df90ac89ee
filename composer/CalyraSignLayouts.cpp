// The year sign U+0601 and the end-of-ayah ring U+06DD laid out around the
// digits that follow them, for fonts that ask the composer to do it: the
// digits shrink and centre in the sign, the sign's advance makes room for
// them, and every offset and advance goes to a segment strike, so that the
// output adds the offsets and a partial positioning pass lays the signs
// again as the full pass did.
#include <algorithm>
#include <cmath>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuFontCache.h"

namespace {

constexpr unsigned int kYearSign = 0x0601;
constexpr unsigned int kEndOfAyah = 0x06DD;
// Also the size of the fixed arrays in SanahLayout; a fifth digit is laid out as ordinary text.
constexpr int kYearSignDigits = 4;
constexpr float kYearSignScale = 0.8f;

bool Finite(float v) { return std::isfinite(v); }

// A host rectangle that is not finite or has no height takes the default.
ZuFloatRect SoundRect(const ZuFloatRect& r, const ZuFloatRect& preset) {
  // The height must be positive because EndOfAyahLayout divides by it.
  bool ok = Finite(r.fLeft) && Finite(r.fTop) && Finite(r.fRight) && Finite(r.fBottom) &&
            r.fBottom - r.fTop > 0;
  return ok ? r : preset;
}
float SoundValue(float v, float preset) { return Finite(v) ? v : preset; }

}  // namespace

// Accepts the ASCII, Arabic-Indic and extended Arabic-Indic digits, which may be mixed after one
// sign.
bool CalyraImpl::IsSanahDigit(unsigned int ch) {
  return (ch >= 0x0030 && ch <= 0x0039) || (ch >= 0x0660 && ch <= 0x0669) ||
         (ch >= 0x06F0 && ch <= 0x06F9);
}

// Sets the sizes, and unless sizesOnly the font, to those of glyph j. It overwrites the shared run
// state, so the layouts save that state and put it back; fRunFont may come out null.
void CalyraImpl::SwitchToGlyphFont(int j, bool sizesOnly) {
  int8_t comp = j < fCompIndexes.Size() ? fCompIndexes[j] : 0;
  void* style = j < fStyles.Size() ? fStyles[j] : nullptr;
  float h = 0, v = 0;
  ZuFontDict* handle = GetActualFontDict(comp, style, h, v);
  fHSize = h;
  fVSize = v;
  if (sizesOnly) return;
  IZuFontCache* cache = Cache();
  fRunFont = handle && cache ? cache->GetFont(handle) : nullptr;
}

// Widens top and bottom to enclose the ten digits of the set that ch belongs to; 0x0663 starts at
// 0x0660. A digit the font lacks is measured by the last glyph found, at first the one passed in,
// and with glyph 0 the search stops. The caller's values are widened, not replaced.
void CalyraImpl::GetDigitSetBox(unsigned int ch, int glyph, float& top, float& bottom) {
  if (!fRunFont) return;
  unsigned int base = ch & ~0xFu;
  for (unsigned int c = base; c < base + 10; ++c) {
    int nominal = fRunFont->GetNominalGlyphID(c);
    if (nominal != -1)
      glyph = nominal;
    else if (glyph == 0)
      break;
    const ZuFloatRect& box = fRunFont->GetGlyphBBox(glyph);
    if (Finite(box.fTop)) top = std::min(top, box.fTop * fVSize);
    if (Finite(box.fBottom)) bottom = std::max(bottom, box.fBottom * fVSize);
  }
}

// Gives glyph i its own offsets and advance. A glyph already in a segment has its strike
// rewritten, so laying out a line again adds no second segment; otherwise it gets a new segment
// with one glyph and one record.
int CalyraImpl::SetLayoutStrike(int i, float x, float y, float advance) {
  int glyph = fStrikes[i].fGlyphID;
  int k = SegmentStrikeOf(i);
  if (k >= 0) {
    // The glyph keeps the engine's segment; only its own strike changes.
    ProprietarySegment& segment = fSegments[fJustificationData[i].fSegment];
    // Keeps the segment's total equal to its glyphs after one advance changes.
    segment.fAdvance += advance - fSegmentStrikes[k].fAdvance;
    fSegmentStrikes[k] = ProprietaryStrike{glyph, x, y, advance, 0};
    return 0;
  }
  ProprietarySegment segment{advance, fSegmentStrikes.Size(), 1, 1};
  int before = fSegments.Size(), strikes = fSegmentStrikes.Size();
  int err = fSegments.Append(segment);
  if (!err) err = fSegmentStrikes.Append(ProprietaryStrike{glyph, x, y, advance, 0});
  if (!err) err = fSegmentGlyphTypes.Append(fJustificationData[i].fCharType);
  // A partial append is rolled back, since strikes and glyph types share an index and must keep
  // the same length.
  if (err) {
    fSegments.Resize(before);
    fSegmentStrikes.Resize(strikes);
    fSegmentGlyphTypes.Resize(strikes);
    Fail(kZuErrNoMemory);
    return err;
  }
  fJustificationData[i].fSegment = before;
  return 0;
}

// The count digits after the sign at i, from pen on: each scaled, the
// visually first one (logical index first) also carrying the centring
// rest, each drawn at y with its own segment strike; what follows them
// moves by what each digit's width changed.
int CalyraImpl::PlaceSignDigits(int i, int count, const float* advance, int first, float scale,
                                float rest, float y, float pen) {
  for (int k = 0; k < count; ++k) {
    int j = i + 1 + k;
    float a = scale * advance[k];
    float xOffset = 0;
    fStrikes[j].fX = pen;
    fJustificationData[j].fScale = scale;
    // The rest enters both the advance and the offset, so the digit is drawn after the gap. With
    // scale 0.8, width 10 and rest 3, the advance is 11, the offset 3, and what follows moves by
    // 1.
    if (k == first) {
      a += rest;
      xOffset = rest;
      pen += rest;
    }
    if (int err = SetLayoutStrike(j, xOffset, y, a)) return err;
    fGlyphWidths[j] = a;
    HorizontalShift(j + 1, a - advance[k]);
    IdealHorizontalShift(j + 1, a - advance[k]);
    pen += scale * advance[k];
  }
  return 0;
}

// Lays out each year sign with up to four digits after it. A sign is left alone when the font
// lacks its glyph or does not report this layout as one to be emulated.
void CalyraImpl::SanahLayout() {
  // The loops index all these arrays with one glyph index, so the shortest sets the limit.
  int n = std::min({fStrikes.Size(), fUnicodes.Size(), fJustificationData.Size(),
                    fGlyphWidths.Size(), fStyles.Size(), fLevels.Size()});
  CalyraFont* savedFont = fRunFont;
  float savedH = fHSize, savedV = fVSize;
  for (int i = 0; i < n && !Failed(); ++i) {
    if (fUnicodes[i] != kYearSign) continue;
    SwitchToGlyphFont(i, false);
    CalyraFont* font = fRunFont;
    int glyph = fStrikes[i].fGlyphID;
    if (!font || glyph == font->GetNotDefGlyphID() ||
        font->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelSanahLayout) !=
            IZuFont::kSupportEmulated)
      continue;
    const ZuFloatRect& box = font->GetGlyphBBox(glyph);
    float signWidth = fHSize * (box.fRight - box.fLeft);
    float signCentre = fHSize * (box.fLeft + box.fRight) / 2;
    float signHeight = fVSize * (box.fBottom - box.fTop);
    float signBottom = fVSize * box.fBottom;
    float ascent = -fVSize * font->GetAscent(), descent = fVSize * font->GetDescent();

    float advance[kYearSignDigits];
    uint8_t level[kYearSignDigits];
    int count = 0;
    float digitTop = 0, digitBottom = 0;
    void* style = fStyles[i];
    for (int j = i + 1; count < kYearSignDigits && j < n && IsSanahDigit(fUnicodes[j]); ++j) {
      // Digits may differ in style from the sign, and each is measured in its own font and size.
      if (fStyles[j] != style) {
        style = fStyles[j];
        SwitchToGlyphFont(j, false);
      }
      advance[count] = GetWidth(j, 1);
      level[count] = fLevels[j];
      if (fRunFont) {
        const ZuFloatRect& digit = fRunFont->GetGlyphBBox(fStrikes[j].fGlyphID);
        digitTop = std::min(digitTop, fVSize * digit.fTop);
        digitBottom = std::min(digitBottom, fVSize * digit.fBottom);
      }
      ++count;
    }
    digitTop *= kYearSignScale;
    digitBottom *= kYearSignScale;
    // Taken from pen positions rather than from the sum of the widths, then reduced to the drawn
    // size.
    float digitsWidth = kYearSignScale * (GetXPosition(i + 1 + count) - GetXPosition(i + 1));
    float signAdvance = GetXPosition(i + 1) - GetXPosition(i);
    float W = std::max(signWidth, digitsWidth);
    // With a sign 40 wide and digits 24 wide after scaling, W is 40, pad 8 and the later rest 8,
    // which add up to W again. Digits 50 wide make W 50 and leave no pad. Without digits the sign
    // takes all of W.
    float pad = count == 0 ? W : std::max(0.0f, (W - digitsWidth) / 2);
    float H = signHeight + digitBottom - digitTop;

    // Sign and digits form a stack of height H centred between ascent and descent, y growing
    // downwards, with the sign at the bottom. With ascent -10, descent 4 and H 12 the stack ends
    // at 3; a sign bottom of 1 gives signY 2.
    float signY = (descent + ascent + H) / 2 - signBottom;
    // Centres the sign in W when the digits are drawn to its left. With W 40, pad 8 and sign
    // centre 20 the offset is -32; the pen stands at 32 after rest and digits, so the centre falls
    // at 20.
    if (SetLayoutStrike(i, pad - W / 2 - signCentre, signY, pad) != 0) break;
    fGlyphWidths[i] = pad;
    HorizontalShift(i + 1, pad - signAdvance);
    IdealHorizontalShift(i + 1, pad - signAdvance);

    int order[kYearSignDigits] = {0, 1, 2, 3};
    // Digits can run against the sign's direction, so the levels decide which one is visually
    // first and carries the rest.
    ZuDSReorder(level, order, count);
    float rest = W - digitsWidth - pad;
    float pen = GetXPosition(i) + pad;
    if (PlaceSignDigits(i, count, advance, order[0], kYearSignScale, rest,
                        signY - signHeight - digitBottom, pen) != 0)
      break;
    // The digits are finished; the loop goes on with the character after them.
    i += count;
  }
  // The breaks above leave the loop but not the function, so the run state is restored on failure
  // too.
  fRunFont = savedFont;
  fHSize = savedH;
  fVSize = savedV;
}

// Lays out each ring around the digits after it, as many as the style's capacity allows. The ring
// is either the font's glyph or a custom one described by the style's rectangles, which needs no
// support from the font.
void CalyraImpl::EndOfAyahLayout() {
  int n = std::min({fStrikes.Size(), fUnicodes.Size(), fJustificationData.Size(),
                    fGlyphWidths.Size(), fStyles.Size(), fLevels.Size()});
  CalyraFont* savedFont = fRunFont;
  float savedH = fHSize, savedV = fVSize;
  ZuVector<float> advance;
  ZuVector<uint8_t> level;
  ZuVector<int> order;
  for (int i = 0; i < n && !Failed(); ++i) {
    if (fUnicodes[i] != kEndOfAyah) continue;
    SwitchToGlyphFont(i, false);
    CalyraFont* font = fRunFont;
    if (!font) continue;
    void* style = fStyles[i];
    bool custom = GetEndOfAyahHasCustomRing(style);
    int glyph = fStrikes[i].fGlyphID;
    if (!custom && (glyph == font->GetNotDefGlyphID() ||
                    font->ProbeBasicSupport(kZuScriptArabic, IZuFont::kSelEndOfAyahLayout) !=
                        IZuFont::kSupportEmulated))
      continue;

    float ringCentre = 0, ringTop = 0, ringBottom = 0;
    ZuFloatRect inner{}, outer{};
    int ringGlyph = glyph;
    if (custom) {
      inner = SoundRect(GetEndOfAyahInnerRect(style), ZuFloatRect{0.2f, -0.4f, 0.8f, 0});
      outer = SoundRect(GetEndOfAyahOuterRect(style), ZuFloatRect{0, -0.6f, 1.0f, -0.2f});
      // A custom ring keeps a space glyph in the line to carry its position and advance.
      ringGlyph = font->GetSpaceGlyphID();
    } else {
      const ZuFloatRect& box = font->GetGlyphBBox(glyph);
      ringCentre = 0.5f * fHSize * (box.fLeft + box.fRight);
      ringTop = fVSize * box.fTop;
      ringBottom = fVSize * box.fBottom;
    }
    float ascent = -fVSize * font->GetAscent(), descent = fVSize * font->GetDescent();

    int capacity = GetEndOfAyahRingCapacity(style);
    // A capacity of 0 hides the digits instead of leaving them outside the ring; up to three are
    // still taken in.
    bool hidden = capacity == 0;
    if (hidden) capacity = 3;
    float scale = SoundValue(GetEndOfAyahDigitScaling(style), 0.75f);
    // Side bearings are in 1/1024 of the horizontal size: 512 at size 20 gives 10.
    float lsb = SoundValue(GetEndOfAyahLeftSidebearing(style), 180) / 1024 * fHSize;
    float rsb = SoundValue(GetEndOfAyahRightSidebearing(style), 180) / 1024 * fHSize;

    // The digits found, counted first so that the arrays fit them.
    int count = 0;
    while (count < capacity && i + 1 + count < n && IsSanahDigit(fUnicodes[i + 1 + count]))
      ++count;
    if (advance.Resize(count) != 0 || level.Resize(count) != 0 || order.Resize(count) != 0) {
      Fail(kZuErrNoMemory);
      break;
    }
    float digitTop = 0, digitBottom = 0, raw = 0;
    for (int m = 0; m < count; ++m) {
      int j = i + 1 + m;
      if (fStyles[j] != style) {
        style = fStyles[j];
        // Just the sizes change here, so the digit boxes below are measured in the ring's font.
        SwitchToGlyphFont(j, true);
      }
      advance[m] = GetWidth(j, 1);
      raw += advance[m];
      level[m] = fLevels[j];
      // Measures the whole digit set, not the digit present, so the ring's size does not depend on
      // which number it holds.
      GetDigitSetBox(0x0660, fStrikes[j].fGlyphID, digitTop, digitBottom);
      if (hidden) fStrikes[j].fGlyphID = font->GetSpaceGlyphID();
    }
    // A custom ring takes its size from the digit height, so that is needed even without digits.
    if (count == 0) GetDigitSetBox(0x0660, 0, digitTop, digitBottom);
    digitTop *= scale;
    digitBottom *= scale;
    // The ring's own sizes again after the digits' styles.
    SwitchToGlyphFont(i, true);

    float digitsWidth = scale * (GetXPosition(i + 1 + count) - GetXPosition(i + 1));
    float ringAdvance = GetXPosition(i + 1) - GetXPosition(i);
    float W = ringAdvance, innerLeft = 0, innerRight = 0, innerWidth = ringAdvance, k = 1;
    if (custom) {
      float dh = digitBottom - digitTop;
      // Scales the rectangles until the inner height matches the digits: a height of 8 with an
      // inner height of 0.4 gives k 20. If the digits have no usable height, the outer rectangle
      // is fitted to the font's height instead.
      k = dh <= 0.001f ? (descent - ascent) / (outer.fBottom - outer.fTop)
                       : dh / (inner.fBottom - inner.fTop);
      ringCentre = (outer.fRight - outer.fLeft) * k / 2;
      innerLeft = (0.5f - inner.fRight) * k;
      innerRight = (inner.fLeft + 0.5f) * k;
      innerWidth = (inner.fRight - inner.fLeft) * k;
      ringTop = outer.fTop * k;
      ringBottom = outer.fBottom * k;
      W = k;
    }
    if (!hidden && digitsWidth > W) W = digitsWidth;
    bool shown = count > 0 && !hidden;
    // For a font ring with inner width 30 and digits 20 wide, pad and rest are 5 each before the
    // side bearings. Without visible digits the ring alone takes W and both bearings.
    float pad = shown ? std::max(0.0f, (innerWidth - digitsWidth) * 0.5f + innerLeft) : W + lsb;
    pad += rsb;

    float ringY = custom ? inner.fBottom * k : (descent + ascent - ringTop - ringBottom) / 2;
    if (custom) fStrikes[i].fGlyphID = ringGlyph;
    // The right bearing is left out of the centring because it lies outside the ring.
    if (SetLayoutStrike(i, (pad - rsb) - W * 0.5f - ringCentre, ringY, pad) != 0) break;
    fGlyphWidths[i] = pad;
    HorizontalShift(i + 1, pad - ringAdvance);
    IdealHorizontalShift(i + 1, pad - ringAdvance);
    float pen = GetXPosition(i) + pad;

    if (!shown) {
      // Hidden digits take no room; their segment strikes say so for the
      // passes that lay the line again.
      for (int m = 0; m < count && !Failed(); ++m) {
        int j = i + 1 + m;
        fStrikes[j].fX = pen;
        fGlyphWidths[j] = 0;
        SetLayoutStrike(j, 0, 0, 0);
      }
      // The hidden digits' full original width is taken away from what follows them.
      IdealHorizontalShift(i + 1 + count, -raw);
      HorizontalShift(i + 1 + count, -raw);
      i += count;
      continue;
    }
    ZuDSReorder(level.PeekArray(), order.PeekArray(), count);
    float rest = (innerWidth - digitsWidth) * 0.5f + innerRight + lsb;
    // In a custom ring the digits share the ring's own offset, so both move together; otherwise
    // their box is centred between ascent and descent.
    float digitY = custom ? inner.fBottom * k : (descent + ascent - digitTop - digitBottom) / 2;
    if (PlaceSignDigits(i, count, advance.PeekArray(), order[0], scale, rest, digitY, pen) != 0)
      break;
    i += count;
  }
  fRunFont = savedFont;
  fHSize = savedH;
  fVSize = savedV;
}
