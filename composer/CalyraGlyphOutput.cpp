// Glyph output and the log-driven synchronisation of the composer's
// per-position arrays. Engines and exception handling append glyphs; every
// change of glyph count goes to the log, and SyncInput replays the records
// added since the last replay over the arrays that follow the glyphs.
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {

// The ligature takes the end style of its last component that is not a
// trailing mark.
void EndStyleLigatureProc(void* component, void* ligature, int elementSize,
                          int count, int termDiacs, int index) {
  // With count 3 and one trailing mark, the component at index 1 gives its style. Index 0 needs no
  // copy, since the ligature already holds the first component's style.
  if (index == count - termDiacs - 1 && index != 0)
    *static_cast<void**>(ligature) = *static_cast<void**>(component);
}

// Every added record copies the first; the copies of a glyph that is not a
// mark count as consumed.
void RecordSplitProc(void* element, int elementSize, int count) {
  JustificationData* records = static_cast<JustificationData*>(element);
  for (int i = 1; i < count; ++i) {
    records[i] = records[0];
    if (records[0].fCharType != kCalyraCharMark)
      records[i].fConnection = JustificationData::kConnectionConsumed;
  }
}

}  // namespace

// Appends one or two strikes but at most one input record. The logged split is what lets SyncInput
// later widen the per-position arrays to match the tail. A null info gives glyph -1, which
// CleanupInvalidGlyphs can turn into the missing glyph.
int CalyraImpl::AppendNominalForm(CodeInfo* info, float scale, bool withRecord) {
  int nominal = info ? info->GetNominalGlyphID() : -1;
  int tail = info ? info->GetTailGlyphID() : -1;
  ZuRealGlyphPoint strike{nominal, 0, 0};
  int err = fStrikes.Append(strike);
  if (!err && tail != -1) {
    strike.fGlyphID = tail;
    err = fStrikes.Append(strike);
    if (!err) {
      // The position is that of the nominal glyph: with 7 strikes before the call there are now 9,
      // and the split is logged at 7.
      err = fLog.RecordMultiple(2, fStrikes.Size() - 2);
      // Strikes and log stay in step: the tail goes when it is not logged.
      if (err) fStrikes.Resize(fStrikes.Size() - 1);
    }
  }
  if (err) {
    Fail(kZuErrNoMemory);
    return err;
  }
  if (!withRecord) return 0;
  // Negative ids, both -1 and the faked glyphs, have no ordinary glyph record to look up, so they
  // are entered as normal characters.
  bool isMark = fRunFont && nominal >= 0 && fRunFont->GetGlyphInfo(nominal)->IsDiac();
  CalyraCharType type = isMark ? kCalyraCharMark : kCalyraCharNormal;
  JustificationData record{};
  record.fCharType = type;
  record.fConnection = isMark ? JustificationData::kConnectionMark
                              : JustificationData::kConnectionNone;
  record.fFlags = 0;
  record.fScript = int8_t(fScript);
  record.fLanguage = fLanguage;
  record.fKashidaGlyph = fRunFont ? fRunFont->GetKashidaGlyphID() : -1;
  record.fSpaceWidth = fRunFont ? fHSize * fRunFont->GetSpaceGlyphWidth() : 0;
  record.fKashidaWidth = fRunFont ? fHSize * fRunFont->GetKashidaGlyphWidth() : 0;
  record.fDoubleKashidaWidth =
      fRunFont ? fHSize * fRunFont->GetDoubleKashidaWidth() : 0;
  record.fHSize = fHSize;
  record.fAdvance = kCalyraNaturalWidth;
  record.fScale = fGlyphScale * scale;
  record.fSegment = -1;
  if (info && info->GetGlyphCursivityOverride() >= 0) record.CursivityOverride();
  if (info && IsVariationSelector(info->GetTextChar())) record.ReplaceByZWSpace();
  err = fInputCharTypes.Append(type);
  if (!err) err = fJustificationData.Append(record);
  if (err) Fail(kZuErrNoMemory);
  return err;
}

// Adds one strike and one record together, so nothing needs logging. The width comes from the
// caller instead of the natural width, and with no kashida glyph set, all the kashida widths are
// just the space width.
int CalyraImpl::AppendGlyph(int glyph, float width, CalyraCharType type) {
  ZuRealGlyphPoint strike{glyph, 0, 0};
  JustificationData record{};
  record.fCharType = type;
  record.fConnection = type == kCalyraCharMark ? JustificationData::kConnectionMark
                                               : JustificationData::kConnectionNone;
  record.fScript = int8_t(fScript);
  record.fLanguage = fLanguage;
  record.fKashidaGlyph = -1;
  float space = fRunFont ? fHSize * fRunFont->GetSpaceGlyphWidth() : 0;
  record.fSpaceWidth = record.fKashidaWidth = record.fDoubleKashidaWidth = space;
  record.fHSize = fHSize;
  record.fAdvance = width;
  record.fScale = fGlyphScale;
  record.fSegment = -1;
  int err = fStrikes.Append(strike);
  if (!err) err = fJustificationData.Append(record);
  if (!err) err = fInputCharTypes.Append(type);
  if (err) Fail(kZuErrNoMemory);
  return err;
}

// Only shortens, and treats a negative n as 0. Strikes and log are left alone, so the caller must
// keep them in step.
void CalyraImpl::CutInputRecords(int n) {
  if (n < 0) n = 0;
  if (fJustificationData.Size() > n) fJustificationData.Resize(n);
  if (fInputCharTypes.Size() > n) fInputCharTypes.Resize(n);
}

// Does nothing and reports success when either array is empty, as there is no last record to copy.
int CalyraImpl::DuplicateLastInputRecord() {
  int records = fJustificationData.Size(), types = fInputCharTypes.Size();
  if (records == 0 || types == 0) return 0;
  int err = fJustificationData.Append(fJustificationData[records - 1]);
  if (!err) err = fInputCharTypes.Append(fInputCharTypes[types - 1]);
  if (err) Fail(kZuErrNoMemory);
  return err;
}

// Flag 2 skips everything after the features, 1 skips the glyph widths and 4 the ideal positions.
// The result is 0 even when memory runs out; that is reported through Fail.
int CalyraImpl::SyncInput(int flags) {
  // Replay starts where the last one stopped. Applying a record twice would split or merge the
  // arrays a second time.
  int from = fSyncedLogSize;
  int end = fLog.GetSubsSize();
  if (from == end) return 0;
  // The count before the replay, read now because replaying fStyles changes its size; the later
  // arrays are compared with this old value.
  int n = fStyles.Size();
  // Splits may come before merges, so the arrays need room for the largest size on the way, not
  // just the final one. Five elements with one split in two and then a pair merged pass through 6
  // and end at 5.
  int extent = fLog.MaxExtent(n, from);
  if (ReplayArray(fStyles, n, extent, from))
    fTabAreaLength += fStyles.Size() - n;
  // The text, levels and styles describe the same characters.
  if (fLevels.Size() == n) ReplayArray(fLevels, n, extent, from);
  if (fUnicodes.Size() == n) ReplayArray(fUnicodes, n, extent, from);
  // The features are rebuilt from a copy, since fFeatures is itself the destination.
  CalyraFeatureSet source;
  if (source.CopyFrom(fFeatures) != 0 || SyncFeatureSet(source, fFeatures, from) != 0)
    Fail(kZuErrNoMemory);
  if (!(flags & 2)) {
    // The arrays below are filled by stages of their own; one that does not
    // yet hold the line's elements is left for its stage to fill.
    if (fEndStyles.Size() == n) {
      if (fEndStyles.Resize(extent > n ? extent : n) != 0) {
        Fail(kZuErrNoMemory);
      } else {
        int count = fLog.Replay(EndStyleLigatureProc, nullptr, fEndStyles.PeekArray(), n,
                                fEndStyles.Size(), int(sizeof(void*)), from);
        // Cuts the spare room back to the replayed count, or to the old size if the replay failed.
        fEndStyles.Resize(count < 0 ? n : count);
      }
    }
    if (!(flags & 1) && fGlyphWidths.Size() == n) ReplayArray(fGlyphWidths, n, extent, from);
    if (fJustificationData.Size() == n) {
      if (fJustificationData.Resize(extent > n ? extent : n) != 0) {
        Fail(kZuErrNoMemory);
      } else {
        int count = fLog.Replay(nullptr, RecordSplitProc, fJustificationData.PeekArray(), n,
                                fJustificationData.Size(), int(sizeof(JustificationData)),
                                from);
        if (count < 0) Fail(kZuErrNoMemory);
        fJustificationData.Resize(count < 0 ? n : count);
      }
    }
    if (fCompIndexes.Size() == n) ReplayArray(fCompIndexes, n, extent, from);
    // This array holds one element more than the others, so both its count and its extent are
    // raised by one.
    if (!(flags & 4) && fIdealX.Size() == n + 1) ReplayArray(fIdealX, n + 1, extent + 1, from);
  }
  // Moved forward even after a failure, so the same records are not replayed over arrays that have
  // already changed.
  fSyncedLogSize = end;
  return 0;
}

void CalyraImpl::CleanupInvalidGlyphs() {
  if (!fRunFont) return;
  // Covers the strikes from the current sub-slice's start to the end; earlier output is not
  // touched.
  for (int i = fStrikes.Size() - 1; i >= fSubSliceOutputStart && i >= 0; --i)
    if (fStrikes[i].fGlyphID == -1) fStrikes[i].fGlyphID = fRunFont->GetNotDefGlyphID();
}

void CalyraImpl::CleanupFakedGlyphs() {
  if (!fRunFont) return;
  int end = fRunStart + fRunCount;
  if (end > fStrikes.Size()) end = fStrikes.Size();
  for (int i = end - 1; i >= fRunStart && i >= 0; --i) {
    int g = fStrikes[i].fGlyphID;
    // Takes in the ids made by CalyraFontUC::FakeCombiningMarkGlyphs, -96 to -17. The range stops
    // at -2 because -1 means no glyph and belongs to CleanupInvalidGlyphs.
    if (g >= -96 && g <= -2) fStrikes[i].fGlyphID = fRunFont->GetNotDefGlyphID();
  }
}

void CalyraImpl::CleanupMarkerGlyphs() {
  if (!fRunFont) return;
  int end = fRunStart + fRunCount;
  if (end > fStrikes.Size()) end = fStrikes.Size();
  int zwj = fRunFont->GetRealZWJGlyph();
  for (int i = end - 1; i >= fRunStart && i >= 0; --i) {
    bool marker = i < fJustificationData.Size() &&
                  (fJustificationData[i].fFlags & JustificationData::kReplaceByZWSpace);
    // Without the test for -1, a font lacking a joiner glyph would have its strikes of -1 taken
    // for joiners.
    if ((zwj != -1 && fStrikes[i].fGlyphID == zwj) || marker) {
      fStrikes[i].fGlyphID = fRunFont->GetSpaceGlyphID();
      // The space glyph has a width of its own, so the advance is zeroed to make it take no room.
      // A strike beyond the records gets only the glyph change.
      if (i < fJustificationData.Size()) fJustificationData[i].fAdvance = 0;
    }
  }
}
