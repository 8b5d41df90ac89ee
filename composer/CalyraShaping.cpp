// The shaping pipeline: DoShaping prepares the line once (exceptions,
// clusters, automatic text, hidden characters), keeps a copy, and runs a
// shaping attempt; when the letter spacing leaves the ligature band it
// restores the copy and shapes once more without optional ligatures.
//
// The library throws nothing, but a host's callback may. This file alone is
// built with exceptions so that a throwing callback releases the font
// cache and leaves the composer ready for the next line; no frame between
// here and the host's callbacks holds anything that needs unwinding.
#include <algorithm>

#include "composer/CalyraFont.h"
#include "composer/CalyraFontOT.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/Zuvari.h"

namespace {

constexpr ZuOTTag kLiga = ZuMakeOTTag("liga");
constexpr ZuOTTag kCalt = ZuMakeOTTag("calt");
constexpr ZuOTTag kSmcp = ZuMakeOTTag("smcp");
constexpr ZuOTTag kC2sc = ZuMakeOTTag("c2sc");
constexpr short kSyriac = 86;
constexpr short kHebrew = 5;
// Pipeline status that ShapeLine returns negated, as -3; any other failure comes back as
// -kZuErrNoMemory.
constexpr int kNoFont = 3;

// Sub-slices in a row that consume nothing before the line is given up:
// fonts that keep handing a character to each other.
constexpr int kMaxIdleSubSlices = 4;

}  // namespace

int CalyraImpl::DoShaping(int flags) {
  try {
    return ShapeLine(flags);
  } catch (...) {
    // Must run before the exception goes on to the host: it closes font cache holds still open,
    // empties the results and puts the host's input back.
    AbandonShaping();
    throw;
  }
}

// Returns the number of characters the host set, or a negative status. Steps after a failure are
// skipped by the Failed() tests, and the cleanup then happens once at the end.
int CalyraImpl::ShapeLine(int flags) {
  fPipelineStatus = 0;
  // Every composition starts from what the host set, also a repeat.
  ReturnToHostInput();
  ClearResults();
  // The copy is taken before any step edits the arrays, and after ReturnToHostInput, since
  // otherwise a repeated composition would keep its own edited text as the host's.
  if (KeepHostInput() != 0) {
    AbandonShaping();
    return -kZuErrNoMemory;
  }
  int n = fUnicodes.Size();
  fJustificationWidth = fHostJustificationWidth;
  // What justification applies; until it runs, the optimum.
  fAppliedLetterSpacing = fJustificationParams.fOptLetterSpacing;
  fLog.Reset();
  fLog.SetInputCount(n);
  fLog.SetOutputCount(n);
  fHiddenPositions.Resize(0);
  fSyncedLogSize = 0;

  CollectExceptionProcessing();
  if (!Failed() && Clusterize(fUnicodes, fLog) != 0) Fail(kZuErrNoMemory);
  if (!Failed()) ExpandAutoText();
  // Bit 2 of flags gives trailing spaces the base direction; bit 1 is passed on to the mark
  // offsets.
  if (!Failed() && (flags & 2)) AdjustTrailingDirs();
  if (!Failed()) HideZWS();
  // The backup comes after all the preparation, so a second attempt starts from expanded text with
  // hidden characters already moved and repeats none of that work.
  if (!Failed() && BackupInputData() != 0) Fail(kZuErrNoMemory);
  // A result of 1 asks for another attempt without optional ligatures. The second result is
  // ignored, so there are at most two attempts.
  if (!Failed() && TryToShape(flags & 1, false) == 1 && !Failed()) {
    Restart();
    if (!Failed()) TryToShape(flags & 1, true);
  }
  if (!Failed()) RestoreZWS();
  if (Failed()) {
    int status = fPipelineStatus;
    AbandonShaping();
    return status == kNoFont ? -kNoFont : -kZuErrNoMemory;
  }
  fLog.SetOutputCount(fStrikes.Size());
  return n;
}

// Does nothing unless a complete host copy is held, so calling it twice in a row, as a failed
// KeepHostInput leads to, cannot overwrite the input with a partial copy.
void CalyraImpl::ReturnToHostInput() {
  if (!fHostInputKept) return;
  fHostInputKept = false;
  // The arrays held the host's input before, so their room suffices.
  CopyInto(fUnicodes, fHostUnicodes);
  CopyInto(fLevels, fHostLevels);
  CopyInto(fStyles, fHostStyles);
  fFeatures.CopyFrom(fHostFeatures);
}

int CalyraImpl::KeepHostInput() {
  if (CopyInto(fHostUnicodes, fUnicodes) || CopyInto(fHostLevels, fLevels) ||
      CopyInto(fHostStyles, fStyles) || fHostFeatures.CopyFrom(fFeatures))
    return kZuErrNoMemory;
  // Set after all four copies have succeeded; ReturnToHostInput relies on it.
  fHostInputKept = true;
  return 0;
}

// Runs before each attempt as well as at the start of a line, because shaping appends to these
// arrays. The change log and fHiddenPositions are left alone: an attempt still needs both.
void CalyraImpl::ClearResults() {
  fStrikes.Resize(0);
  fJustificationData.Resize(0);
  fInputCharTypes.Resize(0);
  fGlyphWidths.Resize(0);
  fDiacXOffsets.Resize(0);
  fDiacYOffsets.Resize(0);
  fKernXOffsets.Resize(0);
  fKernYOffsets.Resize(0);
  fGlyphClasses.Resize(0);
  fEndStyles.Resize(0);
  fCompIndexes.Resize(0);
  fIdealX.Resize(0);
  fGlyphRuns.Resize(0);
  fSegments.Resize(0);
  fSegmentStrikes.Resize(0);
  fSegmentGlyphTypes.Resize(0);
  fSignsLaidOut = false;
  fWidth = 0;
  fAscent = fDescent = fLeading = 0;
}

void CalyraImpl::AbandonShaping() {
  // The loop below depends on CloseFontCache lowering fCacheHolds, and releases every hold that an
  // interrupted line left behind.
  IZuFontCache* cache = Cache();
  while (fCacheHolds > 0) CloseFontCache(cache);
  fCacheHolds = 0;
  fSliceFontDict = fExtraFontDict = nullptr;
  fRunFont = fExtraFont = fMainFont = nullptr;
  fComplementaryStyle = nullptr;
  fComplementaryWhich = -1;
  ClearResults();
  fLog.Reset();
  fHiddenPositions.Resize(0);
  fSyncedLogSize = 0;
  ReturnToHostInput();
}

// Walks back from the end over carriage returns and spaces and gives them the base level, so that
// they stay at the line's end when runs are reordered. In "ab", two spaces and a return, three
// levels change. Any nonzero base level counts as 1.
void CalyraImpl::AdjustTrailingDirs() {
  uint8_t level = fBaseLevel != 0 ? 1 : 0;
  for (int i = fUnicodes.Size() - 1; i >= 0 && i < fLevels.Size(); --i) {
    if (fUnicodes[i] != 0x0D && fUnicodes[i] != 0x20) break;
    fLevels[i] = level;
  }
}

// Gathers the hidden characters at the front of the line, in order, so that shaping can work on
// the rest without gaps. For hidden characters at 2 and 5, the moves are 2 to 0, then 5 to 1; the
// first move shifts nothing at or beyond 5, so the second index still holds.
void CalyraImpl::HideZWS() {
  fHiddenPositions.Resize(0);
  // RestoreZWS maps the original positions through the log from this point on, which covers the
  // hiding moves and everything shaping records after them.
  fLogSizeBeforeHiding = fLog.GetSubsSize();
  int k = 0;
  for (int i = 0; i < fExceptionKinds.Size(); ++i) {
    if (fExceptionKinds[i] != kCalyraExceptionHidden) continue;
    // The position is kept even when the character already stands at k and needs no move.
    if (fHiddenPositions.Append(i) != 0 || (i != k && fLog.RecordMove(i, k, 1) != 0)) {
      Fail(kZuErrNoMemory);
      return;
    }
    ++k;
  }
  // Read before SyncInput so that the exception arrays replay the log from the same entry as the
  // input arrays.
  int from = fSyncedLogSize;
  SyncInput(2);
  SyncExceptionProcessing(from);
}

int CalyraImpl::BackupInputData() {
  if (fSavedLog.Copy(fLog) || CopyInto(fSavedUnicodes, fUnicodes) ||
      CopyInto(fSavedLevels, fLevels) || CopyInto(fSavedStyles, fStyles) ||
      fSavedFeatures.CopyFrom(fFeatures))
    return kZuErrNoMemory;
  fSavedJustificationWidth = fJustificationWidth;
  return 0;
}

// Undoes an attempt's edits. The log has to go back together with the arrays, or its entries would
// describe changes the restored text no longer contains.
void CalyraImpl::Restart() {
  if (fLog.Copy(fSavedLog) || CopyInto(fUnicodes, fSavedUnicodes) ||
      CopyInto(fLevels, fSavedLevels) || CopyInto(fStyles, fSavedStyles) ||
      fFeatures.CopyFrom(fSavedFeatures))
    Fail(kZuErrNoMemory);
  fJustificationWidth = fSavedJustificationWidth;
}

// Brackets one attempt with opening and closing the font cache, on the normal path and when a
// callback throws. The font pointers come from the cache, so they are cleared before it is closed.
int CalyraImpl::TryToShape(bool markOffsets, bool secondPass) {
  IZuFontCache* cache = OpenFontCache();
  int result = 0;
  try {
    result = ShapeAttempt(cache, markOffsets, secondPass);
  } catch (...) {
    fSliceFontDict = fExtraFontDict = nullptr;
    fRunFont = fExtraFont = fMainFont = nullptr;
    CloseFontCache(cache);
    throw;
  }
  fSliceFontDict = fExtraFontDict = nullptr;
  fRunFont = fExtraFont = fMainFont = nullptr;
  CloseFontCache(cache);
  return result;
}

// Slices the input, turns it into nominal glyphs, then runs the glyph stages over the whole line.
// Returns 1 when the applied letter spacing is outside the ligature band; 0 also covers failure,
// so callers must check Failed().
int CalyraImpl::ShapeAttempt(IZuFontCache* cache, bool markOffsets, bool secondPass) {
  if (!cache) {
    Fail(kNoFont);
    return 0;
  }
  int n = fUnicodes.Size();
  ClearResults();
  if (fStrikes.EnsureSpace(n) || fCompIndexes.Resize(n, 0) || fChanges.Resize(n)) {
    Fail(kZuErrNoMemory);
    return 0;
  }
  fHasFlushSpace = 0;
  // The arrays already reflect the log up to here, so the first sync of this attempt must not
  // replay those entries.
  fSyncedLogSize = fLog.GetSubsSize();
  fSpacingStyle = nullptr;
  fScriptServer.setShaper(this);

  InitInputSlicing();
  while (!Failed() && NextInputSlice()) {
    // The engine's settings go to its context, made here on first need.
    if (void* context = GetOKAContext()) {
      struct Setter {
        void (*fSet)(void*, float);
        int fCode;
        float fDefault;
      } setters[4] = {{g_OKAFuncPtrs.OKASetInkh, kZuAttrInnerKernH, 180},
                      {g_OKAFuncPtrs.OKASetInkv, kZuAttrInnerKernV, 10},
                      {g_OKAFuncPtrs.OKASetExkh, kZuAttrOuterKernH, 180},
                      {g_OKAFuncPtrs.OKASetExkv, kZuAttrOuterKernV, 10}};
      // Repeated for each slice because the values depend on the slice's style; a setter the
      // engine does not provide is passed over.
      for (const Setter& s : setters)
        if (s.fSet) s.fSet(context, GetOKAKerningSetting(fStyle, s.fCode, s.fDefault));
    }
    fSliceFontDict = fDefaultFontDict;
    fMainHSize = fMainVSize = fDefaultFontSize;
    if (fStyle && fStyleClient) {
      float h = 0, v = 0;
      // The sizes are taken over together with the font, so a style without a font keeps the
      // default font and the default size.
      if (ZuFontDict* font = fStyleClient->GetStyleFont(fStyle, h, v)) {
        fSliceFontDict = font;
        fMainHSize = h;
        fMainVSize = v;
      }
    }
    fComplementaryStyle = nullptr;
    fComplementaryWhich = -1;
    fExtraFont = nullptr;
    fExtraFontDict = nullptr;
    fCompIndex = 0;
    fNextCompIndex = 0;
    fMainFont = fSliceFontDict ? cache->GetFont(fSliceFontDict) : nullptr;
    if (!fMainFont) {
      Fail(kNoFont);
      break;
    }
    int idle = 0;
    // Each turn handles a sub-slice in one font. GetNominalGlyphs lowers fRunCount to what it
    // consumed and may name another font in fNextCompIndex for the characters that follow.
    while (fSliceRemaining > 0 && !Failed()) {
      fSubSliceOutputStart = fStrikes.Size();
      fRunCount = fSliceRemaining;
      if (fCompIndex != 0) {
        // Index 0 is the main font, a positive index selects -1, and negative ones count from 0:
        // -1 gives 0 and -3 gives 2.
        short which = fCompIndex > 0 ? short(-1) : short(-1 - fCompIndex);
        if (!SetupComplementaryFont(which)) {
          Fail(kNoFont);
          break;
        }
        fRunFont = fExtraFont;
        fHSize = fExtraHSize;
        fVSize = fExtraVSize;
      } else {
        fRunFont = fMainFont;
        fHSize = fMainHSize;
        fVSize = fMainVSize;
      }
      // The main font gives the line metrics, at the sub-slice's size.
      fAscent = std::max(fAscent, fMainFont->GetAscent() * fVSize);
      fDescent = std::max(fDescent, fMainFont->GetDescent() * fVSize);
      fLeading = std::max(fLeading, fMainFont->GetLeading() * fVSize);
      fScriptObj = fScriptServer.GetFontDrivenScript(fScriptObj, fRunFont->GetDict());
      if (!fScriptObj) {
        Fail(kZuErrNoMemory);
        break;
      }
      GetNominalGlyphs();
      // An engine consumes at most what remains of the slice.
      if (fRunCount > fSliceRemaining) fRunCount = fSliceRemaining;
      if (fRunCount < 0) fRunCount = 0;
      for (int i = fRunStart; i < fRunStart + fRunCount && i < fCompIndexes.Size(); ++i)
        fCompIndexes[i] = fCompIndex;
      fRunStart += fRunCount;
      fSliceRemaining -= fRunCount;
      // Any progress resets the count, so a font may hand over without consuming as long as the
      // next ones do; four empty turns in a row end the line.
      idle = fRunCount == 0 ? idle + 1 : 0;
      if (idle >= kMaxIdleSubSlices) {
        Fail(kNoFont);
        break;
      }
      fCompIndex = fNextCompIndex;
    }
  }
  if (Failed()) return 0;
  // One record and one type per input character, whatever the engines did.
  if (fJustificationData.Size() != fStyles.Size()) {
    Fail(kZuErrNoMemory);
    return 0;
  }

  // Each stage can record changes in the log, and the next one reads the input arrays by glyph
  // index; these syncs between stages keep the two in step.
  SyncInput(4);
  if (CopyInto(fEndStyles, fStyles) != 0) Fail(kZuErrNoMemory);
  ApplyCCMP();
  SyncInput(4);
  ApplyCursivity();
  SyncInput(4);
  PrepareJustification();
  if (SaveStrikes() != 0) Fail(kZuErrNoMemory);
  SyncInput(4);
  if (Failed()) return 0;
  // The range end is inclusive, so an empty line is left out to avoid a range ending at -1.
  if (fScript == kSyriac && fStrikes.Size() > 0 &&
      fFeatures.Add(int(kCalt), -1, 0, fStrikes.Size() - 1) != 0)
    Fail(kZuErrNoMemory);
  SyncInput(4);
  NormalizeStretches();
  ApplyCompositionFeatures(secondPass);
  SyncInput(4);
  ComputeBasePositions(true, 0);
  // The hidden characters still stand at the front, so tab areas begin after them.
  fTabAreaStart = fHiddenPositions.Size();
  fTabAreaIndex = 0;
  LayoutTabAreas();
  ConstrainTrailingSpaces();
  if ((fJustificationPolicy & kZuJustMethodMask) != 0) {
    InsertTabLeaders();
    SyncInput(1);
  }
  // Marks are placed after tabs and trailing spaces have moved the bases they attach to.
  ComputeMarkOffsets(markOffsets);
  // Spacing is held in thousandths while the band is in units: an applied 50 becomes 0.05, which
  // lies above a band ending at 0.03 and so returns 1.
  float spacing = fAppliedLetterSpacing / 1000;
  return spacing < fJustificationParams.fLigatureBandLow ||
                 spacing > fJustificationParams.fLigatureBandHigh
             ? 1
             : 0;
}

// Runs are taken from the end of the line because a substitution may change the number of glyphs;
// the runs still to come lie before it and keep their indices.
void CalyraImpl::ApplyCCMP() {
  CalyraOutputRun run;
  InitOutputRunEnumBackward();
  while (!Failed() && NextOutputRunBackward(run, 2 | 8 | 32)) {
    PrepareRun(run);
    if (fRunFont && fScriptObj) fScriptObj->ApplyCanonicalNormalizationFeatures();
  }
}

void CalyraImpl::ApplyCursivity() {
  CalyraOutputRun run;
  InitOutputRunEnumBackward();
  while (!Failed() && NextOutputRunBackward(run, 2 | 8 | 16)) {
    // The external engine has already shaped this run, so the script engine's joining must not
    // touch it.
    if (run.fSegment >= 0) continue;
    PrepareRun(run);
    if (fRunFont && fScriptObj) fScriptObj->ApplyCursivity(run.fStart, run.fCount, run.fLanguage);
  }
}

void CalyraImpl::PrepareJustification() {
  CalyraOutputRun run;
  InitOutputRunEnumBackward();
  while (!Failed() && NextOutputRunBackward(run, 2 | 8 | 16)) {
    if (run.fSegment >= 0) continue;
    PrepareRun(run);
    if (!fRunFont || !fScriptObj) continue;
    // Glyph types are brought up to date first, as the earlier substitutions may have turned marks
    // into other glyphs or the reverse.
    CheckGlyphTypes();
    fScriptObj->PrepareJustification(run.fStart, run.fCount);
  }
}

// Makes each record agree with the font's view of the glyph now in place. A record still typed as
// a mark whose glyph is no longer one becomes a former mark, unconnected in Hebrew and consumed
// elsewhere.
void CalyraImpl::CheckGlyphTypes() {
  if (!fRunFont) return;
  int end = fRunStart + fRunCount;
  if (end > fStrikes.Size()) end = fStrikes.Size();
  if (end > fJustificationData.Size()) end = fJustificationData.Size();
  for (int i = end - 1; i >= fRunStart && i >= 0; --i) {
    JustificationData& record = fJustificationData[i];
    if (fRunFont->IsMark(fStrikes[i].fGlyphID)) {
      record.fCharType = kCalyraCharMark;
      record.fConnection = JustificationData::kConnectionMark;
    } else if (record.fCharType == kCalyraCharMark) {
      record.fCharType = kCalyraCharFormerMark;
      record.fConnection = fScript == kHebrew ? JustificationData::kConnectionNone
                                              : JustificationData::kConnectionConsumed;
    }
  }
}

// Removes 'liga' from runs whose engine treats it as optional, then applies the remaining
// features. The first pass judges by the optimum spacing, as the applied value may not be known
// yet; the second drops it in each such run.
void CalyraImpl::ApplyCompositionFeatures(bool secondPass) {
  CalyraOutputRun run;
  InitOutputRunEnumBackward();
  while (!Failed() && NextOutputRunBackward(run, 2 | 8 | 32)) {
    PrepareRun(run);
    if (!fRunFont || !fScriptObj) continue;
    if (fScriptObj->HasFeature(IZuScript::LigaturesOptional)) {
      bool drop = secondPass;
      if (!secondPass) {
        float tracking = fStyleClient ? fStyleClient->GetStyleTracking(fStyle) : 0;
        float space = fRunFont->GetSpaceGlyphWidth();
        // Unless the parameters are in ems, tracking is turned into a share of the space width:
        // 0.05 with a space of 0.25 counts as 0.2. A space of zero width leaves it undivided.
        if ((fJustificationParams.fInEms & 0xFF) == 0 && space != 0) tracking /= space;
        float t = fJustificationParams.fOptLetterSpacing / 1000 + tracking;
        drop = t < fJustificationParams.fLigatureBandLow ||
               t > fJustificationParams.fLigatureBandHigh;
      }
      if (!drop && fScriptObj->HasFeature(IZuScript::HasLetterCase) && fStyleClient &&
          fStyleClient->GetStyleCapitalization(fStyle) != 0) {
        IZuFontAccess* access = Access();
        const char* script = fScriptObj->GetOTScriptTag();
        const char* language = CalyraFontOT::GetLanguageTag(fLanguage);
        drop = access && (!access->ZuHasOTFeature(fRunFont->GetDict(), kSmcp, script, language) ||
                          !access->ZuHasOTFeature(fRunFont->GetDict(), kC2sc, script, language));
      }
      // Remove takes an inclusive range, so an empty run must be left out.
      if (drop && fRunCount > 0 &&
          fFeatures.Remove(fRunStart, fRunStart + fRunCount - 1, int(kLiga)) != 0)
        Fail(kZuErrNoMemory);
    }
    fRunFont->ApplyFeatures(this, fFeatures, fLog);
  }
}

// Moves the hidden glyphs from the front back to where their characters belong. Each finds its
// place through the character that followed it, and the last goes first, so those still waiting
// keep their indices at the front.
void CalyraImpl::RestoreZWS() {
  int hidden = fHiddenPositions.Size();
  if (hidden == 0) {
    SyncInput(0);
    return;
  }
  int from = fLog.GetSubsSize();
  ZuVector<int>& entries = fTempRanges;
  if (entries.Resize(hidden) != 0) {
    Fail(kZuErrNoMemory);
    return;
  }
  for (int j = hidden - 1; j >= 0; --j) {
    I2OMapping m(fHiddenPositions[j] + 1, 0);
    fLog.InputToOutput(m, fLogSizeBeforeHiding);
    int o = m.fOutput.fIndex, f = m.fOutput.fHundredths;
    int err = 0;
    // The next character starts glyph o, so the hidden glyph goes just before it. For j 1 and o 6,
    // the four glyphs 2 to 5 move down by one and the hidden glyph lands at 5.
    if (f == 0) {
      if (o - j - 1 >= 1) err = fLog.RecordMove(j + 1, j, o - j - 1);
      entries[j] = o - 1 > j ? o - 1 : j;
    } else if (f == 100) {
      if (o - j >= 1) err = fLog.RecordMove(j + 1, j, o - j);
      entries[j] = o > j ? o : j;
    } else {
      // The next character lies inside a ligature, so no glyph boundary exists there; the hidden
      // glyph merges into the ligature and has no entry of its own.
      err = fLog.RecordMergeToLiga(f, j, o);
      entries[j] = -1;
    }
    if (err) {
      Fail(kZuErrNoMemory);
      return;
    }
  }
  int before = fStrikes.Size();
  if (!ReplayArray(fStrikes, before, fLog.MaxExtent(before, from), from)) return;
  // An array that was not filled for this line has another size and is left as it is.
  for (ZuVector<float>* v : {&fDiacXOffsets, &fDiacYOffsets})
    if (v->Size() == before) ReplayArray(*v, before, fLog.MaxExtent(before, from), from);
  if (fGlyphClasses.Size() == before)
    ReplayArray(fGlyphClasses, before, fLog.MaxExtent(before, from), from);
  // Hidden glyphs take the pen position of the glyph after them; the
  // replayed count tells where the line ends.
  int count = fStrikes.Size();
  int merged = 0;
  for (int k = 0; k < hidden; ++k) {
    int e = entries[k];
    if (e < 0) {
      ++merged;
      continue;
    }
    // Entries were noted from last to first, before the merges of earlier hidden glyphs removed
    // their glyphs; an entry of 7 after one such merge is now 6.
    int g = e - merged;
    if (g < 0 || g >= count) continue;
    float x = g + 1 < count ? fStrikes[g + 1].fX : fWidth;
    fStrikes[g].fX = x;
    // Neighbouring hidden glyphs share one position. With hidden glyphs at 5 and 6 and the next
    // glyph at x 40, glyph 5 first copied the outdated x of glyph 6, so it is set again to 40
    // here.
    for (int b = k - 1, want = e - 1; b >= 0 && entries[b] == want; --b, --want) {
      int gb = entries[b] - merged;
      if (gb >= 0 && gb < count) fStrikes[gb].fX = x;
    }
  }
  SyncInput(0);
}
