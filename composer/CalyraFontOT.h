// The font class for fonts the host's OpenType layout engine shapes: it
// probes the font's features per script, takes contextual forms and glyph
// classes from the font, applies the composer's feature set in one layout
// call whose substitutions are recorded in the substitution log, and lets
// the library emulate the ligature features the font lacks.
#pragma once

#include <atomic>

#include "composer/CalyraFontUC.h"
#include "zuvari/ZuOTFeatureInfo.h"

class AvailableFeaturesCacheSet;

// The substitution procedures of the layout call.
int LogAllSubstitutionsCB(void* log, int glyphIndex, int event, int count);
int LogAllNonSingleSubstitutionsCB(void* log, int glyphIndex, int event,
                                   int count);
int SetChangedCB(void* changed, int glyphIndex, int event, int count);

class CalyraFontOT : public CalyraFontUC {
 public:
  CalyraFontOT(IZuFontContext* context, ZuAllocPool* codeInfoNodes,
               ZuAllocPool* glyphInfoNodes);
  ~CalyraFontOT() override;

  int Init(ZuFontDict* dict) override;
  SupportLevel ProbeBasicSupport(short script,
                                 ScriptSupportSelector selector) override;
  void FillAllographs(CodeInfo* record) override;
  void FillAllographs(GlyphInfo* record, short script,
                      unsigned short language) override;
  int CommitCursivity(CalyraImpl* impl) override;
  void ApplyFeatures(CalyraImpl* impl, CalyraFeatureSet& features,
                     SubstitutionLog& log) override;
  int FillGlyphInfo(GlyphInfo* record, int glyph) override;
  ZuOTTag* PeekAvailableFeatures(unsigned short language, int& count) override;
  void GetOneRunKerning(CalyraImpl* impl, CalyraOutputRun& run) override;
  void PositionCursivity(CalyraImpl* impl) override;
  // The cursive call's records and placements turned into kerning offsets
  // and placements for the glyphs [start, end] (end: the glyph after).
  void CursiveFromPlacements(CalyraImpl* impl, const ZuRealGlyphPoint* copy,
                             const float* placements, int start, int end);
  void PositionMarks(CalyraImpl* impl) override;

  static const char* GetLanguageTag(unsigned short language);
  static const char* GetScriptTagForLang(unsigned short language);
  static short GetScriptNumForLang(unsigned short language);
  static const char* GetScriptTag(int script);

  bool ProbeMark(const char* script, unsigned int* reserved);

  // A positioning block over the composer's current script and language.
  static _t_ZuOTFeatureInfo Block(CalyraImpl* impl, bool rtl, const ZuOTTag* tags, int count,
                                  uint8_t* changes, const int* ranges,
                                  ZuOTCallbacks* callbacks);
  // One positioning call on a copy of the strikes, its result unused: what
  // the host leaves in the zeroed copy is taken.
  void ApplyOnCopy(IZuFontAccess* access, CalyraImpl* impl, ZuRealGlyphPoint* copy, int n,
                   _t_ZuOTFeatureInfo& info);
  bool ProbeKern(const char* script, const char* language);

 protected:
  // Feature flags of one script group, probed once. The answers are
  // published before the flag that says they exist.
  struct ProbeGroup {
    std::atomic<uint8_t> fProbed{0};
    std::atomic<uint16_t> fBits{0};
  };
  uint16_t ProbeGroupBits(ProbeGroup& group, const char* script,
                          const ZuOTTag* tags, int count);
  uint16_t ProbeArabic();
  bool ArabicSelfTest(bool& ran);
  // Four one-glyph calls (isol, init, medi, fina): glyphs, results and
  // changed flags per form.
  void AskForms(int glyph, const char* script, const char* language,
                int* glyphs, int* results, bool* changed);

  // One substitution call of the host over the composer's strikes whose
  // procedure records into log, repeated when the host asks for room. The
  // strikes and the log are put back when the count comes out of bounds or
  // is not what the recorded substitutions explain, and, with undoFailure,
  // after a failure answer. Answers the host's result, -1 when the call
  // could not be made or recorded.
  int SubstituteInRun(CalyraImpl* impl, SubstitutionLog& log, const int* tags,
                      const int* choices, const int* ranges, int used,
                      ZuOTSubstitutionProc proc, bool undoFailure, int& oldCount,
                      int& oldLogSize);

  ProbeGroup fArabic;
  ProbeGroup fRoman;
  ProbeGroup fHebrew;
  ProbeGroup fThai;
  ProbeGroup fLao;
  // One-entry cache of the kern probe, guarded by the font mutex.
  const char* fKernScript = nullptr;
  const char* fKernLanguage = nullptr;
  bool fKernAnswer = false;
  bool fKernAsked = false;
  // The per-language feature lists, made on first use; filled and read
  // under the font mutex.
  AvailableFeaturesCacheSet* fFeatureCaches = nullptr;
};
