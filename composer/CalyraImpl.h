// The composer object: what the host gives it for a line, the results it
// hands back, the per-style attributes it asks for, and the accessors through
// which the script engines and the font classes work on the run being
// shaped.
//
// Not built yet, and answering empty until they are: the external engine's
// segments.
#pragma once

#include <cstdint>

#include "composer/CalyraFeatureSet.h"
#include "composer/CalyraRecords.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuCalyra.h"
#include "zuvari/ZuFontAccess.h"
#include "zuvari/ZuSubstitutionLog.h"
#include "zuvari/ZuVector.h"

class CalyraFont;
class CodeInfo;
class IZuScript;
class IZuFontCache;
class IZuFontInfo;

// Whether a justification amount is too small to count.
bool ZuJustify_Zero(float x);

class CalyraImpl : public IZuCalyra {
 public:
  CalyraImpl();
  ~CalyraImpl() override;

  using IZuCalyra::SetUnicodes;

  // --- IZuCalyra ---
  int SetUnicodes(const unsigned short* text, int n) override;
  int SetUnicodes(const unsigned int* text, int n) override;
  unsigned int GetUnicode(int i) override;
  unsigned int* GetUnicodes() override { return fUnicodes.PeekArray(); }
  int SetLevels(uint8_t baseLevel, const uint8_t* levels) override;
  uint8_t* GetLevels() override { return fLevels.PeekArray(); }
  void SetFont(ZuFontDict* font, float size) override;
  void SetStyleClientControl(CalyraStyleClientControl* client) override {
    fStyleClient = client;
  }
  CalyraStyleClientControl* GetStyleClientControl() override {
    return fStyleClient;
  }
  void SetFontContext(IZuFontContext* context) override {
    fFontContext = context;
  }
  IZuFontContext* GetFontContext() override { return fFontContext; }
  int CreateRun(void* style, int start, int count) override;
  int AddOTFeature(int tag, int choice, int first, int last) override;
  int GetGlyphID(ZuFontDict* font, unsigned int ch, int* glyphs,
                 int max) override;
  const ZuOTTag* PeekAvailableFeatures(ZuFontDict* font,
                                       unsigned short language,
                                       int& count) override;
  int SetJustification(ZuJustificationPolicy policy,
                       const ZuJustificationParams* params,
                       float width) override;
  int SetStartOfLineHyphen(const unsigned int* text, int n) override;
  int SetEndOfLineHyphen(const unsigned int* text, int n) override;
  void SetAutoTabs(float interval, float offset) override;
  int AddTabStop(ZuTabStopType type, float position, unsigned int alignChar,
                 const unsigned int* leader) override;
  bool UsesComplementaryFont(ZuFontDict* main, ZuFontDict* comp,
                             const unsigned int* text, int n,
                             ZuDigitSet digits, unsigned short language,
                             unsigned int (*map)(unsigned int)) override;
  int DoShaping(int flags) override;
  ZuRealGlyphPoint* GetStrikes() override { return fStrikes.PeekArray(); }
  int GetNumStrikes() override { return fStrikes.Size(); }
  float* GetDiacXOffsets() override { return fDiacXOffsets.PeekArray(); }
  float* GetDiacYOffsets() override { return fDiacYOffsets.PeekArray(); }
  float* GetGlyphWidths() override { return fGlyphWidths.PeekArray(); }
  ZuGlyphClass* GetGlyphClasses() override { return fGlyphClasses.PeekArray(); }
  SubstitutionLog& GetLog() override { return fLog; }
  uint8_t* GetChanges() override { return fChanges.PeekArray(); }
  float GetWidth() override { return fWidth; }
  float GetTrailingWidth() override { return fTrailingWidth; }
  int GetTrailingCount() override { return fTrailingCount; }
  float GetAscent() override { return fAscent; }
  float GetDescent() override { return fDescent; }
  float GetLeading() override { return fLeading; }
  float GetAdvanceWidth(int i) override;
  float GetTrueAdvanceWidth(int i) override { return GetAdvanceWidth(i); }
  int GetJustificationBadness() override { return fJustificationBadness; }
  void InitOutputRunEnum() override { InitOutputRunEnum(0); }
  bool NextOutputRun(CalyraOutputRun& run, int flags) override;
  float GetGlyphScaling() override {
    return 1 + fGlyphScaleExpansion - fGlyphScaleCompression;
  }
  ZuDSAlgorithm GetBidiAlgorithm() const override { return fBidiAlgorithm; }
  void SetBidiAlgorithm(ZuDSAlgorithm algorithm) override;
  int PrepareGlyphRuns(bool visual) override;
  int GetNumGlyphRuns() override { return fGlyphRuns.Size(); }
  CalyraOutputRun* GetGlyphRuns() override { return fGlyphRuns.PeekArray(); }

  // --- the composer's own virtual operations ---
  virtual int GetUnicodeSize() { return fUnicodes.Size(); }
  // 0 outside the saved text.
  virtual unsigned int GetSavedUnicode(int i);
  virtual void** GetStyles() { return fStyles.PeekArray(); }
  int GetNumStyles() const { return fStyles.Size(); }
  virtual void** GetEndStyles() { return fEndStyles.PeekArray(); }
  virtual uint8_t* GetSavedLevels() { return fSavedLevels.PeekArray(); }
  // The font context's components; null without a context.
  virtual IZuFontAccess* Access();
  virtual IZuFontInfo* Info();
  virtual IZuFontCache* Cache();
  // The style client's answer; false without a style client.
  virtual bool GetAttributeValue(int classCode, int code, void* style,
                                 void* buffer, int size);
  virtual ZuVector<ZuRealGlyphPoint>& GetStrikesVector() { return fStrikes; }
  virtual ZuRealGlyphPoint* GetSavedStrikes() {
    return fSavedStrikes.PeekArray();
  }
  virtual ZuRealGlyphPoint* GetSavedStrikes2() {
    return fSavedStrikes2.PeekArray();
  }
  virtual ZuKernPtAndKind* GetDistDiacShifts() {
    return fDistDiacShifts.PeekArray();
  }
  virtual float* GetSavedWidths() { return fSavedWidths.PeekArray(); }
  virtual JustificationData* GetJustificationData() {
    return fJustificationData.PeekArray();
  }
  virtual ZuVector<JustificationData>& GetJustificationDataVector() {
    return fJustificationData;
  }
  virtual CalyraFeatureSet& GetFeatureSet() { return fFeatures; }
  // Resizes the change bytes to n; null (nothing changed) for a negative n
  // or when memory runs out.
  virtual uint8_t* GetChanges(int n);
  virtual void SetWidth(float width) { fWidth = width; }
  virtual void InitOutputRunEnum(int glyph) { fOutputRunPos = glyph; }
  virtual void InitOutputRunEnumBackward() { fOutputRunPos = fStrikes.Size(); }
  virtual bool NextOutputRunBackward(CalyraOutputRun& run, int flags);
  // 1 when the line must be shaped again without optional ligatures.
  virtual int TryToShape(bool markOffsets, bool secondPass);
  // 0, 3 for an index outside 0..strikes, or 5.
  virtual int InsertStrike(ZuRealGlyphPoint& strike, int index);
  virtual SubstitutionLog& GetLogWithInternalClusters() { return fClusterLog; }

  // --- accessors for the engines and the font classes ---
  int CurrentRunStart() const { return fRunStart; }
  int CurrentRunCount() const { return fRunCount; }
  void SetCurrentRunStart(int start) { fRunStart = start; }
  void SetCurrentRunCount(int count) { fRunCount = count; }
  // The justification record of the current run's first glyph: the run
  // start, unless an engine shaping a syllable's glyphs while the records
  // are still one per input character names that character (-1 resets).
  int CurrentRunRecordStart() const {
    return fRunRecordStart >= 0 ? fRunRecordStart : fRunStart;
  }
  void SetCurrentRunRecordStart(int record) { fRunRecordStart = record; }
  // End bound of an engine's look-ahead.
  int GetMaxEnd() const { return fRunStart + fSliceRemaining; }
  ZuScriptCode CurrentScript() const { return fScript; }
  IZuScript* CurrentScriptObj() const { return fScriptObj; }
  ZuLanguageCode CurrentLanguage() const { return fLanguage; }
  int CurrentLevel() const { return fLevel; }
  // The script and the low byte of the language.
  void GetCurrentLangSys(short& script, unsigned short& language) const {
    script = fScript;
    language = fLanguage & 0xFF;
  }
  float GetHSize() const { return fHSize; }
  float GetVSize() const { return fVSize; }
  CalyraFont* GetCalyraFont() const { return fRunFont; }
  CalyraFont* GetCalyraMainFont() const { return fMainFont; }
  int8_t CurrentCompIndex() const { return fCompIndex; }
  void SetNextCompIndex(int8_t index) { fNextCompIndex = index; }
  // 0 outside the array.
  CalyraCharType GetInputCharType(int i) const;
  // The run font's real zero-width-joiner glyph and space glyph; -1 without
  // a run font.
  int GetZWJGlyph() const;
  int GetSpaceGlyph() const;
  ZuVector<int>& GetShapingBuffer() { return fShapingBuffer; }
  // Scratch lent to one caller at a time: resized to n (left as it was
  // when that fails or n < 0: callers check Size()).
  ZuVector<int>& GetTempTags(int n) { return Sized(fTempTags, n); }
  ZuVector<int>& GetTempRanges(int n) { return Sized(fTempRanges, n); }
  ZuVector<int>& GetTempChoiceIndexes(int n) {
    return Sized(fTempChoiceIndexes, n);
  }
  ZuVector<uint8_t>& GetTempChangeAttribs(int n) {
    return Sized(fTempChangeAttribs, n);
  }
  ZuVector<ZuRealGlyphPoint>& GetTempStrikes(int n) {
    return Sized(fTempStrikes, n);
  }
  ZuVector<float>& GetTempPlacements(int n) { return Sized(fTempPlacements, n); }
  ZuVector<ZuRealGlyphPoint>& GetTempStrikes() {
    return Sized(fTempStrikes, fStrikes.Size());
  }
  // Reserve, resize and capacity of the strikes: 0 or kZuErrNoMemory (3 for
  // a negative size).
  int EnsureSpaceForOutput(int n);
  int ResizeOutput(int n);
  int AllocatedOutput() const { return fStrikes.Alloc(); }
  int GetLogSizeBeforeShaping() const { return fSavedLog.GetSubsSize(); }
  // The external engine's context, made on first need once the engine's
  // table is known; null without the engine.
  void* GetOKAContext();
  // Snapshots of the strikes and widths: 0 or kZuErrNoMemory (snapshot as
  // it was); Restore copies the snapshot back from index from to its end.
  int SaveStrikes();
  void RestoreStrikes(int from);
  int SaveStrikes2();
  void RestoreStrikes2(int from);

  // --- what the engines and the font classes call while shaping ---
  // The font's record for the adjusted character; null: switch fonts first.
  CodeInfo* GetAdjustedCodeInfo(unsigned int& ch, int index, float& scale);
  // true: the character at index is consumed.
  bool ProcessExceptions(int index, bool& wordSpace, bool& waitForMainFont);
  int AppendNominalForm(CodeInfo* info, float scale, bool withRecord);
  int AppendGlyph(int glyph, float width, CalyraCharType type);
  // The new segment's index; -1 when none was opened.
  int StartProprietarySegment();
  int AppendProprietaryGlyph(int records, int glyph, CalyraCharType type,
                             float x, float y, float advance, float extra);
  void EndProprietarySegment(int consumed);
  // Flags: 1 leave the widths, 2 input stage only, 4 leave the ideal
  // positions.
  int SyncInput(int flags);
  // Re-maps source's ranges through the log records from token from into
  // target (cleared first); 0 or kZuErrNoMemory.
  int SyncFeatureSet(const CalyraFeatureSet& source, CalyraFeatureSet& target,
                     int from);

  // --- per-style attributes and client switches ---
  ZuDigitSet GetDigitSubstitution(void* style);
  bool AreKashidasEnabled(void* style);
  bool AreLigaturesEnabled(void* style);
  int GetDiacPosPolicy(void* style);
  // Thousandths of the size.
  void GetDiacUserOffsets(void* style, float& x, float& y);
  float GetSuperscriptShift(void* style);
  float GetSubscriptShift(void* style);
  float GetSuperscriptScale(void* style);
  float GetSubscriptScale(void* style);
  float GetSmallcapScale(void* style);
  // kZuNoManualKerning when the style sets none.
  float GetManualKerning(void* style);
  bool UseComplementaryFont(void* style);
  bool UseScriptFallback(void* style);
  // The "OKA " settings: the default while the composer has no styles or
  // the host does not answer.
  float GetOKAKerningSetting(void* style, int code, float defaultValue);
  ZuFloatRect GetEndOfAyahOuterRect(void* style);
  ZuFloatRect GetEndOfAyahInnerRect(void* style);
  int GetEndOfAyahRingCapacity(void* style);
  bool GetEndOfAyahHasCustomRing(void* style);
  float GetEndOfAyahDigitScaling(void* style);
  float GetEndOfAyahLeftSidebearing(void* style);
  float GetEndOfAyahRightSidebearing(void* style);
  uint16_t GetOKAVariant(void* style);
  // The modes of the two switches: 0 never, 1 always, 2 per style.
  uint16_t GetComplementaryFontMode() const { return fComplementaryFontMode; }
  uint16_t GetScriptFallbackMode() const { return fScriptFallbackMode; }

  // --- what the host set ---
  uint8_t GetBaseLevel() const { return fBaseLevel; }
  ZuFontDict* GetDefaultFontDict() const { return fDefaultFontDict; }
  float GetDefaultFontSize() const { return fDefaultFontSize; }
  ZuJustificationPolicy GetJustificationPolicy() const {
    return fJustificationPolicy;
  }
  bool GetTrailingSpacesFlag() const { return fTrailingSpacesFlag; }
  const ZuJustificationParams& GetJustificationParams() const {
    return fJustificationParams;
  }
  // The width the host asked for; positioning works on a copy of it.
  float GetHostJustificationWidth() const { return fHostJustificationWidth; }
  float GetJustificationWidth() const { return fJustificationWidth; }
  uint16_t GetBidiClassProperty() const { return fBidiClassProperty; }
  float GetAutoTabInterval() const { return fAutoTabInterval; }
  float GetAutoTabOffset() const { return fAutoTabOffset; }
  const ZuVector<unsigned int>& GetStartHyphen() const { return fStartHyphen; }
  const ZuVector<unsigned int>& GetEndHyphen() const { return fEndHyphen; }
  int GetTabStopCount() const { return fTabStops.Size(); }
  ZuScriptServer& GetScriptServer() { return fScriptServer; }

  static constexpr float kZuNoManualKerning = 1e8f;

  // --- positioning: pen positions, kerning and marks ---
  // Lays count strikes from pen (x, y) and leaves pen x after the last.
  void GetGlyphLocations(ZuRealGlyphPoint* strikes, int count, float* pen);
  void ComputeSpacing(void* style);
  void ResetSpacing() { fSpacingStyle = nullptr; }
  float OpticalAdjustment(int glyph, bool left);
  // Logical index of the visually leftmost and rightmost glyph.
  int GetFirstGlyphIndex();
  int GetLastGlyphIndex();
  // fConnection of the next glyph after i that is not a mark; 0 when none.
  int ConnectionAfter(int i) const;
  void GetTwoRunsKerning(CalyraOutputRun& previous, int previousGlyph,
                         CalyraOutputRun& run, int glyph);
  void GetOneRunKerning(CalyraOutputRun& run);
  // Kerning offsets of strike i, scaled by the run's glyph scale; ignored
  // outside the strikes, non-finite values count as 0.
  void AddKernOffsets(int i, float x, float y);
  void SetKernOffsets(int i, float x, float y);
  // x of strike i; fWidth at or past the strike count.
  float GetXPosition(int i) const;
  void SetXPosition(int i, float x);
  void MoveXPosition(int i, float dx);
  float GetWidth(int i, int n) const { return GetXPosition(i + n) - GetXPosition(i); }
  float GetDeltaWidth(int a, int b) const { return GetXPosition(b) - GetXPosition(a); }
  // 0 outside fIdealX.
  float GetIdealXPosition(int i) const;
  float GetDeltaIdealWidth(int a, int b) const {
    return GetIdealXPosition(b) - GetIdealXPosition(a);
  }
  void HorizontalShift(int from, float dx);
  void IdealHorizontalShift(int from, float dx);
  // Pen positions inside strike i at percent of its width.
  float GetPosition(int i, int percent) const;
  float GetPositionNoTrailing(int i, int percent) const;
  // 0, 0x2000, 0x4000 or 0x6000.
  int GetJustificationAlign() const;
  // The index of the last tab, -1 when none.
  int ComputeTabWidths();
  void SanahLayout();
  void EndOfAyahLayout();
  float GetLeftOpticalMargin() const { return fLeftOpticalMargin; }
  float GetRightOpticalMargin() const { return fRightOpticalMargin; }
  const ZuVector<float>& GetIdealX() const { return fIdealX; }
  const ZuVector<float>& GetKernXOffsets() const { return fKernXOffsets; }
  const ZuVector<float>& GetKernYOffsets() const { return fKernYOffsets; }
  int GetSavedCount() const { return fSavedUnicodes.Size(); }
  int GetSavedLevelCount() const { return fSavedLevels.Size(); }
  int GetGlyphWidthCount() const { return fGlyphWidths.Size(); }
  int GetDistDiacShiftCount() const { return fDistDiacShifts.Size(); }
  float GetGlyphScale() const { return fGlyphScale; }
  int GetJustificationDataCount() const { return fJustificationData.Size(); }

 protected:
  // Shared-hold bookkeeping of the font cache: the first hold opens it, the
  // last one closes it, so that a lookup made while the composer already
  // holds the cache (a style callback during shaping) takes no second read
  // hold.
  IZuFontCache* OpenFontCache();
  void CloseFontCache(IZuFontCache* cache);

  // InitUnicodes: drops features, tab stops and hyphens, then ResizeInput.
  int InitUnicodes(int n);
  // The two SetUnicodes: one code point per unit, no pairing.
  template <class Unit>
  int SetUnicodesFrom(const Unit* text, int n);
  // Sizes the text, styles (all null) and levels (new ones 0) to n; 0 or
  // kZuErrNoMemory with all three as they were.
  int ResizeInput(int n);
  int SetHyphen(ZuVector<unsigned int>& hyphen, const unsigned int* text,
                int n);
  // The attribute into a buffer preset with its default; whether the host
  // answered.
  bool AskAttribute(int classCode, int code, void* style, void* buffer,
                    int size);
  template <class T>
  T AskPreset(int classCode, int code, void* style, T preset) {
    T value = preset;
    if (!AskAttribute(classCode, code, style, &value, int(sizeof value)))
      return preset;
    return value;
  }
  template <class T>
  T AskOKA(void* style, int code, T preset) {
    if (fStyles.Size() == 0) return preset;
    return AskPreset(kZuAttrClassOKA, code, style, preset);
  }
  template <class T>
  static ZuVector<T>& Sized(ZuVector<T>& v, int n) {
    if (n >= 0) v.Resize(n);
    return v;
  }
  void ReadClientSwitches();

  // The state, in this order.
  void* fComplementaryStyle = nullptr;
  int16_t fComplementaryWhich = 0;
  ZuFontDict* fSliceFontDict = nullptr;
  ZuFontDict* fExtraFontDict = nullptr;
  float fHSize = 0, fVSize = 0;
  float fGlyphScale = 1.0f;
  float fMainHSize = 0, fMainVSize = 0;
  float fExtraHSize = 0, fExtraVSize = 0;
  ZuFontDict* fDefaultFontDict = nullptr;
  float fDefaultFontSize = 0;
  CalyraFont* fRunFont = nullptr;
  CalyraFont* fExtraFont = nullptr;
  CalyraFont* fMainFont = nullptr;
  ZuVector<unsigned int> fUnicodes;
  ZuVector<uint8_t> fChanges;
  uint8_t fBaseLevel = 0;
  ZuVector<uint8_t> fLevels;
  ZuVector<void*> fStyles;
  ZuVector<void*> fEndStyles;
  ZuVector<int8_t> fCompIndexes;
  ZuVector<JustificationData> fJustificationData;
  ZuVector<float> fIdealX;
  CalyraFeatureSet fFeatures;
  ZuVector<CalyraTabStop> fTabStops;
  float fAutoTabInterval = 0, fAutoTabOffset = 0;
  ZuVector<int> fExceptionGlyphs;
  ZuVector<float> fExceptionWidths;
  ZuVector<int> fExceptionKinds;
  ZuVector<unsigned int> fSavedUnicodes;
  ZuVector<uint8_t> fSavedLevels;
  ZuVector<void*> fSavedStyles;
  CalyraFeatureSet fSavedFeatures;
  float fSavedJustificationWidth = 0;
  ZuVector<CalyraCharType> fInputCharTypes;
  float fWidth = 0;
  float fAscent = 0, fDescent = 0, fLeading = 0;
  ZuVector<ZuRealGlyphPoint> fStrikes;
  ZuVector<ZuRealGlyphPoint> fSavedStrikes, fSavedStrikes2;
  ZuVector<ZuKernPtAndKind> fDistDiacShifts;
  ZuVector<float> fDiacXOffsets, fDiacYOffsets;
  ZuVector<float> fKernXOffsets, fKernYOffsets;
  ZuVector<float> fGlyphWidths, fSavedWidths;
  ZuVector<ZuGlyphClass> fGlyphClasses;
  int32_t fRunStart = 0, fRunCount = 0;
  int32_t fRunRecordStart = -1;
  int32_t fSliceRemaining = 0;
  int8_t fCompIndex = 0, fNextCompIndex = 0;
  int32_t fSubSliceOutputStart = 0;
  void* fStyle = nullptr;
  int32_t fLevel = 0;
  int32_t fOutputRunPos = 0;
  int16_t fScript = 0;
  uint16_t fLanguage = 0;
  int32_t fTabAreaStart = 0, fTabAreaLength = 0, fTabAreaTrailing = 0,
          fTabAreaIndex = 0;
  ZuVector<EffectiveTabStop> fEffectiveTabStops;
  SubstitutionLog fLog;
  int32_t fSyncedLogSize = 0;
  int32_t fLogSizeBeforeHiding = 0;
  CalyraStyleClientControl* fStyleClient = nullptr;
  IZuFontContext* fFontContext = nullptr;
  ZuDSAlgorithm fBidiAlgorithm = ZuDSUC24Current;
  uint16_t fBidiClassProperty = 1;
  // The working width: positioning rewrites it from the host's width.
  float fJustificationWidth = 0;
  // The host's width; only SetJustification writes it.
  float fHostJustificationWidth = 0;
  ZuJustificationPolicy fJustificationPolicy = 0;
  bool fLastTabFlag = false;
  bool fTrailingSpacesFlag = false;
  int32_t fTrailingCount = 0;
  float fTrailingWidth = 0;
  int32_t fHasFlushSpace = 0;
  float fWidthWithoutTrailing = 0;
  ZuJustificationParams fJustificationParams = kZuDefaultJustificationParams;
  // Justification data collected per tab area.
  int32_t fStretchableCount = 0;
  float fWordSpaceUnits = 0, fLetterSpaceUnits = 0, fWordShrinkCapacity = 0;
  float fAppliedLetterSpacing = 0;
  float fWordSpaceExpansion = 0, fWordSpaceCompression = 0,
        fLetterSpaceExpansion = 0, fLetterSpaceCompression = 0;
  float fGlyphScaleExpansion = 0, fGlyphScaleCompression = 0;
  int32_t fJustificationBadness = 0;
  CalyraFeatureSet fJustificationFeatures;
  // The snapshot of a justification trial.
  struct JustificationTrial {
    int fLogSize = 0, fLogOutput = 0;
    float fWidth = 0, fWidthWithoutTrailing = 0;
    ZuVector<ZuKernPtAndKind> fDistDiacShifts;
    ZuVector<float> fKernXOffsets, fKernYOffsets;
    ZuVector<int> fStopGlyphs;
  } fTrial;
  int fLastLayoutResult = 0;
  ZuVector<int> fTempTags, fTempRanges, fTempChoiceIndexes;
  ZuVector<uint8_t> fTempChangeAttribs;
  ZuVector<ZuRealGlyphPoint> fTempStrikes;
  ZuVector<float> fTempPlacements;
  ZuVector<int> fShapingBuffer;
  ZuVector<int> fHiddenPositions;
  void* fSpacingStyle = nullptr;
  float fLetterSpacing = 0, fWordSpacing = 0, fMinWordSpacing = 0;
  float fLeftOpticalMargin = 0, fRightOpticalMargin = 0;
  ZuVector<unsigned int> fStartHyphen, fEndHyphen;
  bool fZeroMarkSpacing = false;
  SubstitutionLog fClusterLog;
  SubstitutionLog fSavedLog;
  ZuVector<CalyraOutputRun> fGlyphRuns;
  IZuScript* fScriptObj = nullptr;
  ZuScriptServer fScriptServer{this};
  uint16_t fComplementaryFontMode = 1, fScriptFallbackMode = 0;
  int32_t fSegmentRecordStart = 0;
  ZuVector<ProprietarySegment> fSegments;
  ZuVector<ProprietaryStrike> fSegmentStrikes;
  // The character type of each segment strike's glyph.
  ZuVector<uint8_t> fSegmentGlyphTypes;
  // The signs are laid out once per attempt, by its first full pass.
  bool fSignsLaidOut = false;
  void* fOKAContext = nullptr;
  // Read holds this composer has on the font cache.
  int fCacheHolds = 0;

  // --- the shaping pipeline: its stages and their state ---
 public:
  // The stages a shaping attempt runs, in order.
  void Restart();
  int BackupInputData();
  void HideZWS();
  void RestoreZWS();
  void AdjustTrailingDirs();
  void ApplyCCMP();
  void ApplyCursivity();
  void PrepareJustification();
  void CheckGlyphTypes();
  void ApplyCompositionFeatures(bool secondPass);
  // The host's stretch requests ("strr" ranges) as one stretched pair per
  // word; then base positioning.
  void NormalizeStretches();
  void ComputeBasePositions(bool first, int from);

  // --- justification, one tab area at a time ---
  // The pass over the tab areas after a full positioning pass: each area
  // measured, aligned on its ideal position, justified, then re-aligned on
  // the stop of the tab before it.
  void LayoutTabAreas();
  bool IsComposing() const { return GetJustificationMethod() == 0; }
  int GetJustificationMethod() const {
    return int(fJustificationPolicy & kZuJustMethodMask);
  }
  // A tab follows the current area.
  bool EndsWithTab() const {
    return fTabAreaStart + fTabAreaLength < fStrikes.Size();
  }
  float ExtraBeforeTab() const;
  float ExtraBeforeEnd() const;
  // The space the current area must fill (negative: give back).
  float ComputeExtra(bool& endsWithTab) const;
  void CollectJustificationData();
  void ApplyJustification();
  void ApplyFlushSpace();
  // 0 nothing to do, else the stage that fitted (1-3).
  int SetSpacingToFit();
  void ApplySpacing();
  void ConstrainTrailingSpaces();
  // The Arabic steps of methods 2 and 3: kashidas spread over each word's
  // joins; wider alternates ("jalt") kept while they fit; one stretched
  // pair or kashida per word at the joins of a connection class (2, then 1).
  void ApplyEvenKashidasWordBased();
  void ApplyJustificationAlternates();
  void ApplyKashidasForNaskh(int kashidaClass);
  // Kashidas of glyph and width filling amount before glyph i (the first
  // one takes what is not a whole width); the space inserted, 0 when none
  // is (no glyph, a width not above 0, an amount below one width).
  float InsertKashida(int glyph, float width, int i, float amount);
  static bool IsConnectionStretchable(int connection) {
    return connection >= 1 && connection <= 3;
  }
  // The font classes note the result of each substitution call, so that a
  // justification trial can tell a failed call from one that changed
  // nothing.
  void NoteLayoutResult(int result) { fLastLayoutResult = result; }
  // Whether glyph i takes letter spacing in the current area.
  bool TakesLetterSpacing(int i, int first, int last) const;
  // The current area.
  void DetermineTabArea();
  int GetFirstGlyphIndexInTabArea() const;
  int GetLastGlyphIndexInTabArea() const;
  void AlignActualOnIdeal();
  void AdjustTabGlyphWidth();
  void InsertTabLeaders();
  int GetTabAreaStart() const { return fTabAreaStart; }
  int GetTabAreaLength() const { return fTabAreaLength; }
  int GetTabAreaTrailing() const { return fTabAreaTrailing; }

  // --- justification trials: features tried through a local log ---
  // Takes the snapshot a trial is undone to: strikes, widths, kern points,
  // the tab glyphs' positions, the line widths and the main log's length.
  // false when memory runs out (nothing is to be tried then).
  bool BeginJustificationTrial();
  // Puts everything the snapshot holds back, counts included.
  void UndoJustificationTrial();
  // Applies fJustificationFeatures to each run of the tab area into log, a
  // run's glyphs at a time; with stretching, only runs whose font stretches
  // through its tables. A run whose call failed or whose records are not
  // all one-to-one keeps its glyphs and loses its features. Whether any
  // run changed a glyph.
  bool ApplyJustificationFeatures(SubstitutionLog& log, bool stretching);
  // Whether glyph i ends a join that justification may lengthen.
  bool IsLengthenableJoin(int i) const;
  // The word around glyph i: [first, last] between word spaces and tabs,
  // within [from, to).
  void WordAround(int i, int from, int to, int& first, int& last) const;
  bool IsWordBreak(int i) const;

  // --- tab stops ---
  // The first glyph at or after from whose type is tab-like, or the count.
  int NextTabIndex(int from) const;
  // The first host stop lying at least 0.1 beyond x (less the left optical
  // margin); -1 when none does.
  int GetTabStopIndexAfter(float x) const;
  // The width a tab starting at x adds to reach stop.
  float GetTabWidth(float x, float stop, ZuTabStopType type,
                    float followingWidth) const;
  float RealWidthBetweenTabs(int tab, int nextTab) const;
  float AlignOnCharBeforeTab(unsigned int alignChar, int tab, int nextTab);
  const ZuVector<CalyraTabStop>& GetTabStops() const { return fTabStops; }
  const ZuVector<EffectiveTabStop>& GetEffectiveTabStops() const {
    return fEffectiveTabStops;
  }
  void ComputeMarkOffsets(bool markOffsets);
  void ProprietaryCompleteStrikeArray(int start, int count, bool reversed);
  // The segment strike of glyph i: its segment's first strike plus the
  // glyphs of that segment before it (hidden glyphs not counted); -1 when
  // the glyph belongs to no segment or the count leaves the segment.
  int SegmentStrikeOf(int i) const;
  const ZuVector<ProprietaryStrike>& GetSegmentStrikes() const { return fSegmentStrikes; }
  // Base positioning of a run of a segment: each glyph advances by its own
  // segment strike.
  void PositionSegmentRun(CalyraOutputRun& run, int start, int end, bool full,
                          float* pen, float actualExtra, float idealExtra,
                          CalyraOutputRun& previousRun, int& previousBase,
                          int& lastBase, int& lastWordSpace, int trailingStart);
  // The year-sign and end-of-ayah layouts.
  static bool IsSanahDigit(unsigned int ch);
  void GetDigitSetBox(unsigned int ch, int glyph, float& top, float& bottom);
  // Sizes (and unless sizesOnly the run font) of glyph j's font.
  void SwitchToGlyphFont(int j, bool sizesOnly);
  // Glyph i drawn at the offsets with the advance: its own segment strike
  // when it has one, else a new segment of one glyph. 0 or kZuErrNoMemory.
  int SetLayoutStrike(int i, float x, float y, float advance);
  int PlaceSignDigits(int i, int count, const float* advance, int first, float scale,
                      float rest, float y, float pen);

  // Slicing and font choice.
  void InitInputSlicing();
  bool NextInputSlice();
  bool SetupComplementaryFont(short which);
  void GetNominalGlyphs();
  void CleanupInvalidGlyphs();
  void PrepareRun(CalyraOutputRun& run);
  ZuFontDict* GetActualFontDict(int compIndex, void* style, float& h, float& v);
  ZuFontDict* GetActualFontDict(const CalyraOutputRun& run, float& h, float& v);

  // Character adjustment.
  CodeInfo* SubstituteDigit(unsigned int& ch, int index);
  static short GetScriptFromSet(const ZuDigitSet& set);

  // Exceptions, automatic text, hyphens and clusters.
  void CollectExceptionProcessing();
  void ExpandAutoText();
  bool AppendHyphenText();
  bool NormalizeInput() { return false; }
  // Clusters of two or more characters into the log's cluster list; 0 or
  // kZuErrNoMemory.
  static int Clusterize(ZuVector<unsigned int>& text, SubstitutionLog& log);
  void SyncExceptionProcessing(int fromToken);

  // Glyph output.
  // A copy of the last justification record and character type, for an
  // input character that shares the glyph of the one before: 0 or
  // kZuErrNoMemory.
  int DuplicateLastInputRecord();
  // Cuts the justification records and the input character types back to
  // n each (no change where fewer): an engine that appended one per glyph
  // of a reordered syllable keeps one per input character.
  void CutInputRecords(int n);
  // An engine notes the failure of a step (kZuErrNoMemory, or a record
  // the log refused): the attempt fails.
  void FailFromEngine(int status) { Fail(status); }
  void CleanupFakedGlyphs();
  void CleanupMarkerGlyphs();

  // Output runs.
  void ReverseStrikeArray(int start, int count);
  // A run of one glyph at p with that glyph's facts.
  CalyraOutputRun RunAt(int p) const;

 protected:
  // DoShaping without its guard against a throwing host callback.
  int ShapeLine(int flags);
  // TryToShape inside its hold of the font cache.
  int ShapeAttempt(IZuFontCache* cache, bool markOffsets, bool secondPass);
  // Puts the host's input back when DoShaping has shaped it; then the
  // arrays are the host's again (the text indexed by the host's characters).
  void ReturnToHostInput();
  // Copies the host's input aside before shaping: 0 or kZuErrNoMemory.
  int KeepHostInput();
  // After a failure or a throwing callback: no strikes, nothing borrowed
  // from the font cache, the host's input back.
  void AbandonShaping();
  void ClearResults();
  // Notes the first failure of an attempt (kZuErrNoMemory, or 3 for a
  // slice without a font object).
  void Fail(int status) {
    if (!fPipelineStatus) fPipelineStatus = status;
  }
  bool Failed() const { return fPipelineStatus != 0; }
  // Whether manual kerning between the non-mark glyph q and glyph p cuts a
  // run of count glyphs.
  bool CutsForKerning(int q, int p, int count, int flags);
  // Flag 1 of the enumerations: visual order and engine offsets.
  void FinishRun(CalyraOutputRun& run, int flags);
  // Replays the log records from token from over one per-position array of
  // n elements, which grows to extent first; false (and Fail) when memory
  // runs out or the records do not fit it.
  template <class T>
  bool ReplayArray(ZuVector<T>& array, int n, int extent, int from) {
    if (array.Resize(extent > n ? extent : n) != 0) {
      Fail(kZuErrNoMemory);
      return false;
    }
    int count = ReplayLog(fLog, array.PeekArray(), n, array.Size(), from);
    if (count < 0) {
      // Only an earlier failure leaves an array out of step with the log.
      array.Resize(n);
      Fail(kZuErrNoMemory);
      return false;
    }
    array.Resize(count);
    return true;
  }
  // A checked copy: 0, or kZuErrNoMemory with to unchanged.
  template <class T>
  static int CopyInto(ZuVector<T>& to, const ZuVector<T>& from) {
    if (to.EnsureSpace(from.Size()) != 0) return kZuErrNoMemory;
    to = from;
    return 0;
  }

  // The host's text, levels, styles and features, apart from the arrays
  // that shaping expands and indexes by glyph.
  ZuVector<unsigned int> fHostUnicodes;
  ZuVector<uint8_t> fHostLevels;
  ZuVector<void*> fHostStyles;
  CalyraFeatureSet fHostFeatures;
  // Set while the arrays above hold the host's input and fUnicodes,
  // fLevels, fStyles and fFeatures hold a shaped line.
  bool fHostInputKept = false;
  int fPipelineStatus = 0;
  // Scratch filled while host callbacks are asked, kept as members so that
  // a throwing callback leaves nothing to free.
  ZuVector<unsigned int> fAutoTextBuffer;
  ZuVector<short> fAutoTextClasses, fAutoTextResolved;
  ZuVector<unsigned short> fAutoTextLanguages;
  // The runs of visual glyph runs, gathered while style callbacks answer.
  ZuVector<InternalCalyraGlyphRun> fVisualRuns;
};
