/*
 * Provides what the cluster model rests on: reading and classifying characters, building the node
 * list, and writing code points with their feature ranges. GetIndicCharType decides where a
 * cluster must stop, NewNode links its consonants, and the Emit and Feature helpers fill the
 * sequence and the feature sets. Allocation failures in these helpers are collected in fFailed,
 * which the caller tests once the sequence is complete.
 */
#include "scripts/indic/ZuIndicScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "scripts/indic/ZuDevanagariScript2.h"
#include "zuvari/ZuOTFeatureInfo.h"

namespace {
const ZuOTTag kIndicMarkTags[2] = {ZuMakeOTTag("abvm"), ZuMakeOTTag("blwm")};
constexpr unsigned int kZWJ = 0x200D, kZWNJ = 0x200C;
}  // namespace

// The node model's own files: the second Devanagari engine and its queues.
ZuIndicNodeModel gZuIndicNodeModel = {&MakeZuDevanagariScript2, &CreateIndicQueues,
                                      &DeleteIndicQueues};

const ZuOTTag ZuIndicScript::gTAG_nukt = ZuMakeOTTag("nukt");
const ZuOTTag ZuIndicScript::gTAG_blwf = ZuMakeOTTag("blwf");
const ZuOTTag ZuIndicScript::gTAG_vatu = ZuMakeOTTag("vatu");
const ZuOTTag ZuIndicScript::gTAG_half = ZuMakeOTTag("half");
const ZuOTTag ZuIndicScript::gTAG_pstf = ZuMakeOTTag("pstf");
const ZuOTTag ZuIndicScript::gTAG_akhn = ZuMakeOTTag("akhn");
const ZuOTTag ZuIndicScript::gTAG_haln = ZuMakeOTTag("haln");
const ZuOTTag ZuIndicScript::gTAG_rphf = ZuMakeOTTag("rphf");
const ZuOTTag ZuIndicScript::gTAG_pres = ZuMakeOTTag("pres");
const ZuOTTag ZuIndicScript::gTAG_abvs = ZuMakeOTTag("abvs");
const ZuOTTag ZuIndicScript::gTAG_blws = ZuMakeOTTag("blws");
const ZuOTTag ZuIndicScript::gTAG_psts = ZuMakeOTTag("psts");
const ZuOTTag ZuIndicScript::gTAG_init = ZuMakeOTTag("init");
const ZuOTTag ZuIndicScript::gTAG_pref = ZuMakeOTTag("pref");

ZuIndicScript::ZuIndicScript(CalyraImpl* composer) : ZuScript(composer) {}

ZuIndicScript::~ZuIndicScript() {
  if (gZuIndicNodeModel.fDeleteQueues) gZuIndicNodeModel.fDeleteQueues(*this);
}

int ZuIndicScript::Init() {
  ZuScript::Init();
  // Indic marks take letter spacing like the other glyphs.
  SetFeature(ZeroMarkSpacing, false);
  // The queues are made only where the node model is built in; an engine
  // without them still runs the cluster model.
  if (gZuIndicNodeModel.fCreateQueues) gZuIndicNodeModel.fCreateQueues(*this);
  return 0;
}

void ZuIndicScript::SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const {
  info.fTags = kIndicMarkTags;
  info.fCount = 2;
}

// Merges the later features into the first set for engines that use a single pass. Call it once
// per cluster, since another call would add the same ranges again.
CalyraFeatureSet& ZuIndicScript::GetFeatures() {
  for (int k = 0; k < fFeaturesAfter.Count(); ++k)
    if (fFeaturesBefore.Add(fFeaturesAfter[k]) != 0) fFailed = true;
  return fFeaturesBefore;
}

// True means that the character can continue the cluster. False covers the end of the run, a
// character the font data lacks, and one from another block; ch may have been changed even then.
bool ZuIndicScript::GetIndicCharType(int index, unsigned int& ch, unsigned short& category) {
  CalyraImpl* c = fShaper;
  if (!c || index < 0) return false;
  if (index >= c->CurrentRunStart() + c->CurrentRunCount()) {
    // Looks one step past the run, because a space there still marks the start of a word.
    if (index < c->GetUnicodeSize()) {
      ch = c->GetUnicode(index);
      if (ch == 0x20) fWordStart = true;
    }
    return false;
  }
  ch = c->GetUnicode(index);
  if (ch == 0x20) fWordStart = true;
  if (ch == kZWJ || ch == kZWNJ) {
    category = kIndicJoiner;
    // A joiner never starts a cluster.
    return fBlockBase != 0;
  }
  float scale = 1.0f;
  if (!c->GetAdjustedCodeInfo(ch, index, scale)) return false;
  return BlockCategory(ch, category);
}

bool ZuIndicScript::BlockCategory(unsigned int ch, unsigned short& category) {
  // Only the BMP blocks U+0900..U+10FF are Indic.
  if (ch > 0xFFFF) return false;
  uint32_t block = ch & 0xFF80;
  if (block < 0x0900 || block > 0x1080) return false;
  // The first Indic character fixes the block and a character from another one ends the cluster.
  // U+0A95 gives block 0x0A80 and offset 0x15.
  if (fBlockBase == 0)
    fBlockBase = block;
  else if (block != fBlockBase)
    return false;
  category = uint16_t(GetIndicLetterCategory(int(ch & 0x7F)));
  return category != 0;
}

// Returns the position of the new code point. After a failed append the position is not that of
// ch, so the result counts only while fFailed is false.
int ZuIndicScript::Emit(unsigned int ch) {
  if (fSequence.Append(ch) != 0) {
    fFailed = true;
    return fSequence.Size() - 1;
  }
  return fSequence.Size() - 1;
}

void ZuIndicScript::Feature(ZuOTTag tag, int first, int last) {
  if (fFeaturesBefore.Add(int(tag), kZuOTChoiceDefault, first, last) != 0) fFailed = true;
}

void ZuIndicScript::FeatureAfter(ZuOTTag tag, int first, int last) {
  if (fFeaturesAfter.Add(int(tag), kZuOTChoiceDefault, first, last) != 0) fFailed = true;
}

// Puts the new node at the head, linked to the consonant before it in the text. On failure the
// list is unchanged.
int ZuIndicScript::NewNode(unsigned int ch) {
  IndicNode node{ch, 0, 0, 0, fHead, 0};
  if (fNodes.Append(node) != 0) {
    fFailed = true;
    return -1;
  }
  fHead = fNodes.Size() - 1;
  return fHead;
}

// With withNukta set, the nukta is first worked into the code, so the tests can tell such a letter
// from its plain form.
unsigned int ZuIndicScript::Offset(int node, bool withNukta) {
  const IndicNode& n = fNodes[node];
  unsigned int code = withNukta ? AddNukta(n.fCode, (n.fFlags & kNodeNukta) != 0) : n.fCode;
  return code - fBlockBase;
}

// Writes back the RA and virama that the parser took out of the node list, at the place where the
// caller wants the reph.
void ZuIndicScript::EmitReph() {
  int ra = Emit(Ra());
  int virama = Emit(Virama());
  Feature(gTAG_rphf, Out(ra), Out(virama));
}

int ZuIndicScript::EmitPart(unsigned int part) { return part ? Emit(part) : -1; }

// The range runs from the start of the sequence, so the halant can join with what was written
// before it.
void ZuIndicScript::EmitHaln() {
  int virama = Emit(Virama());
  Feature(gTAG_haln, Out(0), Out(virama));
}

// Offsets 0x62 and 0x63 lie apart from the other matras and have rows of their own: U+0962 in
// block 0x0900 uses fEx[0]. A null result means that the matra has no split.
const uint32_t* IndicMatraRow(const IndicMatraTable& table, int blockBase, int matra) {
  int offset = matra - blockBase;
  if (table.fEx && (offset == 0x62 || offset == 0x63)) return table.fEx[offset - 0x62];
  int row = offset - table.fFirst;
  // Matras outside the rows have no split.
  if (row < 0 || row >= table.fCount) return nullptr;
  return table.fRows[row];
}

// A run without a script takes the script of ch. The dandas U+0964 and U+0965 are encoded in the
// Devanagari block but shared by other Indic scripts, so a run of the engine's own script accepts
// them too.
bool ZuIndicCharCompatible(short& runScript, unsigned int ch, ZuScriptCode own) {
  short script = ZuScriptServer::GetCharScript(ch);
  if (runScript == kZuScriptNone) {
    runScript = script;
    return true;
  }
  if (script == runScript || script == kZuScriptNone) return true;
  return (ch == 0x0964 || ch == 0x0965) && runScript == own;
}

// Returns null when no node model is built in, so the caller must be ready for that.
IZuScript* MakeZuNodeModelDevanagari(CalyraImpl* composer) {
  return gZuIndicNodeModel.fMakeDevanagari2 ? gZuIndicNodeModel.fMakeDevanagari2(composer)
                                            : nullptr;
}
