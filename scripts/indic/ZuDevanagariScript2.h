// Devanagari for fonts built for the second OpenType Devanagari convention
// ("dev2" with "rkrf"): each cluster's glyph nodes move between the node
// model's queues. The parser finds the reph, a final RA and the base,
// reorders the dependent vowel and the reph, applies the features one
// group at a time through the host, and emits the glyphs with one log group
// for the cluster.
#pragma once

#include <cstdint>

#include "scripts/indic/IndicProcessor.h"
#include "scripts/indic/ZuIndicScript.h"

// Character classes of the node model; the class predicates of
// IndicProcessor read their low 20 bits.
enum Dev2CharClass : int32_t {
  kDev2Consonant = 0x2,
  kDev2BoundingConsonant = 0x300002,  // NGA, TTA, TTHA, DDA, DDHA, DA
  kDev2IndependentVowel = 0x10002,
  kDev2PreBaseVowel = 0x20002,
  kDev2PostBaseVowel = 0x120002,
  kDev2BelowBaseVowel = 0x111002,
  kDev2AboveBaseVowel = 0x11002,
  kDev2Virama = 0x1002,
  kDev2Nukta = 0x21002,
  kDev2Candrabindu = 0x31002,  // and anusvara
  kDev2Visarga = 0x40002,
  kDev2StressAbove = 0x41002,
  kDev2StressBelow = 0x141002,
  kDev2Digit = 0x30002,
  kDev2Sign = 0x102,   // avagraha, OM, dandas, abbreviation sign
  kDev2Other = 0x22,
  kDev2Outside = 0x12,  // outside the block
};

class ZuDevanagariScript2 : public ZuIndicScript {
 public:
  explicit ZuDevanagariScript2(CalyraImpl* composer) : ZuIndicScript(composer) {}

  const char* GetScriptName() const override { return "Devanagari"; }
  ZuScriptCode GetScriptID() const override { return 9; }
  const char* GetOTScriptTag() const override { return "dev2"; }
  // The framework's Init with NoUserMarkOffsets on.
  int Init() override;
  int GetCharType(unsigned int ch) override;
  // One cluster from index: the index after it, index when the character
  // starts none, -1 when the line fails (memory).
  int Parse(int index) override;
  // Whether the font's "cjct" joins the three nodes into one glyph; when it
  // does, k takes that glyph. Works on copies: the nodes are not moved.
  bool Conjuct(IndicProcessor::Node* k, IndicProcessor::Node* h, IndicProcessor::Node* c);

  static bool IsBoundingConsonant(IndicProcessor::Node* n);

  // The class of each character of the block, by offset.
  static const uint32_t gIndicLetterCategories[128];
  // Every node of a parse allows these: all but "rphf", "pref", "abvf",
  // "pstf", "vatu", "clig", "init" and "cfar".
  static constexpr int kDefaultFeatures = 0x63EA3;

 private:
  bool HasQueues() const;
  // Steps of the parse; each works on the queues.
  bool ParseConsonants(bool& closed, bool& reph, bool& finalRa, int& count);
  void SplitBase(bool finalRa);
  void PlaceVowelsAndReph(bool closed);
  void ApplyClusterFeatures();
  // Every node of the cluster queue to the output, and the cluster's group.
  void Emit(int outputIndex, int records);
};

IZuScript* MakeZuDevanagariScript2(CalyraImpl* composer);
// The pool and the six queues of an Indic engine: 0 or kZuErrNoMemory.
int CreateIndicQueues(ZuIndicScript& engine);
void DeleteIndicQueues(ZuIndicScript& engine);
