/*
 * Gives script engines their default behaviour on top of the composer held in fShaper. Characters
 * become nominal glyphs one cluster at a time, each step returning the next input index, or -1
 * when the run must end or something failed. Localized forms and glyph composition are then
 * applied to the current run as font features. Strikes, justification records and the substitution
 * log are written together and must stay in step, since marks are later traced through the log to
 * the ligature component they belong to.
 */
#include "composer/CalyraScript.h"

#include "composer/CalyraFeatureSet.h"
#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {
const ZuOTTag kMarkPositionTags[2] = {ZuMakeOTTag("mark"), ZuMakeOTTag("mkmk")};
constexpr ZuOTTag kLocl = ZuMakeOTTag("locl");
constexpr ZuOTTag kCcmp = ZuMakeOTTag("ccmp");
}  // namespace

int ZuScript::Init() {
  SetFeature(LigaturesOptional, true);
  SetFeature(HasLetterCase, false);
  SetFeature(FitMarksToBase, false);
  SetFeature(ZeroMarkSpacing, true);
  SetFeature(NoUserMarkOffsets, false);
  return 0;
}

// The first character with a script of its own fixes the run's script through the reference.
// Characters without one fit in any run and leave it open.
bool ZuScript::IsCharCompatible(short& runScript, unsigned int ch) const {
  short script = ZuScriptServer::GetCharScript(ch);
  if (runScript == kZuScriptNone) {
    runScript = script;
    return true;
  }
  return script == runScript || script == kZuScriptNone;
}

const unsigned int* ZuScript::GetDigitSet(ZuDigitSet set) const {
  return ZuDigitTable(set);
}

int ZuScript::GetNextClusterNominalGlyphs(int index, int outIndex) {
  CalyraImpl* c = fShaper;
  if (!c) return -1;
  int start = c->CurrentRunStart();
  // Ends the run before index and asks for the main font.
  auto stopForMainFont = [&]() {
    c->SetNextCompIndex(0);
    c->SetCurrentRunCount(index - start);
    return -1;
  };
  const unsigned int original = c->GetUnicode(index);
  bool wordSpace = false, needMainFont = false;
  if (c->ProcessExceptions(index, wordSpace, needMainFont))
    return needMainFont ? stopForMainFont() : index + 1;
  if (CalyraFont* main = c->GetCalyraMainFont()) {
    // In the main font, the characters it shapes itself are consumed at once. In a fallback font
    // the call has true as its first argument, and any non-zero answer ends the run so that the
    // main font can take over.
    if (c->CurrentCompIndex() == 0) {
      int shaped = main->DoProprietaryShaping(false, c, index, c->GetMaxEnd());
      if (shaped > 0) return index + shaped;
    } else if (main->DoProprietaryShaping(true, c, index, c->GetMaxEnd()) != 0) {
      return stopForMainFont();
    }
  }
  unsigned int ch = original;
  float scale = 1.0f;
  CodeInfo* info = c->GetAdjustedCodeInfo(ch, index, scale);
  if (!info) {
    c->SetCurrentRunCount(index - start);
    return -1;
  }
  unsigned int selector = 0;
  int forced = -1;
  CalyraFont* font = c->GetCalyraFont();
  if (index + 1 < c->GetMaxEnd() && IsVariationSelector(c->GetUnicode(index + 1))) {
    selector = c->GetUnicode(index + 1);
    IZuFontAccess* access = c->Access();
    uint32_t pair[2] = {ch, selector};
    int32_t glyphs[2] = {-1, -1};
    int count = 2;
    if (access && font &&
        access->ZuUnicodeToGlyphs(font->GetDict(), pair, 2, font->GetUnicodeEncoding(), 0,
                                  glyphs, &count) == 0) {
      // The pair counts only if it maps to one real glyph. Otherwise the selector is left for the
      // next call. If the lookup itself cannot be made or fails, both characters are still
      // consumed and the base keeps its nominal glyph.
      if (count == 1 && glyphs[0] != font->GetNotDefGlyphID())
        forced = glyphs[0];
      else
        selector = 0;  // shaped as a character of its own next
    }
  }
  if (c->AppendNominalForm(info, scale, true) != 0) return -1;
  ZuVector<JustificationData>& records = c->GetJustificationDataVector();
  if (records.Size() > 0) {
    JustificationData& last = records[records.Size() - 1];
    // Zero width joiners, direction marks and line ends take no room. Zero is a given width, so
    // positioning adds no letter spacing after them either.
    if ((original >= 0x200C && original <= 0x200F) || original == 0x0D || original == 0x0A)
      last.fAdvance = 0;
    if (original == 0x200D) last.ForceJoin();
    if (wordSpace) last.fCharType = kCalyraCharWordSpace;
  }
  if (selector == 0) return index + 1;
  int strikes = c->GetNumStrikes();
  // Logs that two characters became one glyph, so positions can still be mapped between input and
  // output.
  if (c->GetLog().RecordGroup(2, strikes - 1, 1) != 0) return -1;
  if (forced != -1) c->GetStrikes()[strikes - 1].fGlyphID = forced;
  // One record and one character type per input character until the
  // composer replays the log.
  if (c->DuplicateLastInputRecord() != 0) return -1;
  return index + 2;
}

void ZuScript::ApplyCanonicalNormalizationFeatures() {
  CalyraImpl* c = fShaper;
  CalyraFont* font = c ? c->GetCalyraFont() : nullptr;
  int start = c ? c->CurrentRunStart() : 0, count = c ? c->CurrentRunCount() : 0;
  if (!font || count <= 0) return;
  CalyraFeatureSet features;
  // The last index is inclusive: a run of 3 from 4 covers 4 to 6. If either feature cannot be
  // added, neither is applied.
  if (features.Add(int(kLocl), -1, start, start + count - 1) != 0 ||
      features.Add(int(kCcmp), -1, start, start + count - 1) != 0)
    return;
  font->ApplyFeatures(c, features, c->GetLog());
}

bool ZuScript::HasFeature(ScriptFeature feature) const {
  return feature >= 0 && feature < kFeatureCount && fFeatures[feature];
}

void ZuScript::SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const {
  info.fTags = kMarkPositionTags;
  info.fCount = 2;
}

int ZuScript::FindComponentMarkHolder(CalyraFontOT* font, CalyraImpl* composer,
                                      int glyphIndex) {
  if (!composer) return 0;
  SubstitutionLog& log = composer->GetLog();
  int first = composer->GetLogSizeBeforeShaping();
  int hundredths = 0;
  int i = log.OutputToInput(glyphIndex, hundredths, first);
  // Other marks may stand between this one and its base: for input 3 with a mark at 2, the base is
  // 1. With no base before it the component is 0.
  int k = i - 1;
  while (k >= 0 && composer->GetInputCharType(k) == kCalyraCharMark) --k;
  if (k < 0) return 0;
  I2OMapping m(k, 0);
  log.InputToOutput(m, first);
  return m.fComponent;
}

bool IsVariationSelector(unsigned int ch) {
  return (ch >= 0xFE00 && ch <= 0xFE0F) || (ch >= 0xE0100 && ch <= 0xE01EF) ||
         (ch >= 0x180B && ch <= 0x180D);
}
