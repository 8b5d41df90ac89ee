/*
 * Turns each Khmer syllable into glyphs in the order the font expects. GetNextClusterNominalGlyphs
 * drives it: ParseSyllable reads characters into fNodes and a few flags, GenerateReorderedSequence
 * writes them out as fSequence with feature ranges, and the font applies fFeatures to the appended
 * glyphs. The steps talk through members, so their order is fixed and a rewrite always needs a
 * fresh parse before it. fAtStart is the one piece of parser state that lives on from syllable to
 * syllable. Failed allocations only set fFailed, which the driver tests after the steps that can
 * set it.
 */
#include "scripts/sea/ZuKhmerScript.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "scripts/sea/ZuSouthEastAsianScript.h"
#include "scripts/sea/ZuSyllableGroup.h"
#include "zuvari/ZuOTFeatureInfo.h"
#include "zuvari/ZuSubstitutionLog.h"

namespace {
#include "scripts/sea/generated/ZuSeaTables.inc"

constexpr unsigned int kCoengChar = 0x17D2, kRo = 0x179A, kDottedCircle = 0x25CC,
                       kVowelE = 0x17C1;
const ZuOTTag kMarkTags[3] = {ZuMakeOTTag("abvm"), ZuMakeOTTag("blwm"), ZuMakeOTTag("mark")};
}  // namespace

// The extern declarations in the header give these constants external linkage; a const without one
// would be local to this file.
const ZuOTTag gTAG_blwf = ZuMakeOTTag("blwf");
const ZuOTTag gTAG_abvf = ZuMakeOTTag("abvf");
const ZuOTTag gTAG_pstf = ZuMakeOTTag("pstf");
const ZuOTTag gTAG_abvs = ZuMakeOTTag("abvs");
const ZuOTTag gTAG_blws = ZuMakeOTTag("blws");
const ZuOTTag gTAG_pres = ZuMakeOTTag("pres");
const ZuOTTag gTAG_psts = ZuMakeOTTag("psts");
const ZuOTTag gTAG_clig = ZuMakeOTTag("clig");
const ZuOTTag gTAG_cfar = ZuMakeOTTag("cfar");
const ZuOTTag gTAG_pref = ZuMakeOTTag("pref");
const ZuOTTag gTAG_ccmp = ZuMakeOTTag("ccmp");

void ZuKhmerScript::SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const {
  info.fTags = kMarkTags;
  // Must equal the length of kMarkTags, since the array's size is not passed on.
  info.fCount = 3;
}

bool ZuKhmerScript::GetKhmerCharType(int index, unsigned int& ch, unsigned short& type) {
  CalyraImpl* c = fShaper;
  if (index < 0 || index >= c->CurrentRunStart() + c->CurrentRunCount()) return false;
  ch = c->GetUnicode(index);
  if (IsJoiner(ch)) {
    type = kJoiner;
    return true;
  }
  // Has to come before the Khmer range test, which answers false for a space: the flag is what
  // makes a COENG right after the space get a dotted circle.
  if (ch == 0x20) fAtStart = true;
  float scale = 1.0f;
  if (!c->GetAdjustedCodeInfo(ch, index, scale)) return false;
  if (ch < 0x1780 || ch > 0x17FF) {
    type = 0;
    return false;
  }
  type = kKhmerLetterCategories[ch - 0x1780];
  return type != 0;
}

// Once fStopped is set every later call fails, so the remaining steps of ParseConsonant run
// through without taking anything. With exact false one shared bit is enough: kBelowVowel (0x10)
// passes the mask 0x18.
bool ZuKhmerScript::Accept(int pos, uint16_t category, bool exact, unsigned int& ch,
                           unsigned short& type) {
  if (fStopped || !GetKhmerCharType(pos, ch, type)) return false;
  return exact ? type == category : (type & category) != 0;
}

// A failure is only noted here, so the parser needs no error paths; GetNextClusterNominalGlyphs
// reports it later.
void ZuKhmerScript::AddNode(uint32_t ch, uint32_t flags) {
  if (fNodes.Append(KhmerNode{ch, flags}) != 0) fFailed = true;
}

void ZuKhmerScript::AddFeature(ZuOTTag tag, int first, int last) {
  if (fFeatures.Add(int(tag), -1, first, last) != 0) fFailed = true;
}

// Leaves pos at index when no syllable starts there: a character that is neither independent vowel
// nor COENG goes to ParseConsonant, whose Accept turns it down. fFailed, fSequence and fFeatures
// are not reset here but by the caller.
void ZuKhmerScript::ParseSyllable(int index, int& pos) {
  pos = index;
  fPreVowel = 0;
  fCoengRo = fShifterBeforeAbove = fStopped = false;
  fNodes.Resize(0);
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!GetKhmerCharType(pos, ch, type)) return;
  if (type == kIndependentVowel)
    ParseIndVowel(pos);
  else if (type == kCoeng)
    ParseCoeng(pos);
  else
    ParseConsonant(pos);
}

void ZuKhmerScript::ParseIndVowel(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kIndependentVowel, true, ch, type)) return;
  AddNode(ch, 0);
  fAtStart = false;
  ++pos;
  ParseCoeng(pos);
}

// The call order is the grammar. Each step after the consonant is optional and takes at most one
// element, so the repeated calls allow two subscripts, two above signs, and a register shifter on
// either side of the subscripts. A character out of this order ends the syllable and starts the
// next one.
void ZuKhmerScript::ParseConsonant(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kConsonant, true, ch, type)) return;
  AddNode(ch, 0);
  fAtStart = false;
  ++pos;
  ParseRegShift(pos);
  ParseCoeng(pos);
  ParseCoeng(pos);
  ParseVowelPreBelow(pos);
  ParseRegShift(pos);
  ParseVowelAbove(pos);
  ParseSignAbove(pos);
  ParseSignAbove(pos);
  ParseVowelPost(pos);
  ParseSignPost(pos);
}

// Takes a COENG with the letter after it as one subscript. For RO only fCoengRo is set, with no
// node, because the pair is written before the base; any other letter becomes a kSubscript node,
// whose COENG is put back by GenerateReorderedSequence.
void ZuKhmerScript::ParseCoeng(int& pos) {
  unsigned int ch = 0, next = 0;
  unsigned short type = 0, nextType = 0;
  if (!Accept(pos, kCoeng, true, ch, type)) return;
  bool base = GetKhmerCharType(pos + 1, next, nextType) &&
              (nextType & (kIndependentVowel | kConsonant)) != 0;
  if (base && next == kRo && fCoengRo) {
    // A second COENG + RO would take the place of the first: the
    // syllable ends before it.
    fStopped = true;
    return;
  }
  // Still set only when no base has been taken since the start or a space. COENG + RO there gives
  // one node, U+25CC, and the sequence U+17D2 U+179A U+25CC.
  if (fAtStart) {
    AddNode(kDottedCircle, 0);
    fAtStart = false;
  }
  // A COENG with no letter to join stays as a character of its own, and just that one position is
  // consumed.
  if (!base) {
    AddNode(kCoengChar, 0);
    ++pos;
    return;
  }
  if (next == kRo)
    fCoengRo = true;
  else
    AddNode(next, KhmerNode::kSubscript);
  pos += 2;
}

void ZuKhmerScript::ParseRegShift(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kRegisterShifter, true, ch, type)) return;
  AddNode(ch, KhmerNode::kRegisterShifter);
  ++pos;
}

void ZuKhmerScript::ParseVowelPreBelow(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kPreBaseVowel | kBelowVowel, false, ch, type)) return;
  const unsigned int taken = ch;
  // Kept out of fNodes because it is written ahead of everything else in the syllable.
  if (type & kPreBaseVowel)
    fPreVowel = taken;
  else
    AddNode(taken, 0);
  ++pos;
}

void ZuKhmerScript::ParseVowelAbove(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kAboveVowel, true, ch, type)) return;
  // Looks at the last node before the vowel is added, as only a shifter directly before the vowel
  // counts.
  int n = fNodes.Size();
  if (n > 0 && (fNodes[n - 1].fFlags & KhmerNode::kRegisterShifter)) fShifterBeforeAbove = true;
  AddNode(ch, 0);
  ++pos;
}

void ZuKhmerScript::ParseSignAbove(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kAboveSign, true, ch, type)) return;
  AddNode(ch, 0);
  ++pos;
}

void ZuKhmerScript::ParseVowelPost(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kPostVowel | kSplitAbove | kSplitPost, false, ch, type)) return;
  if (type & (kSplitAbove | kSplitPost)) {
    // A split vowel after a pre-base vowel would replace it: the syllable
    // ends before it.
    if (fPreVowel != 0) {
      fStopped = true;
      return;
    }
    // The split vowel becomes two characters: U+17C1 in front of the syllable and the vowel itself
    // at its own place. One input character thus yields two glyphs.
    fPreVowel = kVowelE;
    AddNode(ch, KhmerNode::kSplitVowel);
  } else {
    AddNode(ch, 0);
  }
  ++pos;
}

void ZuKhmerScript::ParseSignPost(int& pos) {
  unsigned int ch = 0;
  unsigned short type = 0;
  if (!Accept(pos, kPostSign, true, ch, type)) return;
  AddNode(ch, 0);
  ++pos;
}

// Writes pre-base vowel, COENG + RO, then the nodes, moving base along so that it ends as the
// output index of the first node. For U+1780 U+17D2 U+179A U+17C1 at output 5 the sequence is
// U+17C1 U+17D2 U+179A U+1780, and base goes 5, 6, 8.
void ZuKhmerScript::GenerateReorderedSequence() {
  int base = fOutIndex;
  bool seenSubscript = false;
  auto append = [this](unsigned int ch) {
    if (fSequence.Append(ch) != 0) fFailed = true;
  };
  if (fPreVowel) {
    append(fPreVowel);
    ++base;
  }
  if (fCoengRo) {
    append(kCoengChar);
    append(kRo);
    AddFeature(gTAG_pref, base, base + 2);
    base += 2;
  }
  for (int k = 0; k < fNodes.Size(); ++k) {
    const KhmerNode node = fNodes[k];
    if (node.fFlags & KhmerNode::kSubscript) {
      int s = fSequence.Size();
      append(kCoengChar);
      AddFeature(gTAG_blwf, base + k, base + s + 1);
      AddFeature(gTAG_pstf, base + k, base + s + 1);
      if (seenSubscript) AddFeature(gTAG_cfar, base + k, base + s + 1);
      seenSubscript = true;
    }
    if (node.fFlags & KhmerNode::kSplitVowel) {
      int s = fSequence.Size();
      AddFeature(gTAG_abvf, base, base + s);
      AddFeature(gTAG_pstf, base, base + s);
    }
    if (fShifterBeforeAbove) {
      int s = fSequence.Size();
      AddFeature(gTAG_blwf, base + k - 1, base + s + 1);
    }
    append(node.fCodePoint);
  }
}

// These features span the whole syllable, first to last glyph inclusive: four characters at output
// 5 give 5..8.
void ZuKhmerScript::AddFeatures(int outIndex) {
  int last = outIndex + fSequence.Size() - 1;
  for (ZuOTTag tag : {gTAG_pres, gTAG_abvs, gTAG_abvf, gTAG_blws, gTAG_psts, gTAG_clig, gTAG_ccmp})
    AddFeature(tag, outIndex, last);
}

// Returns the input index after the syllable, or -1 on failure.
int ZuKhmerScript::GetNextClusterNominalGlyphs(int index, int outIndex) {
  CalyraImpl* c = fShaper;
  if (!c) return -1;
  fSequence.Resize(0);
  fFeatures.Clear();
  fFailed = false;
  fOutIndex = outIndex;
  if (index == 0) fAtStart = true;
  int end = index;
  ParseSyllable(index, end);
  // Nothing was consumed, so the general engine handles the character; no glyph has been appended
  // yet.
  if (end == index) return ZuScript::GetNextClusterNominalGlyphs(index, outIndex);
  GenerateReorderedSequence();
  if (fFailed) {
    c->FailFromEngine(kZuErrNoMemory);
    return -1;
  }

  SubstitutionLog& log = c->GetLog();
  int logOutput = log.GetOutputCount();
  int records = c->GetJustificationDataVector().Size();
  // Every glyph is looked up at the syllable's first index, since after reordering a sequence
  // position no longer matches an input position.
  for (int k = 0; k < fSequence.Size(); ++k) {
    unsigned int ch = fSequence[k];
    float scale = 1.0f;
    CodeInfo* info = c->GetAdjustedCodeInfo(ch, index, scale);
    if (c->AppendNominalForm(info, scale, true) != 0) return -1;
  }
  AddFeatures(outIndex);
  if (fFailed) {
    c->FailFromEngine(kZuErrNoMemory);
    return -1;
  }

  // The syllable's features at once, over its own glyphs; what the font
  // does inside is kept in a scratch log, the composer's log gets one group.
  int consumed = end - index;
  int runStart = c->CurrentRunStart(), runCount = c->CurrentRunCount();
  int strikes = c->GetNumStrikes();
  if (CalyraFont* font = c->GetCalyraFont()) {
    SubstitutionLog scratch;
    scratch.SetInputCount(strikes);
    scratch.SetOutputCount(strikes);
    // Narrows the run to the syllable's glyphs for the font call: with outIndex 5 and 9 strikes
    // the run is 5 with count 4.
    c->SetCurrentRunStart(outIndex);
    c->SetCurrentRunCount(strikes - outIndex);
    c->SetCurrentRunRecordStart(records);
    font->ApplyFeatures(c, fFeatures, scratch);
    c->SetCurrentRunRecordStart(-1);
    // The run bounds must be back before the next syllable, because GetKhmerCharType uses them to
    // find the end of its input.
    c->SetCurrentRunStart(runStart);
    c->SetCurrentRunCount(runCount);
  }
  // Counted only now, as the features may have merged or added glyphs.
  int produced = c->GetNumStrikes() - outIndex;
  // Records and character types back to one per input character.
  c->CutInputRecords(records + consumed);
  int covered = consumed + (log.GetOutputCount() - logOutput);
  if (RecordSyllableGroup(log, covered, outIndex, produced) != 0) {
    c->FailFromEngine(kZuErrNoMemory);
    return -1;
  }
  return end;
}

IZuScript* MakeZuKhmerScript(CalyraImpl* composer) { return new ZuKhmerScript(composer); }
