// The external engine's segments: each stretch the engine shapes becomes
// one segment whose glyphs go to the strikes like any others, with one
// segment strike per glyph holding the engine's own offsets and advance.
// Output runs add those offsets, and base positioning advances each glyph
// of a segment by its own segment strike.
#include <cmath>

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "zuvari/Zuvari.h"

// Opens an empty segment whose glyphs begin at the current end of fSegmentStrikes; the glyphs
// appended next belong to it until another segment is opened. Returns its index, or -1 after Fail.
int CalyraImpl::StartProprietarySegment() {
  ProprietarySegment segment{0, fSegmentStrikes.Size(), 0, 0};
  if (fSegments.Append(segment) != 0) {
    Fail(kZuErrNoMemory);
    return -1;
  }
  fSegmentRecordStart = fJustificationData.Size();
  return fSegments.Size() - 1;
}

int CalyraImpl::AppendProprietaryGlyph(int records, int glyph, CalyraCharType type, float x,
                                       float y, float advance, float extra) {
  // Glyphs go to the newest segment; with none open the call returns nonzero without marking the
  // line as failed.
  int s = fSegments.Size() - 1;
  if (s < 0 || records < 0) return 3;
  float space = fRunFont ? fHSize * fRunFont->GetSpaceGlyphWidth() : 0;
  JustificationData record{};
  record.fCharType = uint8_t(type);
  record.fConnection = type == kCalyraCharNormal ? JustificationData::kConnectionConsumed
                       : type == kCalyraCharMark ? JustificationData::kConnectionMark
                                                 : JustificationData::kConnectionNone;
  record.fScript = int8_t(fScript);
  record.fLanguage = fLanguage;
  record.fKashidaGlyph = -1;
  record.fSpaceWidth = record.fKashidaWidth = record.fDoubleKashidaWidth = space;
  record.fHSize = fHSize;
  record.fAdvance = kCalyraNaturalWidth;
  record.fScale = fGlyphScale;
  record.fSegment = s;
  // One strike goes in, while records may be 0, 1 or more: with records at 2 the glyph brings two
  // justification records and two input types, with 0 it brings none.
  int err = fStrikes.Append(ZuRealGlyphPoint{glyph, 0, 0});
  for (int k = 0; k < records && !err; ++k) {
    err = fJustificationData.Append(record);
    if (!err) err = fInputCharTypes.Append(type);
  }
  // The advance already includes extra, which is also kept by itself so that EndProprietarySegment
  // can rebuild the advance from it.
  if (!err) err = fSegmentStrikes.Append(ProprietaryStrike{glyph, x, y, advance + extra, extra});
  if (!err) err = fSegmentGlyphTypes.Append(uint8_t(type));
  if (err) {
    Fail(kZuErrNoMemory);
    return err;
  }
  ProprietarySegment& segment = fSegments[s];
  segment.fRecordCount += records;
  segment.fGlyphCount += 1;
  segment.fAdvance += advance + extra;
  return 0;
}

// Word spaces at either end of the segment take the engine's space width:
// the glyphs are walked, not the records, since a glyph carries none, one
// or several of them.
void CalyraImpl::EndProprietarySegment(int) {
  int s = fSegments.Size() - 1;
  if (s < 0) return;
  ProprietarySegment& segment = fSegments[s];
  int f = segment.fFirstStrike, g = segment.fGlyphCount;
  if (f < 0 || g <= 0 || f + g > fSegmentStrikes.Size() || f + g > fSegmentGlyphTypes.Size())
    return;
  float w = 0;
  // The engine's figure is in thousandths of the size: 250 at size 12 makes w 3. Without the
  // function w stays 0 and the end spaces keep just their extra.
  if (g_OKAFuncPtrs.OKAGetSpaceWidth) {
    w = fHSize * g_OKAFuncPtrs.OKAGetSpaceWidth(GetOKAContext()) / 1000;
    if (!std::isfinite(w)) w = 0;
  }
  // Replaces a glyph's advance and gives the segment total the difference. With w 3, extra 1 and
  // an old advance of 5, the advance becomes 4 and the total drops by 1.
  auto widen = [&](int k) {
    ProprietaryStrike& strike = fSegmentStrikes[k];
    float advance = strike.fExtra + w;
    segment.fAdvance += advance - strike.fAdvance;
    strike.fAdvance = advance;
  };
  int lead = 0;
  for (; lead < g && fSegmentGlyphTypes[f + lead] == kCalyraCharWordSpace; ++lead) widen(f + lead);
  // Stopping at lead keeps a segment made up of spaces from being walked twice.
  for (int k = g - 1; k >= lead && fSegmentGlyphTypes[f + k] == kCalyraCharWordSpace; --k)
    widen(f + k);
}

// Counts back over the records of the same segment to find the glyph's place in it, stepping over
// hidden records, which take up no segment strike. With fFirstStrike 10 and two counted records
// before i the result is 12; -1 means that the glyph has no strike of its own.
int CalyraImpl::SegmentStrikeOf(int i) const {
  if (i < 0 || i >= fJustificationData.Size()) return -1;
  int s = fJustificationData[i].fSegment;
  if (s < 0 || s >= fSegments.Size()) return -1;
  int skip = 0;
  for (int j = i - 1; j >= 0; --j) {
    const JustificationData& record = fJustificationData[j];
    if (record.fCharType == kCalyraCharHidden) continue;
    if (record.fSegment != s) break;
    ++skip;
  }
  const ProprietarySegment& segment = fSegments[s];
  if (skip >= segment.fGlyphCount) return -1;
  int k = segment.fFirstStrike + skip;
  return k >= 0 && k < fSegmentStrikes.Size() ? k : -1;
}

// Adds the engine's offsets to an output run. A reversed run reads the strikes from its far end:
// with start 4, count 3 and first strike 10, slot 4 takes strike 12 and slot 6 takes strike 10.
// Slots that fall outside the segment keep their offsets.
void CalyraImpl::ProprietaryCompleteStrikeArray(int start, int count, bool reversed) {
  int first = SegmentStrikeOf(start);
  if (first < 0 || count <= 0) return;
  int s = fJustificationData[start].fSegment;
  int last = fSegments[s].fFirstStrike + fSegments[s].fGlyphCount;  // one past
  if (last > fSegmentStrikes.Size()) last = fSegmentStrikes.Size();
  int end = start + count;
  if (end > fDiacXOffsets.Size()) end = fDiacXOffsets.Size();
  if (end > fDiacYOffsets.Size()) end = fDiacYOffsets.Size();
  for (int i = start; i < end; ++i) {
    int j = reversed ? first + count - 1 - (i - start) : first + (i - start);
    if (j < first || j >= last) continue;
    fDiacXOffsets[i] += fSegmentStrikes[j].fX;
    fDiacYOffsets[i] += fSegmentStrikes[j].fY;
  }
}

// Lays out a run from the engine's advances instead of the font's widths. The two extras displace
// the recorded positions but are not added to the pen, so they do not pile up from glyph to glyph.
void CalyraImpl::PositionSegmentRun(CalyraOutputRun& run, int start, int end, bool full,
                                    float* pen, float actualExtra, float idealExtra,
                                    CalyraOutputRun& previousRun, int& previousBase,
                                    int& lastBase, int& lastWordSpace, int trailingStart) {
  ZuRealGlyphPoint* s = fStrikes.PeekArray();
  int k = SegmentStrikeOf(start), last = -1;
  if (k >= 0) {
    const ProprietarySegment& segment = fSegments[fJustificationData[start].fSegment];
    last = segment.fFirstStrike + segment.fGlyphCount;
    if (last > fSegmentStrikes.Size()) last = fSegmentStrikes.Size();
  }
  for (int i = start; i < end; ++i) {
    s[i].fX = pen[0] + actualExtra;
    s[i].fY = pen[1];
    if (full && i < fIdealX.Size()) fIdealX[i] = pen[0] + idealExtra;
    // Hidden glyphs end a run of a segment, so the run's glyphs follow one
    // another in their segment strikes; past the segment they advance 0.
    int j = k >= 0 ? k + (i - start) : -1;
    float advance = j >= 0 && j < last ? fSegmentStrikes[j].fAdvance : 0;
    if (!std::isfinite(advance)) advance = 0;
    fGlyphWidths[i] = advance;
    pen[0] += advance;
    if (!fRunFont->IsMark(s[i].fGlyphID)) {
      // The kerning against the previous run is applied at the first glyph that is not a mark;
      // resetting previousBase keeps later bases of this run from getting it again.
      if (previousBase >= 0) {
        GetTwoRunsKerning(previousRun, previousBase, run, i);
        previousBase = -1;
      }
      lastBase = i;
    }
    if (fJustificationData[i].fCharType == kCalyraCharWordSpace && i < trailingStart)
      lastWordSpace = i;
  }
}
