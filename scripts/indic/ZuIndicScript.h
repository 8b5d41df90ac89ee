// The base of every engine for the scripts of India and their neighbours.
//
// Two processing models share it. The cluster model parses one cluster
// (aksara) into a consonant list and modifier slots, classifies the
// consonants around a base, generates a reordered code-point sequence with
// feature ranges, and turns it into nominal glyphs to which the run font
// applies the features; the language engines change the parse, the
// classification or the generation through the virtual hooks below. The
// node model moves glyph nodes between queues, one host call per feature
// step; the engine that uses it lives in its own files and reaches the
// framework through the hooks of ZuIndicNodeModel.
#pragma once

#include <cstdint>

#include "composer/CalyraFeatureSet.h"
#include "composer/CalyraScript.h"
#include "composer/ZuScriptServer.h"
#include "zuvari/ZuVector.h"

class SubstitutionLog;
class ZuIndicScript;

// The node model's machinery, owned by every Indic engine that uses it.
namespace IndicProcessor {
class NodePool;
class InputQueue;
class OutputQueue;
class InternalQueue;
}  // namespace IndicProcessor

// Letter categories, one per character of a block.
enum IndicLetterCategory : uint16_t {
  kIndicVowelModifier = 0x0001,    // candrabindu, anusvara and like signs
  kIndicIndependentVowel = 0x0002,
  kIndicConsonant = 0x0004,
  kIndicNukta = 0x0008,
  kIndicSign = 0x0010,             // avagraha, OM, abbreviation sign
  kIndicMatra = 0x0020,            // dependent vowel
  kIndicStressMark = 0x0040,
  kIndicDanda = 0x0080,
  kIndicDigit = 0x0100,
  kIndicVirama = 0x0200,
  kIndicJoiner = 0x0400,           // ZWJ or ZWNJ; never in a table
  kIndicLengthMark = 0x0800,       // never part of a cluster
  kIndicOtherModifier = 0x1000,
  kIndicVisarga = 0x2000,          // and in some scripts anusvara, candrabindu
  kIndicSubjoined = 0x8000,        // subjoined consonant
};

// What the current cluster is.
enum IndicClusterKind : int32_t {
  kIndicClusterNone = 0,
  kIndicClusterLive = 1,         // consonants, the last one live
  kIndicClusterDead = 2,         // consonants ending in a virama
  kIndicClusterVowel = 3,        // independent vowel and its modifiers
  kIndicClusterLoneMatra = 4,    // dependent vowel without a consonant
};

// Columns of a matra split row.
enum MatraPart : int {
  kMatraPre = 0,
  kMatraBelow = 1,
  kMatraAbove = 2,
  kMatraPost = 3,
  kMatraExtra = 4,
};

// A split table: rows of five code points for the matras at offsets
// fFirst.. of a block, plus optional rows for the vocalic L and LL signs at
// offsets 0x62 and 0x63. Offsets outside the rows have no split.
struct IndicMatraTable {
  const uint32_t (*fRows)[5];
  int fFirst;                  // offset of the first row
  int fCount;                  // rows
  const uint32_t (*fEx)[5];    // two rows, or null
};

// The split row of a matra, or null outside the table's rows.
const uint32_t* IndicMatraRow(const IndicMatraTable& table, int blockBase, int matra);

// The node-model hooks. The engine that runs on the queues fills this
// table: the maker of the second Devanagari engine (the script server
// builds it for fonts whose "dev2" script has "rkrf"), and the queue
// makers that Init and the destructor call. While a hook is null the
// script server keeps the first Devanagari engine and no queues are made.
struct ZuIndicNodeModel {
  ZuScriptMaker fMakeDevanagari2;
  // Makes the pool and the six queues of an engine: 0 or kZuErrNoMemory.
  int (*fCreateQueues)(ZuIndicScript& engine);
  // Deletes whatever fCreateQueues made (the members it leaves null).
  void (*fDeleteQueues)(ZuIndicScript& engine);
};
extern ZuIndicNodeModel gZuIndicNodeModel;

class ZuIndicScript : public ZuScript {
 public:
  // One consonant of the cluster.
  struct IndicNode {
    uint32_t fCode;
    uint8_t fFlags;
    uint8_t fBelow;  // takes a below-base form
    uint8_t fPost;   // takes a post-base form
    int32_t fNext;   // next node of its list, -1 at the end
    uint8_t fFlags2;
  };
  // fFlags bits.
  enum : uint8_t {
    kNodeNukta = 0x01,
    kNodeVirama = 0x02,
    kNodeVattu = 0x04,       // carries a below-base RA taken out of the list
    kNodeZWNJ = 0x08,        // explicit virama, no conjunct form
    kNodeZWJ = 0x10,
    kNodeVattuCandidate = 0x20,
  };
  // fFlags2 bits.
  enum : uint8_t {
    kNode2MovedVirama = 0x01,  // a virama that belongs after it moved here
    kNode2NoHalf = 0x02,
  };

  // The longest cluster in input characters: the consonant loop ends a
  // cluster after a virama once it is this long, so every cluster fits the
  // log's group records.
  static constexpr int kMaxClusterLength = 32;

  explicit ZuIndicScript(CalyraImpl* composer);
  ~ZuIndicScript() override;

  // The base flags with ZeroMarkSpacing off, then the node-model queues
  // when that model is present. 0.
  int Init() override;
  void Reset() override {}
  int GetNextClusterNominalGlyphs(int index, int outIndex) override;
  // "abvm", "blwm".
  void SetMarkPositionOTFeature(_t_ZuOTFeatureInfo& info) const override;
  ZuFindComponentMarkHolderProc GetFindComponentMarkHolderProc() const override {
    return &FindComponentMarkHolder;
  }
  // No holder is named.
  static int FindComponentMarkHolder(CalyraFontOT*, CalyraImpl*, int) { return 0; }

  // --- the hooks, with the base behaviour ---
  virtual int GetReorderedLength() { return fSequence.Size(); }
  virtual unsigned int* GetReorderedInput() { return fSequence.PeekArray(); }
  virtual CalyraFeatureSet& GetFeaturesBefore() { return fFeaturesBefore; }
  virtual CalyraFeatureSet& GetFeaturesAfter() { return fFeaturesAfter; }
  // The after set merged into the before set.
  virtual CalyraFeatureSet& GetFeatures();
  // The character at index and its category: false at the end of the run,
  // for a character of another block, one without code information or of
  // category 0 (and for a joiner that would start a cluster).
  virtual bool GetIndicCharType(int index, unsigned int& ch, unsigned short& category);
  // The last step of GetIndicCharType, for the adjusted character: its
  // block (a cluster never mixes blocks) and category.
  virtual bool BlockCategory(unsigned int ch, unsigned short& category);
  virtual void AddFeaturesAfter(int outputIndex, bool wordStart);
  virtual void ReorderSequence(int index, int outputIndex, int basePosition, int next);
  virtual short GetIndicLetterCategory(int offset) { return 0; }
  virtual unsigned int GetIndicMatraPosition(int blockBase, int matra, int part) { return 0; }
  virtual bool ScriptHasReph() { return false; }
  virtual bool ScriptHasVattu() { return false; }
  virtual bool IsBelowConsonant(unsigned int offset) { return false; }
  virtual bool IsPostConsonant(unsigned int offset) { return false; }
  virtual bool IsIndicRa(unsigned int ch) { return (ch & 0x7F) == 0x30; }
  virtual void GenerateReorderedSequenceCV(int& basePosition) {}
  virtual unsigned int AddNukta(unsigned int ch, bool nukta) { return ch; }
  virtual bool NeedsReordering() { return false; }
  virtual int GenerateReorderedSequenceC();
  // A dead cluster's base before it is generated: ZWJ after its virama
  // asks for its half form (the virama moved off it comes back), else
  // ZWNJ keeps it whole.
  void PrepareDeadBase();
  virtual void ClassifyConsonants();
  virtual int GenerateNode(int node, bool isBase);
  // The node model's parse: the index after the cluster, index when none.
  virtual int Parse(int index) { return index; }
  virtual int ParseAksara(int index);

  // --- the cluster model's fixed steps ---
  void ClassifyMatra();
  void GenerateHeadFirst(int node);
  void GenerateTailFirst(int node);
  void GenerateReorderedSequenceV();
  void GenerateFakedMatra();
  bool DoPreReordering(int start, int baseInput, const SubstitutionLog& log);

  // For tests: the last cluster's state.
  const ZuVector<unsigned int>& Sequence() const { return fSequence; }
  int ClusterKind() const { return fClusterKind; }
  bool WordStart() const { return fWordStart; }

  // Feature tags of the family.
  static const ZuOTTag gTAG_nukt, gTAG_blwf, gTAG_vatu, gTAG_half, gTAG_pstf, gTAG_akhn,
      gTAG_haln, gTAG_rphf, gTAG_pres, gTAG_abvs, gTAG_blws, gTAG_psts, gTAG_init, gTAG_pref;

  // The node-model members, public for the queue makers.
  IndicProcessor::NodePool* fNodePool = nullptr;
  IndicProcessor::InputQueue* fInputQueue = nullptr;
  IndicProcessor::OutputQueue* fOutputQueue = nullptr;
  IndicProcessor::InternalQueue* fClusterQueue = nullptr;
  IndicProcessor::InternalQueue* fPreBaseQueue = nullptr;
  IndicProcessor::InternalQueue* fRephQueue = nullptr;
  IndicProcessor::InternalQueue* fPostBaseQueue = nullptr;

 protected:
  // Helpers of the generators; a failed allocation is noted in fFailed and
  // fails the attempt when the cluster is output.
  // Appends ch to the sequence and answers its position.
  int Emit(unsigned int ch);
  int Size() const { return fSequence.Size(); }
  // Output index of sequence position p.
  int Out(int p) const { return fOutputStart + p; }
  // A feature over output indices first..last, in the before set.
  void Feature(ZuOTTag tag, int first, int last);
  void FeatureAfter(ZuOTTag tag, int first, int last);
  // Appends a new node for ch (linked to the previous head), or -1.
  int NewNode(unsigned int ch);
  // The virama, nukta and RA of the block.
  unsigned int Virama() const { return fBlockBase + 0x4D; }
  unsigned int Nukta() const { return fBlockBase + 0x3C; }
  unsigned int Ra() const { return fBlockBase + 0x30; }
  // The base consonant's offset in the block (after AddNukta when asked).
  unsigned int Offset(int node, bool withNukta);
  // Appends RA + virama with "rphf" on the pair.
  void EmitReph();
  // Appends the matra part when set; answers its position or -1.
  int EmitPart(unsigned int part);
  // Appends a virama with "haln" from the cluster start to it.
  void EmitHaln();
  // The consonant loop from the consonant ch at i; answers the index after
  // the cluster.
  int ParseConsonants(int i, unsigned int ch, unsigned short t);
  // The consonant's virama at i and what follows it (ZWNJ, ZWJ, the
  // length bound): answers the index after the cluster, or -1 with ch and
  // t the next consonant, at i.
  int ParseAfterVirama(int& i, unsigned int& ch, unsigned short& t);
  // After the consonants: the matra, then the modifiers.
  int ParseAfterConsonants(int i, unsigned int ch, unsigned short t);
  // The modifiers and the stress mark from the character ch of category
  // type at i (ok: it was read); answers the index after them.
  int ParseModifiers(int i, unsigned int ch, unsigned short type, bool ok);
  // Empties the cluster members for a cluster starting at index.
  void ResetCluster(int index);
  // Parser hooks. The consonant just made the current node at i: false
  // ends the cluster before it.
  virtual bool TakeConsonant(int i) { return true; }
  // A joiner right after a consonant, at i: answers the index where the
  // cluster ends, or -1 to go on after the joiner (i moved past it).
  virtual int JoinerAfterConsonant(int& i, unsigned int joiner);
  // Whether a ZWJ after the node's virama ends the cluster.
  virtual bool EndsAfterViramaZWJ(int node) { return false; }

  // Classification steps. The vattu pass: every RA candidate with a
  // predecessor leaves the list and its predecessor carries it (the RA's
  // virama into fFlags2, or as its own virama bit); answers whether one
  // was taken.
  bool TakeVattus(bool viramaIntoFlags2);
  // The post- and below-base passes over the last consonants.
  void MovePostBase(int& steps);
  void MoveBelowBase(int& steps);
  void MoveLastTo(int32_t& list, bool post);
  // The last consonant becomes the base; the cluster-final virama is kept
  // in its fFlags2 for the generator.
  void SetBase(bool lastVirama);
  // The pass over the consonants before the base.
  void ClassifyBeforeBase();
  // The engines' post- and below-base tests of a node.
  virtual bool PostTest(int node);
  virtual bool BelowTest(int node);

  // Appends ZWJ when the run font has a real ZWJ glyph.
  void EmitZWJ();
  // Generation steps: the virama stored on the base, or on the consonant
  // next to it, with "haln" from the cluster start.
  void EmitStoredVirama();
  void EmitHeadVirama();

  // Output steps. The sequence's nominal glyphs (ZWJ as the font's real
  // ZWJ glyph, none without one): 0 or kZuErrNoMemory.
  int AppendSequenceGlyphs(int index, bool& zwjAppended);
  // The two-pass output: the before set, the pre-base matra moved before
  // the base glyph, then the after set.
  void ReorderSequenceTwoPass(int index, int outputIndex, int basePosition, int next);
  // The cluster's glyphs, its features in one or two passes, the records
  // back to one per input character and the cluster's group in the log.
  void OutputCluster(int index, int outputIndex, int basePosition, int next, bool twoPass);
  // The generators' common opening: the pre-base matra part, the
  // consonants before the base, the virama stored next to the base, then
  // the base; answers the base's position.
  int GeneratePreBaseAndBase();
  // Stores a modifier in its slot; false when the slot is already taken
  // (the cluster ends before it).
  bool StoreModifier(unsigned int ch, unsigned short type);
  // Resizes the justification records and the input character types to
  // n each, repeating the last record to grow.
  void ResizeInputRecords(int n);
  // The run font's features over the sequence's glyphs at outputIndex:
  // what the font does is kept in scratch; records names the first glyph's
  // justification record.
  void ApplyClusterFeatures(CalyraFeatureSet& features, int outputIndex, int records,
                            SubstitutionLog& scratch);

  uint32_t fBlockBase = 0;
  ZuVector<unsigned int> fSequence;
  int32_t fClusterKind = kIndicClusterNone;
  ZuVector<IndicNode> fNodes;
  int32_t fHead = -1;
  int32_t fBase = -1;
  int32_t fPostList = -1;
  int32_t fBelowList = -1;
  uint32_t fMatra = 0;
  uint32_t fMatraPre = 0, fMatraBelow = 0, fMatraAbove = 0, fMatraPost = 0;
  uint32_t fOtherModifier = 0;
  uint32_t fVowelModifier = 0;
  uint32_t fVisarga = 0;
  uint32_t fMatraExtra = 0;
  uint32_t fStressMark = 0;
  bool fHasReph = false;
  uint32_t fIndependentVowel = 0;
  CalyraFeatureSet fFeaturesBefore;
  CalyraFeatureSet fFeaturesAfter;
  int32_t fOutputStart = 0;
  bool fWordStart = true;
  // An allocation failed while building the cluster.
  bool fFailed = false;
  // Where the cluster being parsed started.
  int fClusterStart = 0;
};

// The run-compatibility rule of the engines with a danda exception: a
// character of the run's script or of no script joins it, and so do the
// Devanagari dandas when the run is the engine's own script.
bool ZuIndicCharCompatible(short& runScript, unsigned int ch, ZuScriptCode own);

// The script server's maker of the second Devanagari engine: the node
// model's maker, or null (the first engine stays) while none is built in.
IZuScript* MakeZuNodeModelDevanagari(CalyraImpl* composer);
