/*
 * Cuts Sinhala text into clusters and writes them out in display order. ParseAksara fills the
 * consonant nodes with their joiner flags, ClassifyConsonants picks the base from them, and one of
 * the two generators then emits the nodes. These steps share fNodes, fHead, fBase and fHasReph, so
 * parsing has to come first and classifying second.
 */
#include "scripts/indic/ZuSinhaleseScript.h"

#include "composer/CalyraImpl.h"
#include "scripts/indic/ZuIndicSouthTables.h"

using namespace zuindic;

namespace {
// What may follow a consonant: no joiner and no nukta.
constexpr uint16_t kAfterConsonant = 0x3261, kModifiers = 0x3041;
}  // namespace

short ZuSinhaleseScript::GetIndicLetterCategory(int offset) {
  return CategoryOf(kSinhalaLetterCategories, offset);
}

unsigned int ZuSinhaleseScript::GetIndicMatraPosition(int blockBase, int matra, int part) {
  return SplitPart(kSinhalaSplit, blockBase, matra, part);
}

int ZuSinhaleseScript::ParseAksara(int index) {
  ResetCluster(index);
  int i = index;
  unsigned int ch = 0;
  unsigned short t = 0;
  if (!GetIndicCharType(i, ch, t)) return i;
  if (t & kIndicIndependentVowel) {
    fClusterKind = kIndicClusterVowel;
    fIndependentVowel = ch;
    ++i;
    bool ok = GetIndicCharType(i, ch, t) && (t & kModifiers);
    return ParseModifiers(i, ch, t, ok);
  }
  // A vowel sign starts no cluster.
  if (!(t & kIndicConsonant)) return i;
  for (;;) {
    // A repaya is recognised one consonant late, by reusing the stored RAYANNA node for the
    // consonant after it. For 0DBB 0DCA 200D 0D9A, node 0 changes from 0DBB to 0D9A, loses its
    // virama and ZWJ flags, and fHasReph is set, which also rules out a second repaya.
    bool repaya = false;
    if (fHead == 0 && fNodes.Size() == 1 && !fHasReph && ScriptHasReph()) {
      const IndicNode& first = fNodes[0];
      repaya = first.fCode == Rayanna() && (first.fFlags & kNodeVirama) &&
               (first.fFlags & kNodeZWJ);
    }
    if (repaya) {
      fHasReph = true;
      fNodes[0].fCode = ch;
      fNodes[0].fFlags &= uint8_t(~(kNodeVirama | kNodeZWJ));
    } else if (NewNode(ch) < 0) {
      return i;
    }
    ++i;
    fClusterKind = kIndicClusterLive;
    if (!GetIndicCharType(i, ch, t) || !(t & kAfterConsonant)) return i;
    if (!(t & kIndicVirama)) break;
    int end = ParseAfterVirama(i, ch, t);
    // A negative end sends the loop round for another consonant, so i and ch must by then stand at
    // it.
    if (end >= 0) return end;
  }
  return ParseAfterConsonants(i, ch, t);
}

void ZuSinhaleseScript::ClassifyConsonants() {
  if (fHead < 0) return;
  fBase = fHead;
  // The rest of the list stays reachable from fHead, while the base is cut loose so that the two
  // are emitted separately.
  fHead = fNodes[fBase].fNext;
  fNodes[fBase].fNext = -1;
}

int ZuSinhaleseScript::GenerateNode(int n, bool isBase) {
  const IndicNode node = fNodes[n];
  int start = Emit(node.fCode);
  if (node.fFlags & kNodeVirama) {
    int lakuna = Emit(AlLakuna());
    // ZWNJ is tested before ZWJ, so it wins when both flags are set and AL-LAKUNA is left without
    // a feature.
    if (!(node.fFlags & kNodeZWNJ)) {
      if (node.fFlags & kNodeZWJ)
        EmitZWJ();
      else
        Feature(gTAG_akhn, Out(start), Out(lakuna));
    }
  } else if (node.fFlags & kNodeZWJ) {
    EmitZWJ();
  }
  return start;
}

void ZuSinhaleseScript::EmitRepaya() {
  int p = Emit(Rayanna());
  Emit(AlLakuna());
  EmitZWJ();
  Feature(gTAG_rphf, Out(p), Out(p + 3));
}

int ZuSinhaleseScript::GenerateReorderedSequenceC() {
  if (fBase < 0) return -1;
  GenerateTailFirst(fHead);
  int basePosition = Size();
  GenerateNode(fBase, true);
  if (fHasReph) EmitRepaya();
  return basePosition;
}

void ZuSinhaleseScript::GenerateReorderedSequenceCV(int& basePosition) {
  EmitPart(fMatraPre);
  GenerateTailFirst(fHead);
  // Taken after the vowel sign and the other consonants, because it has to index the base itself.
  basePosition = Size();
  GenerateNode(fBase, true);
  if (fHasReph) EmitRepaya();
  EmitPart(fMatraBelow);
  EmitPart(fMatraAbove);
  EmitPart(fMatraPost);
  EmitPart(fMatraExtra);
  EmitPart(fVisarga);
}

void ZuSinhaleseScript::AddFeaturesAfter(int outputIndex, bool wordStart) {
  ZuIndicScript::AddFeaturesAfter(outputIndex, wordStart);
  int last = outputIndex + Size() - 1;
  FeatureAfter(gTAG_vatu, outputIndex, last);
  FeatureAfter(gTAG_akhn, outputIndex, last);
}

IZuScript* MakeZuSinhaleseScript(CalyraImpl* composer) { return new ZuSinhaleseScript(composer); }
