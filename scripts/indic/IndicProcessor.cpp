// The node model's nodes, pool and queues.
#include "scripts/indic/IndicProcessor.h"

#include "composer/CalyraFont.h"
#include "composer/CalyraImpl.h"
#include "composer/CalyraRecords.h"
#include "composer/CalyraScript.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZU_INDIC_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZU_INDIC_POISON 1
#endif
#endif
#ifdef ZU_INDIC_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace IndicProcessor {

// Indexed by bit number, so the order must match IndicFeatureBit: a node mask of 1 << 3 selects
// gTags[3], "pref". ApplyFeatures walks the bits from 0 upward, so this order is also the order in
// which the tags reach the host.
const ZuOTTag gTags[kFeatureBitCount] = {
    ZuMakeOTTag("nukt"), ZuMakeOTTag("akhn"), ZuMakeOTTag("rphf"), ZuMakeOTTag("pref"),
    ZuMakeOTTag("abvf"), ZuMakeOTTag("blwf"), ZuMakeOTTag("pstf"), ZuMakeOTTag("half"),
    ZuMakeOTTag("vatu"), ZuMakeOTTag("pres"), ZuMakeOTTag("abvs"), ZuMakeOTTag("blws"),
    ZuMakeOTTag("psts"), ZuMakeOTTag("haln"), ZuMakeOTTag("clig"), ZuMakeOTTag("init"),
    ZuMakeOTTag("cfar"), ZuMakeOTTag("cjct"), ZuMakeOTTag("rkrf"),
};

// Only the low 20 bits are compared, so higher class bits don't matter: 0x300002 still counts as a
// consonant, while 0x20002 does not.
bool IsConsonant(int c) { return (c & 0xFFFFF) == 0x2; }
bool IsDependantVowel(int c) {
  int low = c & 0xFFFFF;
  return low == 0x20002 || low == 0x11002;
}
bool IsVowelModifier(int c) {
  int low = c & 0xFFFFF;
  return low == 0x40002 || low == 0x31002;
}
bool IsStressMark(int c) { return (c & 0xFFFFF) == 0x41002; }
// Looks at the low byte alone, so whatever passes one of the four tests above passes here too. The
// sentinel (1) and the joiners (3 and 0x103) do not.
bool IsNativeChar(int c) { return (c & 0xFF) == 0x02; }

// --- the pool ---

namespace {
// A freed node keeps its first word for the pool's free list; the rest is
// poisoned under the address sanitizer, so a queue that still reads a freed
// node is caught there.
constexpr std::size_t kFreeListWord = sizeof(void*);
void PoisonNode(Node* node) {
#ifdef ZU_INDIC_POISON
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(node) + kFreeListWord,
                            sizeof(Node) - kFreeListWord);
#else
  (void)node;
#endif
}
void UnpoisonNode(void* node) {
#ifdef ZU_INDIC_POISON
  ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(node) + kFreeListWord,
                              sizeof(Node) - kFreeListWord);
#else
  (void)node;
#endif
}
}  // namespace

NodePool::NodePool() : fPool(int(sizeof(Node)), kNodesPerBlock, nullptr) {}

NodePool::~NodePool() = default;

// The element must be unpoisoned before the constructor writes to it, because a recycled one was
// poisoned by FreeNode. Construction also clears links, glyph and class left from its previous
// use.
Node* NodePool::AllocNode() {
  void* element = fPool.Alloc();
  if (!element) {
    fFailed = true;
    return nullptr;
  }
  UnpoisonNode(element);
  Node* node = new (element) Node(0);
  node->AddFeatures(fDefaultFeatures);
  ++fLive;
  return node;
}

void NodePool::FreeNode(Node* node) {
  if (!node) return;
  // The node goes back to the pool before it is poisoned; its first word stays accessible for the
  // free list.
  fPool.Free(node);
  PoisonNode(node);
  --fLive;
}

// --- the queue base ---

Queue::Queue(ZuScript* script, NodePool* pool)
    : fScript(script), fComposer(script ? script->GetShaper() : nullptr), fPool(pool) {
  // An empty list is the sentinel linked to itself, so pushes and unlinks need no special case for
  // either end.
  fSentinel.SetPrev(&fSentinel);
  fSentinel.SetNext(&fSentinel);
}

Node* Queue::MakeNode(unsigned int ch) {
  if (!fPool) return nullptr;
  Node* node = fPool->AllocNode();
  // The index -1 takes the glyph straight from the run font, since this character has no input
  // position. The node's class stays 0.
  if (node) SetUnicode(node, ch, -1);
  return node;
}

bool Queue::PushBack(unsigned int ch) {
  Node* node = MakeNode(ch);
  if (!node) return false;
  PushBack(node);
  return true;
}

bool Queue::PushFront(unsigned int ch) {
  Node* node = MakeNode(ch);
  if (!node) return false;
  PushFront(node);
  return true;
}

void Queue::SetUnicode(Node* node, unsigned int ch, int index) {
  if (!node) return;
  CodeInfo* info = nullptr;
  if (fComposer) {
    if (index < 0) {
      if (CalyraFont* font = fComposer->GetCalyraFont()) info = font->GetCodeInfo(ch);
    } else {
      float scale = 1.0f;
      info = fComposer->GetAdjustedCodeInfo(ch, index, scale);
    }
  }
  node->SetUnicode(ch);
  node->SetGlyphID(info ? info->GetNominalGlyphID() : -1);
}

// A pulled node that is no node: an empty source answers its sentinel, and
// the input and output queues answer null where they hold no list. A queue
// moved onto itself would never empty: nothing moves.
static bool IsEnd(const Node* n) { return !n || n->GetClass() == kSentinelClass; }

// Taking from the back and pushing to the front keeps the order: moving [a b] onto [c] pushes b,
// then a, giving [a b c].
void Queue::MoveToFront(Queue& dest) {
  if (&dest == this) return;
  while (!IsEmpty() && !IsEnd(Last())) dest.PushFront(PullBack());
}

void Queue::MoveToBack(Queue& dest) {
  if (&dest == this) return;
  while (!IsEmpty() && !IsEnd(Front())) dest.PushBack(PullFront());
}

void Queue::MoveToFrontReversed(Queue& dest) {
  if (&dest == this) return;
  while (!IsEmpty() && !IsEnd(Front())) dest.PushFront(PullFront());
}

void Queue::MoveToBackReversed(Queue& dest) {
  if (&dest == this) return;
  while (!IsEmpty() && !IsEnd(Last())) dest.PushBack(PullBack());
}

// pred sees the node while it is still linked here, so the node that stops the move stays in this
// queue. A null pred moves everything.
void Queue::MoveToFrontUntil(Queue& dest, bool (*pred)(Node*)) {
  if (&dest == this) return;
  while (!IsEmpty() && !IsEnd(Last()) && !(pred && pred(Last()))) dest.PushFront(PullBack());
}

void Queue::MoveToBackUntil(Queue& dest, bool (*pred)(Node*)) {
  if (&dest == this) return;
  while (!IsEmpty() && !IsEnd(Front()) && !(pred && pred(Front()))) dest.PushBack(PullFront());
}

// --- the internal queue ---

InternalQueue::InternalQueue(ZuScript* script, NodePool* pool) : Queue(script, pool) { Reset(); }

// Nodes still held are returned to the pool here, so the pool must outlive the queue.
InternalQueue::~InternalQueue() { Reset(); }

void InternalQueue::Reset() {
  Node* n = fSentinel.GetNext();
  while (n != &fSentinel) {
    // The link is read before the node is freed, because a freed node may no longer be read.
    Node* next = n->GetNext();
    if (fPool) fPool->FreeNode(n);
    n = next;
  }
  fSentinel.SetPrev(&fSentinel);
  fSentinel.SetNext(&fSentinel);
  fCount = 0;
}

// The node's links are overwritten without being followed, so it must already be out of any other
// list.
void InternalQueue::PushFront(Node* node) {
  if (IsEnd(node)) return;
  Node* first = fSentinel.GetNext();
  node->SetPrev(&fSentinel);
  node->SetNext(first);
  first->SetPrev(node);
  fSentinel.SetNext(node);
  ++fCount;
}

void InternalQueue::PushBack(Node* node) {
  if (IsEnd(node)) return;
  Node* last = fSentinel.GetPrev();
  node->SetPrev(last);
  node->SetNext(&fSentinel);
  last->SetNext(node);
  fSentinel.SetPrev(node);
  ++fCount;
}

// The node must be linked in this queue: both neighbours are dereferenced, and this queue's count
// is the one that drops. The links are cleared so that the node can be pushed elsewhere.
void InternalQueue::Unlink(Node* node) {
  node->GetPrev()->SetNext(node->GetNext());
  node->GetNext()->SetPrev(node->GetPrev());
  node->SetPrev(nullptr);
  node->SetNext(nullptr);
  --fCount;
}

Node* InternalQueue::PullFront() {
  if (fCount == 0) return &fSentinel;
  Node* node = fSentinel.GetNext();
  Unlink(node);
  return node;
}

Node* InternalQueue::PullBack() {
  if (fCount == 0) return &fSentinel;
  Node* node = fSentinel.GetPrev();
  Unlink(node);
  return node;
}

void InternalQueue::AddFeatures(int mask) {
  for (Node* n = fSentinel.GetNext(); n != &fSentinel; n = n->GetNext())
    n->AddFeatures(mask & kAllFeatures);
}

Node* InternalQueue::GetNthItem(int n) const {
  if (n < 0 || n >= fCount) return const_cast<Node*>(&fSentinel);
  Node* node = fSentinel.GetNext();
  while (n-- > 0) node = node->GetNext();
  return node;
}

// The sentinel is ignored, so an out-of-range result of GetNthItem can be passed in harmlessly.
void InternalQueue::Remove(Node* node) {
  if (IsEnd(node) || fCount == 0) return;
  Unlink(node);
  if (fPool) fPool->FreeNode(node);
}

// --- the input queue ---

InputQueue::InputQueue(ZuScript* script, NodePool* pool) : Queue(script, pool) {}

InputQueue::~InputQueue() { DropCurrent(); }

void InputQueue::DropCurrent() {
  if (fCurrent != &fSentinel && fPool) fPool->FreeNode(fCurrent);
  fCurrent = &fSentinel;
}

void InputQueue::Reset() {
  DropCurrent();
  fStartIndex = fCurrentIndex = fEndIndex = 0;
}

void InputQueue::Init(int start) {
  Reset();
  fStartIndex = start;
  // GetNextNode advances before it reads, hence the start one below. With start 5 and a run ending
  // at 8, it reads 5, 6 and 7, then reaches the sentinel.
  fCurrentIndex = start - 1;
  if (fComposer) {
    int end = fComposer->CurrentRunStart() + fComposer->CurrentRunCount();
    // Never past the text, whatever the run says.
    int size = fComposer->GetUnicodeSize();
    fEndIndex = end < size ? end : size;
  }
  GetNextNode();
}

void InputQueue::GetNextNode() {
  // The node before was pulled (it belongs to its puller) or is dropped.
  if (fCurrent != &fSentinel) DropCurrent();
  ++fCurrentIndex;
  if (fCurrentIndex < 0 || fCurrentIndex >= fEndIndex || !fComposer || !fPool) {
    // Keeps the index at the end however often this is called there, so PulledCount does not grow
    // past the characters available.
    if (fCurrentIndex > fEndIndex) fCurrentIndex = fEndIndex;
    fCurrent = &fSentinel;
    return;
  }
  unsigned int ch = fComposer->GetUnicodes()[fCurrentIndex];
  Node* node = fPool->AllocNode();
  if (!node) {
    // The failure is noted in the pool; the parse sees the end of input.
    fCurrent = &fSentinel;
    return;
  }
  // The script must not answer kSentinelClass for a character, because IsEmpty and the pushes
  // recognise the end by class, not by address.
  node->SetClass(fScript ? fScript->GetCharType(ch) : 0);
  // The joiners get their glyphs directly from the composer, bypassing the character adjustment
  // used for other text.
  if (ch == 0x200D) {
    node->SetUnicode(ch);
    node->SetGlyphID(fComposer->GetZWJGlyph());
  } else if (ch == 0x200C) {
    node->SetUnicode(ch);
    node->SetGlyphID(fComposer->GetSpaceGlyph());
  } else {
    SetUnicode(node, ch, fCurrentIndex);
  }
  fCurrent = node;
}

Node* InputQueue::PullFront() {
  Node* node = fCurrent;
  if (node == &fSentinel) return node;
  // The node now belongs to the caller. Without this reset, GetNextNode would take it for an
  // unpulled look-ahead and free it.
  fCurrent = &fSentinel;
  GetNextNode();
  return node;
}

// --- the output queue ---

OutputQueue::OutputQueue(ZuScript* script, NodePool* pool) : Queue(script, pool) {}

// Takes ownership: the node is freed even if it is a joiner or its glyph could not be appended, so
// the caller must not touch it afterwards. Only successful appends are counted.
void OutputQueue::PushBack(Node* node) {
  if (IsEnd(node)) return;
  int c = node->GetClass();
  if (c != kZWJClass && c != kZWNJClass && fComposer) {
    // The glyph is appended as a mark only if the font's record says it is a diacritic; without a
    // font or a record it counts as normal.
    CalyraCharType type = kCalyraCharNormal;
    if (CalyraFont* font = fComposer->GetCalyraFont()) {
      GlyphInfo* info = font->GetGlyphInfo(node->GetGlyphID());
      if (info && info->IsDiac()) type = kCalyraCharMark;
    }
    if (fComposer->AppendGlyph(node->GetGlyphID(), kCalyraNaturalWidth, type) == 0)
      ++fPushed;
    else if (fPool)
      fPool->NoteFailure();
  }
  if (fPool) fPool->FreeNode(node);
}

}  // namespace IndicProcessor
