// The Khmer engine: one syllable per cluster step, parsed by a small
// recursive-descent parser, rewritten into the order the font's tables
// expect (pre-base vowel first, COENG + RO before the base), its features
// applied at once through the run font with a scratch log, and recorded in
// the composer's log as one group. A subscript without a base at the start
// of the text or after a space gets a dotted circle.
#pragma once

#include <cstdint>

#include "composer/CalyraFeatureSet.h"
#include "composer/CalyraScript.h"
#include "zuvari/ZuVector.h"

struct KhmerNode {
  enum : uint32_t { kSubscript = 0x1, kSplitVowel = 0x2, kRegisterShifter = 0x4 };
  uint32_t fCodePoint;
  uint32_t fFlags;
};

class ZuKhmerScript : public ZuScript {
 public:
  enum Category : uint16_t {
    kIndependentVowel = 0x0001,
    kConsonant = 0x0002,
    kCoeng = 0x0004,
    kPreBaseVowel = 0x0008,
    kBelowVowel = 0x0010,
    kAboveVowel = 0x0020,
    kPostVowel = 0x0040,
    kAboveSign = 0x0080,
    kPostSign = 0x0100,
    kIndependentSign = 0x0200,
    kDigit = 0x0400,
    kRegisterShifter = 0x0800,
    kJoiner = 0x1000,
    kSplitAbove = 0x2000,
    kSplitPost = 0x4000,
  };

  explicit ZuKhmerScript(CalyraImpl* composer) : ZuScript(composer) {}
  ~ZuKhmerScript() override = default;

  const char* GetScriptName() const override { return "Khmer"; }
  ZuScriptCode GetScriptID() const override { return 20; }
  const char* GetOTScriptTag() const override { return "khmr"; }
  // A new shaping attempt: no base seen yet.
  void Reset() override { fAtStart = true; }
  int GetNextClusterNominalGlyphs(int index, int outIndex) override;
  // "abvm", "blwm", "mark".
  void SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const override;

  virtual void GenerateReorderedSequence();

  bool GetKhmerCharType(int index, unsigned int& ch, unsigned short& type);
  void ParseSyllable(int index, int& pos);
  void ParseConsonant(int& pos);
  void ParseIndVowel(int& pos);
  void ParseCoeng(int& pos);
  void ParseRegShift(int& pos);
  void ParseVowelPreBelow(int& pos);
  void ParseVowelAbove(int& pos);
  void ParseSignAbove(int& pos);
  void ParseVowelPost(int& pos);
  void ParseSignPost(int& pos);
  void AddFeatures(int outIndex);

  // For tests: the last syllable's sequence and features.
  const ZuVector<unsigned int>& Sequence() const { return fSequence; }
  const CalyraFeatureSet& Features() const { return fFeatures; }

 private:
  // Takes the character at pos when its category matches (exactly, or any
  // bit of mask when exact is false); answers whether it did.
  bool Accept(int pos, uint16_t category, bool exact, unsigned int& ch, unsigned short& type);
  void AddNode(uint32_t ch, uint32_t flags);
  void AddFeature(ZuOTTag tag, int first, int last);

  ZuVector<KhmerNode> fNodes;
  ZuVector<unsigned int> fSequence;
  CalyraFeatureSet fFeatures;
  unsigned int fPreVowel = 0;
  int fOutIndex = 0;
  bool fShifterBeforeAbove = false;
  bool fCoengRo = false;
  bool fAtStart = true;
  // The parser met what would overwrite a consumed character: the
  // syllable ends there.
  bool fStopped = false;
  // An allocation failed while parsing or reordering.
  bool fFailed = false;
};

extern const ZuOTTag gTAG_blwf, gTAG_abvf, gTAG_pstf, gTAG_abvs, gTAG_blws, gTAG_pres,
    gTAG_psts, gTAG_clig, gTAG_cfar, gTAG_pref, gTAG_ccmp;

IZuScript* MakeZuKhmerScript(CalyraImpl* composer);
