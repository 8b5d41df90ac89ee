// Output runs: maximal stretches of glyphs that share level, scale,
// segment and font, and under the caller's flags script, language and
// style. The shaping stages walk them backward for substitutions and
// forward for positioning; the host enumerates them or asks for glyph runs,
// in visual order if it likes.
#include <cstring>

#include "composer/CalyraImpl.h"
#include "composer/CalyraRecords.h"
#include "zuvari/ZuBidi.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {
constexpr float kOKADefault = 180;
}  // namespace

namespace {

// The arrays beside fStrikes may be shorter than it, so reads go through this bounds check.
template <class T>
T At(const ZuVector<T>& v, int i, T fallback) {
  return i >= 0 && i < v.Size() ? v[i] : fallback;
}

// Stands in for a glyph without a record: segment -1 keeps FinishRun from completing it as a
// proprietary run, and scale 1 leaves its size alone.
JustificationData RecordAt(const ZuVector<JustificationData>& v, int i) {
  if (i >= 0 && i < v.Size()) return v[i];
  JustificationData none{};
  none.fSegment = -1;
  none.fScale = 1.0f;
  none.fKashidaGlyph = -1;
  return none;
}

}  // namespace

// Seeds a run of one glyph with the facts of glyph p; the enumerators then lengthen it.
CalyraOutputRun CalyraImpl::RunAt(int p) const {
  JustificationData record = RecordAt(fJustificationData, p);
  CalyraOutputRun run{};
  run.fStart = p;
  run.fCount = 1;
  run.fStyle = At<void*>(fStyles, p, nullptr);
  run.fLevel = At<uint8_t>(fLevels, p, 0);
  run.fScript = record.fScript;
  run.fLanguage = record.fLanguage;
  run.fCompIndex = At<int8_t>(fCompIndexes, p, 0);
  run.fSegment = record.fSegment;
  run.fScale = record.fScale;
  return run;
}

// Tells whether kerning parts glyph q from glyph p. With flag 64 a manual kern of 0 cuts as well;
// without it only a nonzero one does. The client is asked only once the run already holds more
// than two glyphs.
bool CalyraImpl::CutsForKerning(int q, int p, int count, int flags) {
  void* before = At<void*>(fEndStyles, q, nullptr);
  float kern = GetManualKerning(before);
  if (kern != kZuNoManualKerning && ((flags & 64) || kern != 0)) return true;
  return count > 2 && fStyleClient &&
         !fStyleClient->StylesAllowKerning(before, At<void*>(fEndStyles, p, nullptr));
}

// Starts at fOutputRunPos and leaves it on the first glyph after the run. Flag 2 splits at script
// and language, 4 ends the walk at a tab, 8 lets matching styles share a run, 16 picks the shaping
// match over the output match, 32 cuts at kerning and 1 finishes the run. ComputeMarkOffsets
// passes 10, that is 8 + 2.
bool CalyraImpl::NextOutputRun(CalyraOutputRun& run, int flags) {
  int n = fStrikes.Size();
  int p = fOutputRunPos;
  if (p >= n || p < 0) return false;
  run = RunAt(p);
  // A tab at the start still returns true, with a count of 0, so callers using flag 4 must expect
  // an empty run. The next call returns false.
  if ((flags & 4) && RecordAt(fJustificationData, p).IsTabLike()) {
    run.fCount = 0;
    fOutputRunPos = n;
    return true;
  }
  bool lastRun = false;
  for (++p; p < n; ++p) {
    JustificationData record = RecordAt(fJustificationData, p);
    if ((flags & 4) && record.IsTabLike()) {
      lastRun = true;
      break;
    }
    if (record.fSegment != run.fSegment) break;
    if (record.fScale != run.fScale || At<uint8_t>(fLevels, p, 0) != run.fLevel) break;
    if ((flags & 2) && (record.fScript != run.fScript || record.fLanguage != run.fLanguage)) break;
    void* style = At<void*>(fStyles, p, nullptr);
    if (style != run.fStyle) {
      // Differing outer kerning settings cut even where flag 8 would let the styles join.
      if (GetOKAKerningSetting(run.fStyle, kZuAttrOuterKernH, kOKADefault) !=
              GetOKAKerningSetting(style, kZuAttrOuterKernH, kOKADefault) ||
          !(flags & 8) || !fStyleClient)
        break;
      bool match = (flags & 16) ? fStyleClient->StylesMatchForShaping(run.fStyle, style)
                                : fStyleClient->StylesMatchForOutput(run.fStyle, style);
      if (!match || fStyleClient->GetStyleCapitalization(run.fStyle) !=
                        fStyleClient->GetStyleCapitalization(style))
        break;
    }
    // The cut is tested only in front of a non-mark, against the nearest non-mark before it, so
    // kerning does not part a mark from its base.
    if ((flags & 32) && run.fSegment == -1 && record.fCharType != kCalyraCharMark) {
      int q = p - 1;
      while (q >= 0 && RecordAt(fJustificationData, q).fCharType == kCalyraCharMark) --q;
      if (q >= 0 && CutsForKerning(q, p, run.fCount, flags)) break;
    }
    if (At<int8_t>(fCompIndexes, p, 0) != run.fCompIndex) break;
    ++run.fCount;
  }
  fOutputRunPos = lastRun ? n : p;
  FinishRun(run, flags);
  return true;
}

// fOutputRunPos is the end of the run here and moves to its start. Glyphs inserted or removed
// within a returned run shift only what follows its start, so the indices still to visit stay
// valid. Flag 4 has no effect.
bool CalyraImpl::NextOutputRunBackward(CalyraOutputRun& run, int flags) {
  if (fOutputRunPos < 1) return false;
  int p = fOutputRunPos - 1;
  // The strikes may have become fewer since the position was set.
  if (p >= fStrikes.Size()) p = fStrikes.Size() - 1;
  if (p < 0) return false;
  run = RunAt(p);
  for (int q = p - 1; q >= 0; --q) {
    JustificationData record = RecordAt(fJustificationData, q);
    if (record.fSegment != run.fSegment) break;
    if (record.fScale != run.fScale || At<uint8_t>(fLevels, q, 0) != run.fLevel) break;
    if ((flags & 2) && (record.fScript != run.fScript || record.fLanguage != run.fLanguage)) break;
    void* style = At<void*>(fStyles, q, nullptr);
    if (style != run.fStyle) {
      if (!(flags & 8) || !fStyleClient) break;
      // The style earlier in the line goes first, as in NextOutputRun.
      bool match = (flags & 16) ? fStyleClient->StylesMatchForShaping(style, run.fStyle)
                                : fStyleClient->StylesMatchForOutput(style, run.fStyle);
      if (!match || fStyleClient->GetStyleCapitalization(style) !=
                        fStyleClient->GetStyleCapitalization(run.fStyle))
        break;
    }
    if ((flags & 32) && record.fSegment == -1 &&
        RecordAt(fJustificationData, q + 1).fCharType != kCalyraCharMark) {
      int r = q;
      while (r >= 0 && RecordAt(fJustificationData, r).fCharType == kCalyraCharMark) --r;
      if (r >= 0 && CutsForKerning(r, q + 1, run.fCount, flags)) break;
    }
    if (At<int8_t>(fCompIndexes, q, 0) != run.fCompIndex) break;
    run.fStart = q;
    ++run.fCount;
  }
  // Like forward runs and slices, a run takes its first glyph's facts.
  int count = run.fCount;
  // The run was seeded from its last glyph, whose style may differ under flag 8. RunAt resets the
  // count to 1, hence the saved one.
  run = RunAt(run.fStart);
  run.fCount = count;
  fOutputRunPos = run.fStart;
  FinishRun(run, flags);
  return true;
}

// Reversal works in place, so a second walk with flag 1 would turn the right-to-left runs back
// again.
void CalyraImpl::FinishRun(CalyraOutputRun& run, int flags) {
  if (!(flags & 1) || run.fCount <= 0) return;
  if (run.fLevel & 1) ReverseStrikeArray(run.fStart, run.fCount);
  if (run.fSegment >= 0) ProprietaryCompleteStrikeArray(run.fStart, run.fCount, run.fLevel & 1);
}

// Keeps the run's first x and its total width. Strikes at 0, 10 and 30 with the run ending at 60
// have advances 10, 20, 30; turned round these are 30, 20, 10, and the strikes stand at 0, 30 and
// 50.
void CalyraImpl::ReverseStrikeArray(int start, int count) {
  int n = fStrikes.Size();
  int end = start + count;
  if (start < 0 || count < 1 || end > n) return;
  ZuRealGlyphPoint* s = fStrikes.PeekArray();
  float x0 = s[start].fX;
  // Each x becomes the glyph's advance while the run is turned round.
  for (int i = start; i < end; ++i) s[i].fX = (i + 1 < n ? s[i + 1].fX : fWidth) - s[i].fX;
  SwapRange(s, n, start, end);
  for (ZuVector<float>* v : {&fDiacXOffsets, &fDiacYOffsets, &fGlyphWidths})
    if (v->Size() >= end) SwapRange(v->PeekArray(), v->Size(), start, end);
  float x = x0;
  for (int i = start; i < end; ++i) {
    // Records stay in logical order.
    int r = end - 1 - (i - start);
    // r is the logical index of the glyph now at i: with start 4 and count 3, i = 4 reads record
    // 6.
    if (r < fJustificationData.Size() && i < fGlyphWidths.Size()) {
      const JustificationData& record = fJustificationData[r];
      if (s[i].fGlyphID == record.fKashidaGlyph && record.fCharType != kCalyraCharType5)
        fGlyphWidths[i] = record.fKashidaWidth;
    }
    float advance = s[i].fX;
    s[i].fX = x;
    x += advance;
  }
  fLog.RecordReverse(count, start);
}

// Logical order only lists the runs. Visual order also rearranges the strikes, offsets and widths,
// but not styles, levels or records, so afterwards a strike's index no longer fits those.
int CalyraImpl::PrepareGlyphRuns(bool visual) {
  fGlyphRuns.Resize(0);
  CalyraOutputRun run;
  if (!visual) {
    InitOutputRunEnum(0);
    while (NextOutputRun(run, 0))
      if (fGlyphRuns.Append(run) != 0) return kZuErrNoMemory;
    return 0;
  }
  int n = fStrikes.Size();
  ZuVector<InternalCalyraGlyphRun>& runs = fVisualRuns;
  runs.Resize(0);
  InitOutputRunEnum(0);
  while (NextOutputRun(run, 1)) {
    InternalCalyraGlyphRun r{run, 0, 0, 0};
    r.fX = fStrikes[run.fStart].fX;
    int after = run.fStart + run.fCount;
    // The next run may not be reversed yet, but reversal keeps its first x, so the width holds
    // either way.
    r.fWidth = (after < n ? fStrikes[after].fX : GetWidth()) - r.fX;
    if (runs.Append(r) != 0) return kZuErrNoMemory;
  }
  int m = runs.Size();
  ZuVector<uint8_t> levels;
  ZuVector<int> order;
  ZuVector<ZuRealGlyphPoint> strikes;
  ZuVector<float> xOffsets, yOffsets, widths;
  bool withX = fDiacXOffsets.Size() >= n, withY = fDiacYOffsets.Size() >= n,
       withWidths = fGlyphWidths.Size() >= n;
  // Everything is allocated before the first run is moved, so running out of memory cannot leave
  // the runs half reordered.
  if (levels.Resize(m) || order.Resize(m) || strikes.Resize(n) ||
      (withX && xOffsets.Resize(n)) || (withY && yOffsets.Resize(n)) ||
      (withWidths && widths.Resize(n)) || fGlyphRuns.Resize(m))
    return kZuErrNoMemory;
  for (int k = 0; k < m; ++k) {
    levels[k] = runs[k].fRun.fLevel;
    order[k] = k;
  }
  // order[k] becomes the logical index of the run shown at place k: levels 0, 1, 1, 0 give 0, 2,
  // 1, 3.
  ZuDSReorder(levels.PeekArray(), order.PeekArray(), m);
  int o = 0;
  float pen = 0;
  for (int k = 0; k < m; ++k) {
    InternalCalyraGlyphRun& r = runs[order[k]];
    fGlyphRuns[k] = r.fRun;
    fGlyphRuns[k].fStart = o;
    // The log replays moves one after another, so a run's source is where earlier moves have left
    // it. With runs A (2 glyphs) and B (3) shown as B, A, B moves from 2 to 0; A's shift becomes
    // 3, which is already its place, and no move is recorded.
    int from = r.fShift + r.fRun.fStart;
    if (from != o) fLog.RecordMove(from, o, r.fRun.fCount);
    for (int j = k + 1; j < m; ++j)
      if (order[j] < order[k]) runs[order[j]].fShift += r.fRun.fCount;
    for (int g = 0; g < r.fRun.fCount; ++g) {
      int src = r.fRun.fStart + g;
      strikes[o + g] = fStrikes[src];
      // Shifts the whole run so that it begins at the pen, keeping the distances inside it.
      strikes[o + g].fX += pen - r.fX;
      if (withX) xOffsets[o + g] = fDiacXOffsets[src];
      if (withY) yOffsets[o + g] = fDiacYOffsets[src];
      if (withWidths) widths[o + g] = fGlyphWidths[src];
    }
    o += r.fRun.fCount;
    pen += r.fWidth;
  }
  fStrikes.SwapContent(strikes);
  if (withX) fDiacXOffsets.SwapContent(xOffsets);
  if (withY) fDiacYOffsets.SwapContent(yOffsets);
  if (withWidths) fGlyphWidths.SwapContent(widths);
  return 0;
}
