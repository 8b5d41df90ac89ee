// Chained hash table over records that supply their own hash and comparison,
// and the 32-bit FNV-1 hash.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "zuvari/ZuMem.h"

ZU_EXPORT unsigned int fnv_32_buf(const void* buffer, unsigned int length,
                                  unsigned int seed);
ZU_EXPORT unsigned int fnv_32_str(const char* string, unsigned int seed);

constexpr unsigned int kZuFNVOffsetBasis = 0x811C9DC5u;

// A stored record followed by the link to the next node of its bucket. The
// record comes first, so a node pointer is a record pointer.
template <class T>
struct ZuHashTableNode {
  T fRecord;
  ZuHashTableNode* fNext = nullptr;
};

// T supplies `uint32_t Hash() const` and `int Compare(const T*) const`
// (0 for equal keys), a default constructor and an assignment. The bucket
// count is fixed once the first record is stored; the table never rehashes.
// Nodes come from `pool` when one is given, otherwise from the platform
// allocator.
template <class T>
class ZuHashTable {
 public:
  using Node = ZuHashTableNode<T>;

  ZuHashTable(int bucketCount, ZuAllocPool* pool = nullptr)
      : fPrimSize(bucketCount > 0 ? bucketCount : 1), fPool(pool) {}
  ZuHashTable(const ZuHashTable&) = delete;
  ZuHashTable& operator=(const ZuHashTable&) = delete;

  virtual ~ZuHashTable() {
    Reset();
    if (fBuckets) ZuFree(fBuckets);
  }

  virtual void Reset() {
    if (fBuckets) {
      for (int b = 0; b < fPrimSize; ++b) {
        Node* node = fBuckets[b];
        while (node) {
          Node* next = node->fNext;
          ReleaseNode(node);
          node = next;
        }
        fBuckets[b] = nullptr;
      }
    }
    fCount = 0;
  }

  // The n-th (0-based) stored record equal to key, newest first.
  virtual T* Search(const T* key, int n) {
    if (!fBuckets || !key) return nullptr;
    for (Node* node = fBuckets[BucketOf(key)]; node; node = node->fNext) {
      if (node->fRecord.Compare(key) == 0) {
        if (n == 0) return &node->fRecord;
        --n;
      }
    }
    return nullptr;
  }

  // Stores a copy; duplicates are kept, the newest first. Null when memory
  // runs out, with the table unchanged.
  virtual T* Add(const T* record) {
    if (!record) return nullptr;
    bool madeBuckets = false;
    if (!fBuckets) {
      std::size_t bytes = std::size_t(fPrimSize) * sizeof(Node*);
      fBuckets = static_cast<Node**>(ZuMalloc(bytes));
      if (!fBuckets) return nullptr;
      std::memset(static_cast<void*>(fBuckets), 0, bytes);
      madeBuckets = true;
    }
    Node* node = MakeNode(*record);
    if (!node) {
      if (madeBuckets) {
        ZuFree(fBuckets);
        fBuckets = nullptr;
      }
      return nullptr;
    }
    unsigned int b = BucketOf(record);
    node->fNext = fBuckets[b];
    fBuckets[b] = node;
    ++fCount;
    return &node->fRecord;
  }

  virtual int Count() { return fCount; }
  virtual int PrimSize() { return fPrimSize; }
  // Changes the bucket count only while the table has no bucket array.
  virtual void SetPrimSize(int size) {
    if (!fBuckets && size > 0) fPrimSize = size;
  }
  virtual Node* PrimEntry(int bucket) {
    if (!fBuckets || bucket < 0 || bucket >= fPrimSize) return nullptr;
    return fBuckets[bucket];
  }

 private:
  unsigned int BucketOf(const T* record) const {
    return uint32_t(record->Hash()) % uint32_t(fPrimSize);
  }

  Node* MakeNode(const T& record) {
    if (fPool) {
      // Pool memory is raw: construct the node (and a record's vtable
      // pointer, if it has one) before assigning.
      void* raw = fPool->Alloc();
      if (!raw) return nullptr;
      Node* node = new (raw) Node();
      node->fRecord = record;
      return node;
    }
    Node* node = new (std::nothrow) Node();
    if (!node) return nullptr;
    node->fRecord = record;
    return node;
  }

  void ReleaseNode(Node* node) {
    if (fPool) {
      node->~Node();
      fPool->Free(node);
    } else {
      delete node;
    }
  }

  int fPrimSize;
  Node** fBuckets = nullptr;
  int fCount = 0;
  ZuAllocPool* fPool;
};

// Walks a table: buckets in ascending order, each bucket newest first.
template <class T>
class ZuHashTableIterator {
 public:
  explicit ZuHashTableIterator(ZuHashTable<T>* table) : fTable(table) { Reset(); }

  void Reset() {
    fBucket = -1;
    fNode = nullptr;
  }

  T* Next() {
    if (!fTable) return nullptr;
    while (!fNode && fBucket + 1 < fTable->PrimSize()) {
      ++fBucket;
      fNode = fTable->PrimEntry(fBucket);
    }
    if (!fNode) return nullptr;
    typename ZuHashTable<T>::Node* node = fNode;
    fNode = node->fNext;
    return &node->fRecord;
  }

 private:
  int fBucket;
  typename ZuHashTable<T>::Node* fNode;
  ZuHashTable<T>* fTable;
};
