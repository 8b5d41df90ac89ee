// Shaping works slice by slice: a stretch of one level, one engine and one
// style (or styles the host shapes together). Characters the slice's main
// font lacks are shaped in sub-slices of the style's complementary font or
// of a fallback font chosen by script. Later stages make an output run the
// current run with PrepareRun.
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuFontCache.h"
#include "zuvari/ZuFontInfo.h"

namespace {
// Cuts the line's text into slices and settles the engine, style and fonts that shape them.
// NextInputSlice measures a slice from fRunStart but does not move fRunStart, so the caller has to
// step past it before asking again. GetNominalGlyphs then drives fScriptObj over that slice.
// PrepareRun fills the same run fields from a finished output run, so it overwrites the state of a
// slice in progress. UsesComplementaryFont answers for plain text and leaves those fields alone.
constexpr float kOKADefault = 180;
constexpr int kOKACodes[4] = {kZuAttrInnerKernH, kZuAttrOuterKernH, kZuAttrInnerKernV,
                              kZuAttrOuterKernV};

bool IsAsciiDigit(unsigned int c) { return c >= '0' && c <= '9'; }
}  // namespace

void CalyraImpl::InitInputSlicing() {
  fRunStart = 0;
  fSliceRemaining = 0;
}

// Returns false both at the end of the text and after an error; only the error calls Fail. Styles
// and levels must cover the whole text, or no slice is given.
bool CalyraImpl::NextInputSlice() {
  int n = fUnicodes.Size();
  if (fRunStart >= n || fStyles.Size() < n || fLevels.Size() < n) return false;
  fStyle = fStyles[fRunStart];
  fLevel = fLevels[fRunStart];
  // The cast picks the lookup: unsigned int goes by character, short by script and unsigned short
  // by language.
  IZuScript* engine = fScriptServer.GetScript(static_cast<unsigned int>(fUnicodes[fRunStart]));
  if (!engine) {
    Fail(kZuErrNoMemory);
    return false;
  }
  fScript = engine->GetScriptID();
  fLanguage = fStyleClient ? fStyleClient->GetStyleLanguage(fStyle) : 0;
  int baseline = fStyleClient ? fStyleClient->GetStyleBaselinePosition(fStyle) : 0;
  fGlyphScale = baseline == 2   ? GetSubscriptScale(fStyle)
                : baseline == 1 ? GetSuperscriptScale(fStyle)
                                : 1.0f;
  int i = fRunStart + 1;
  for (; i < n; ++i) {
    if (fLevels[i] != fLevel) break;
    short script = fScript;
    bool ok = engine->IsCharCompatible(script, fUnicodes[i]);
    fScript = script;
    // The check may have changed the script, so the engine is swapped before ok is tested. That
    // keeps the two in agreement even when this character ends the slice.
    if (fScript != engine->GetScriptID()) {
      IZuScript* other = fScriptServer.GetScript(short(fScript));
      if (!other) {
        Fail(kZuErrNoMemory);
        return false;
      }
      engine = other;
    }
    if (!ok) break;
    if (fStyles[i] != fStyle) {
      if (!fStyleClient || !fStyleClient->StylesMatchForShaping(fStyle, fStyles[i])) break;
      bool same = true;
      for (int code : kOKACodes)
        same = same && GetOKAKerningSetting(fStyle, code, kOKADefault) ==
                           GetOKAKerningSetting(fStyles[i], code, kOKADefault);
      if (!same) break;
    }
  }
  // At least 1, since the scan starts one past fRunStart: a start of 4 that stops at 9 gives 5.
  fSliceRemaining = i - fRunStart;
  if (fScript == kZuScriptNone) {
    // Nothing in the slice has a script (digits, punctuation): the
    // language's engine shapes it.
    IZuScript* byLanguage = fScriptServer.GetScript(static_cast<unsigned short>(fLanguage));
    if (!byLanguage) {
      Fail(kZuErrNoMemory);
      return false;
    }
    engine = byLanguage;
    fScript = engine->GetScriptID();
  }
  fScriptObj = engine;
  return true;
}

bool CalyraImpl::SetupComplementaryFont(short which) {
  // A fallback by script: a negative script counts as 0.
  if (which != -1 && which < 0) which = 0;
  // The last style and choice are remembered, failures included, so a repeated request that found
  // no font returns false without a new lookup.
  if (fComplementaryStyle == fStyle && fComplementaryWhich == which)
    return fExtraFont != nullptr;
  if (which != -1) {
    IZuFontInfo* info = Info();
    fExtraFontDict = info ? info->GetDefaultFont(which) : nullptr;
    // A fallback font takes the main font's sizes, in a sub-slice of the
    // complementary font too, as GetActualFontDict answers later.
    if (fExtraFontDict) {
      fExtraHSize = fMainHSize;
      fExtraVSize = fMainVSize;
    }
  } else {
    float h = 0, v = 0;
    fExtraFontDict = fStyle && fStyleClient
                         ? fStyleClient->GetStyleComplementaryFont(fStyle, h, v)
                         : nullptr;
    // Sizes arrive in locals, so a style without a complementary font leaves the previous extra
    // sizes untouched.
    if (fExtraFontDict) {
      fExtraHSize = h;
      fExtraVSize = v;
    }
  }
  IZuFontCache* cache = Cache();
  fExtraFont = fExtraFontDict && cache ? cache->GetFont(fExtraFontDict) : nullptr;
  fComplementaryStyle = fStyle;
  fComplementaryWhich = which;
  return fExtraFont != nullptr;
}

void CalyraImpl::GetNominalGlyphs() {
  int end = fRunStart + fSliceRemaining;
  int i = fRunStart;
  while (i < end && fScriptObj && !Failed()) {
    int next = fScriptObj->GetNextClusterNominalGlyphs(i, fStrikes.Size());
    if (next == -1) break;
    // An engine must move on; one that does not ends the sub-slice here.
    if (next <= i) {
      // Only the characters already shaped count: a slice from 10 stuck at 13 gets a count of 3.
      fRunCount = i - fRunStart;
      break;
    }
    i = next;
  }
  CleanupInvalidGlyphs();
}

// A compIndex of 1 means the complementary font, a negative one a fallback by script and anything
// else the main font. The script is -1 - compIndex, so -1 gives script 0 and -6 gives script 5.
ZuFontDict* CalyraImpl::GetActualFontDict(int compIndex, void* style, float& h, float& v) {
  if (compIndex == 1)
    return fStyleClient ? fStyleClient->GetStyleComplementaryFont(style, h, v) : nullptr;
  ZuFontDict* font = nullptr;
  if (style && fStyleClient) font = fStyleClient->GetStyleFont(style, h, v);
  if (!font) {
    font = fDefaultFontDict;
    h = v = fDefaultFontSize;
  }
  // Replaces only the font; h and v keep the main or default sizes set above.
  if (compIndex < 0) {
    IZuFontInfo* info = Info();
    font = info ? info->GetDefaultFont(short(-1 - compIndex)) : nullptr;
  }
  return font;
}

ZuFontDict* CalyraImpl::GetActualFontDict(const CalyraOutputRun& run, float& h, float& v) {
  return GetActualFontDict(run.fCompIndex, run.fStyle, h, v);
}

void CalyraImpl::PrepareRun(CalyraOutputRun& run) {
  int start = run.fStart;
  bool hasRecord = start >= 0 && start < fJustificationData.Size();
  fGlyphScale = hasRecord ? fJustificationData[start].fScale : 1.0f;
  // Cleared first because the complementary lookup returns without writing sizes when there is no
  // style client.
  fHSize = fVSize = 0;
  ZuFontDict* handle = GetActualFontDict(run, fHSize, fVSize);
  fScript = hasRecord ? short(fJustificationData[start].fScript) : run.fScript;
  fLanguage = hasRecord ? fJustificationData[start].fLanguage : run.fLanguage;
  fScriptObj = fScriptServer.GetScript(short(fScript));
  // The engine version that suits this run's font, not the one another
  // font chose last.
  if (fScriptObj && handle) fScriptObj = fScriptServer.GetFontDrivenScript(fScriptObj, handle);
  fRunStart = run.fStart;
  fRunCount = run.fCount;
  fLevel = run.fLevel;
  fStyle = run.fStyle;
  // Asked after the font-driven swap, since the answer must come from the engine version this run
  // will use.
  fZeroMarkSpacing = fScriptObj && fScriptObj->HasFeature(IZuScript::ZeroMarkSpacing);
  IZuFontCache* cache = Cache();
  fRunFont = handle && cache ? cache->GetFont(handle) : nullptr;
  if (!fScriptObj) Fail(kZuErrNoMemory);
  if (!fRunFont) Fail(3);
}

bool CalyraImpl::UsesComplementaryFont(ZuFontDict* main, ZuFontDict* comp,
                                       const unsigned int* text, int n, ZuDigitSet digits,
                                       unsigned short language,
                                       unsigned int (*map)(unsigned int)) {
  if (!text || n <= 0) return false;
  IZuFontCache* cache = OpenFontCache();
  if (!cache) return false;
  CalyraFont* mainFont = main ? cache->GetFont(main) : nullptr;
  CalyraFont* compFont = comp ? cache->GetFont(comp) : nullptr;
  bool answer = false;
  if (mainFont && compFont) {
    IZuFontInfo* info = Info();
    for (int i = 0; i < n; ++i) {
      unsigned int raw = text[i];
      unsigned int c = map ? map(raw) : raw;
      // A point counts as a digit only between two digits: the one in "3.5" does, the one ending
      // "3." does not.
      bool digit = IsAsciiDigit(c) || c == '%' ||
                   (raw == '.' && i > 0 && i + 1 < n && IsAsciiDigit(text[i - 1]) &&
                    IsAsciiDigit(text[i + 1]));
      if (digit && !mainFont->IsDingbatFont()) {
        int set = int(digits);
        bool preferOthers = false;
        int lang = language & 0xFF;
        // Set 0 is resolved from the language's low byte: 0x0401 gives 1, hence set 2.
        if (set == 0) {
          set = lang == 16 ? 3 : lang == 1 ? 2 : 1;
          preferOthers = lang == 21;
        } else if (set == -1) {
          // Native digits are a choice, not a set: resolved from the
          // language as the character adjustment does.
          set = int(ZuPlatformUtils::LanguageToDigitSet(language, true));
          preferOthers = lang == 21;
        }
        if (set < -1 || set > 18) set = 1;
        CalyraFont* first = mainFont;
        CalyraFont* second = compFont;
        // The complementary font is probed first only when it has writing script 5 and the main
        // font does not.
        if (preferOthers && info && info->GetWritingScript(main) != 5 &&
            info->GetWritingScript(comp) == 5) {
          first = compFont;
          second = mainFont;
        }
        // If neither font supports the set, the main font is chosen, so the digit does not make
        // the answer true.
        CalyraFont* chosen = first->ProbeDigitSupport(ZuDigitSet(set))    ? first
                             : second->ProbeDigitSupport(ZuDigitSet(set)) ? second
                                                              : mainFont;
        if (chosen == compFont) {
          answer = true;
          break;
        }
        continue;
      }
      // A character missing from both fonts does not count.
      if (mainFont->GetCodeInfo(c)->GetNominalGlyphID() == -1 &&
          compFont->GetCodeInfo(c)->GetNominalGlyphID() != -1) {
        answer = true;
        break;
      }
    }
  }
  // The loop leaves by break, not return, so the cache opened above is closed on every path.
  CloseFontCache(cache);
  return answer;
}
