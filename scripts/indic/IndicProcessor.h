// The node model of the Indic engines: glyph nodes that carry a character,
// its nominal glyph, a character class and the set of OpenType features
// allowed on them; a pool that recycles the nodes; and queues through which
// an engine's parser moves one cluster's nodes from the input to the
// composer's glyph output. An internal queue applies features to its nodes
// with one call to the host's layout engine and keeps its node list in step
// with the ligatures the host forms.
//
// Ownership: nodes belong to the pool. An internal queue frees the nodes it
// holds when it is reset, when a node is removed and when it is destroyed.
// The output queue frees each node once its glyph is out, and the input
// queue frees the look-ahead node it still holds when it is reset or
// destroyed, so a pooled composer does not grow with every glyph.
//
// Nothing throws and no operation reports an error to its caller directly:
// a node that cannot be allocated, or a glyph the composer cannot append,
// is noted in the pool (Failed()), and the engine fails the line.
#pragma once

#include <cstdint>

#include "zuvari/ZuMem.h"
#include "zuvari/ZuTypes.h"

class CalyraImpl;
class ZuScript;

namespace IndicProcessor {

// Feature bits of a node's mask, indexing gTags.
enum IndicFeatureBit : int {
  kNukt = 0, kAkhn = 1, kRphf = 2, kPref = 3, kAbvf = 4, kBlwf = 5, kPstf = 6,
  kHalf = 7, kVatu = 8, kPres = 9, kAbvs = 10, kBlws = 11, kPsts = 12,
  kHaln = 13, kClig = 14, kInit = 15, kCfar = 16, kCjct = 17, kRkrf = 18,
};
constexpr int kFeatureBitCount = 19;
constexpr int Bit(IndicFeatureBit b) { return 1 << int(b); }
// A mask uses bits 0-18 only.
constexpr int kAllFeatures = (1 << kFeatureBitCount) - 1;

// The feature tag of each bit.
extern const ZuOTTag gTags[kFeatureBitCount];

// Special classes: a queue's sentinel (the end of input), and the joiners.
constexpr int kSentinelClass = 1;
constexpr int kZWJClass = 3;
constexpr int kZWNJClass = 0x103;

bool IsConsonant(int c);
bool IsDependantVowel(int c);
bool IsVowelModifier(int c);
bool IsStressMark(int c);
bool IsNativeChar(int c);

class Node {
 public:
  Node() = default;
  explicit Node(int c) { Reset(c); }
  // Sets the class and clears the features; the links stay.
  void Reset(int c) {
    fClass = c;
    fFeatures = 0;
  }

  Node* GetPrev() const { return fPrev; }
  void SetPrev(Node* n) { fPrev = n; }
  Node* GetNext() const { return fNext; }
  void SetNext(Node* n) { fNext = n; }
  unsigned int GetUnicode() const { return fUnicode; }
  void SetUnicode(unsigned int ch) { fUnicode = ch; }
  int GetGlyphID() const { return fGlyphID; }
  void SetGlyphID(int glyph) { fGlyphID = glyph; }
  int GetClass() const { return fClass; }
  void SetClass(int c) { fClass = c; }
  int GetFeatures() const { return fFeatures; }
  void AddFeatures(int mask) { fFeatures |= mask; }
  void RemoveFeatures(int mask) { fFeatures &= ~mask; }
  // True when any of the given bits is allowed.
  bool IsFeatureAllowed(int mask) const { return (fFeatures & mask) != 0; }

 private:
  Node* fPrev = nullptr;
  Node* fNext = nullptr;
  uint32_t fUnicode = 0;
  int32_t fGlyphID = -1;
  int32_t fClass = 0;
  int32_t fFeatures = 0;
};

// Nodes from fixed-size blocks of 128, recycled through a free list. No
// lock: one engine's queues are used by one thread at a time. Destroying
// the pool releases every block, with every node still allocated.
class NodePool : public ZuClass {
 public:
  NodePool();
  ~NodePool();
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  void SetDefaultFeatures(int mask) { fDefaultFeatures = mask & kAllFeatures; }
  int GetDefaultFeatures() const { return fDefaultFeatures; }
  // A node of class 0 with the default mask, links unset; null (and the
  // failure noted) when memory runs out.
  Node* AllocNode();
  void FreeNode(Node* node);

  // Nodes handed out and not yet freed.
  int LiveNodes() const { return fLive; }
  // Whether an allocation or a glyph append failed since the last clear.
  bool Failed() const { return fFailed; }
  void NoteFailure() { fFailed = true; }
  void ClearFailure() { fFailed = false; }

  static constexpr int kNodesPerBlock = 128;

 private:
  ZuAllocPool fPool;
  int fDefaultFeatures = 0;
  int fLive = 0;
  bool fFailed = false;
};

class Queue : public ZuClass {
 public:
  Queue(ZuScript* script, NodePool* pool);
  virtual ~Queue() = default;
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  virtual void Reset() = 0;
  // A new node for the character (nominal glyph from the run font), then
  // pushed; false when no node could be made (nothing pushed).
  virtual bool PushBack(unsigned int ch);
  virtual bool PushFront(unsigned int ch);
  virtual void PushFront(Node* node) = 0;
  virtual void PushBack(Node* node) = 0;
  virtual Node* PullFront() = 0;
  virtual Node* PullBack() = 0;
  virtual Node* Front() = 0;
  virtual Node* Last() = 0;
  virtual bool IsEmpty() const = 0;

  // Moves from this queue into dest: in order in front of it, in order
  // after it, reversed in front, reversed after.
  virtual void MoveToFront(Queue& dest);
  virtual void MoveToBack(Queue& dest);
  virtual void MoveToFrontReversed(Queue& dest);
  virtual void MoveToBackReversed(Queue& dest);
  // Last (first) nodes move to dest's front (back) until pred holds for
  // the next one to move.
  virtual void MoveToFrontUntil(Queue& dest, bool (*pred)(Node*));
  virtual void MoveToBackUntil(Queue& dest, bool (*pred)(Node*));

  // The node's character and nominal glyph: through the composer's
  // character adjustment at an input index, or, below 0, straight from the
  // run font. Without a record the glyph is -1.
  void SetUnicode(Node* node, unsigned int ch, int index);

  ZuScript* GetScript() const { return fScript; }
  CalyraImpl* GetComposer() const { return fComposer; }
  NodePool* GetPool() const { return fPool; }
  const Node* Sentinel() const { return &fSentinel; }

 protected:
  bool IsSentinel(const Node* n) const { return n == &fSentinel; }
  Node* MakeNode(unsigned int ch);

  ZuScript* fScript;
  CalyraImpl* fComposer;
  NodePool* fPool;
  Node fSentinel{kSentinelClass};
};

// A doubly linked list closed by its sentinel.
class InternalQueue : public Queue {
 public:
  InternalQueue(ZuScript* script, NodePool* pool);
  ~InternalQueue() override;

  using Queue::PushBack;
  using Queue::PushFront;
  // Frees every node to the pool.
  void Reset() override;
  void PushFront(Node* node) override;
  void PushBack(Node* node) override;
  // The sentinel, changing nothing, when empty.
  Node* PullFront() override;
  Node* PullBack() override;
  Node* Front() override { return fSentinel.GetNext(); }
  Node* Last() override { return fSentinel.GetPrev(); }
  bool IsEmpty() const override { return fCount == 0; }
  virtual int Length() const { return fCount; }
  virtual void AddFeatures(int mask);

  // The n-th node from the front; the sentinel outside 0..Length()-1.
  Node* GetNthItem(int n) const;
  // Unlinks and frees a node of this queue.
  void Remove(Node* node);
  // The features of mask, one host call for every bit some node allows.
  void ApplyFeatures(int mask);

 private:
  void Unlink(Node* node);

  int fCount = 0;
};

// A lazy view of the current run's text: one look-ahead node at a time.
class InputQueue : public Queue {
 public:
  InputQueue(ZuScript* script, NodePool* pool);
  ~InputQueue() override;

  using Queue::PushBack;
  using Queue::PushFront;
  // Frees the look-ahead node; all indices 0.
  void Reset() override;
  // Reads from input index start to the end of the current run.
  void Init(int start);
  void GetNextNode();
  void PushFront(Node*) override {}
  void PushBack(Node*) override {}
  // The current node, and the next one read.
  Node* PullFront() override;
  Node* PullBack() override { return nullptr; }
  Node* Front() override { return fCurrent; }
  Node* Last() override { return nullptr; }
  bool IsEmpty() const override { return fCurrent->GetClass() == kSentinelClass; }

  // The index of the first character not yet pulled.
  int GetCurrentIndex() const { return fCurrentIndex; }
  int PulledCount() const { return fCurrentIndex - fStartIndex; }

 private:
  void DropCurrent();

  int fStartIndex = 0;
  int fCurrentIndex = 0;
  int fEndIndex = 0;
  Node* fCurrent = &fSentinel;
};

// The composer's glyph string: each node pushed becomes a glyph (joiners
// give none) and goes back to the pool.
class OutputQueue : public Queue {
 public:
  OutputQueue(ZuScript* script, NodePool* pool);

  using Queue::PushBack;
  using Queue::PushFront;
  void Reset() override { fPushed = 0; }
  void PushFront(Node*) override {}
  void PushBack(Node* node) override;
  Node* PullFront() override { return nullptr; }
  Node* PullBack() override { return nullptr; }
  Node* Front() override { return nullptr; }
  Node* Last() override { return nullptr; }
  bool IsEmpty() const override { return true; }
  int PushedCount() const { return fPushed; }

 private:
  int fPushed = 0;
};

// The substitution callback of ApplyFeatures (client data: the internal
// queue). A ligature start of count components at a glyph index removes
// the count - 1 nodes after that node; a deletion (a multiple substitution
// of count 0) removes the node. An index or count that does not fit the
// queue is ignored. Returns 0.
int IndicApplyFeatureCB(void* clientData, int glyphIndex, int event, int count);

}  // namespace IndicProcessor
