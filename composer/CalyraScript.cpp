#include "composer/CalyraScript.h"

#include "composer/CalyraImpl.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {
const ZuOTTag kMarkPositionTags[2] = {ZuMakeOTTag("mark"), ZuMakeOTTag("mkmk")};
}  // namespace

int ZuScript::Init() {
  SetFeature(LigaturesOptional, true);
  SetFeature(HasLetterCase, false);
  SetFeature(FitMarksToBase, false);
  SetFeature(ZeroMarkSpacing, true);
  SetFeature(NoUserMarkOffsets, false);
  return 0;
}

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
  return -1;
}

void ZuScript::ApplyCanonicalNormalizationFeatures() {}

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
