/*
 * Checks the hash table's order, duplicates, bucket count and behaviour when memory runs out, with
 * nodes taken from the hooks or from a pool, and then the FNV hash functions. Add stores a copy
 * and returns its address, which the tests use to tell equal records apart. The memory hooks count
 * live blocks and can be made to fail, which shows whether a failed or emptied table keeps
 * anything.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ZuTestHooks.h"
#include "zuvari/ZuHashTable.h"

namespace {

// fTag stays out of Hash and Compare, so records with the same key count as duplicates and the tag
// tells which copy was found.
struct Rec {
  uint32_t fKey = 0;
  int fTag = 0;
  uint32_t Hash() const { return fKey; }
  int Compare(const Rec* other) const { return int(fKey) - int(other->fKey); }
};

// A record with a virtual operation, as the font caches store: pool nodes
// must be constructed before they are assigned.
struct VirtualRec {
  virtual ~VirtualRec() = default;
  virtual int Kind() const { return 7; }
  uint32_t fKey = 0;
  uint32_t Hash() const { return fKey; }
  int Compare(const VirtualRec* other) const {
    return int(fKey) - int(other->fKey);
  }
};

// Packs each record into one number, key * 10 + tag, in the order visited: key 9 with tag 3 gives
// 93. Tags must stay below 10 to remain readable.
std::vector<uint32_t> Walk(ZuHashTable<Rec>& table) {
  std::vector<uint32_t> keys;
  ZuHashTableIterator<Rec> it(&table);
  while (Rec* r = it.Next()) keys.push_back(r->fKey * 10 + uint32_t(r->fTag));
  EXPECT_EQ(it.Next(), nullptr) << "the end stays the end";
  return keys;
}

}  // namespace

TEST(HashTable, DuplicatesAreKeptNewestFirst) {
  ZuHashTable<Rec> table(16);
  Rec a{5, 1}, a2{5, 2}, b{6, 3};
  Rec* storedA = table.Add(&a);
  Rec* storedA2 = table.Add(&a2);
  table.Add(&b);
  EXPECT_EQ(table.Count(), 3);
  // The second argument picks among equal records, counted from the newest: 0 finds a2, 1 finds a,
  // and 2 runs past the last one and gives null.
  EXPECT_EQ(table.Search(&a, 0), storedA2);
  EXPECT_EQ(table.Search(&a, 1), storedA);
  EXPECT_EQ(table.Search(&a, 2), nullptr);
  EXPECT_EQ(table.Search(&b, 0)->fTag, 3);
  Rec missing{7, 0};
  EXPECT_EQ(table.Search(&missing, 0), nullptr);
}

TEST(HashTable, PrimSizeIsFrozenByTheFirstRecord) {
  ZuHashTable<Rec> table(16);
  table.SetPrimSize(7);
  EXPECT_EQ(table.PrimSize(), 7);
  Rec a{3, 0};
  table.Add(&a);
  // The bucket count decides where a stored record is looked for, so once a record is in, the new
  // value is ignored.
  table.SetPrimSize(11);
  EXPECT_EQ(table.PrimSize(), 7);
}

TEST(HashTable, IterationIsInBucketOrderNewestFirst) {
  ZuHashTable<Rec> table(8);
  EXPECT_TRUE(Walk(table).empty()) << "before any record";
  Rec r3{3, 1}, r1{1, 2}, r11{9, 3};  // 9 % 8 == 1
  table.Add(&r3);
  table.Add(&r1);
  table.Add(&r11);
  // Keys 1 and 9 share bucket 1, where 9 was added later and comes first; key 3 follows from
  // bucket 3. That gives 93, 12, 31.
  EXPECT_EQ(Walk(table), (std::vector<uint32_t>{93, 12, 31}));
  EXPECT_EQ(table.PrimEntry(1)->fRecord.fKey, 9u);
  EXPECT_EQ(table.PrimEntry(2), nullptr);
  EXPECT_EQ(table.PrimEntry(-1), nullptr);
  EXPECT_EQ(table.PrimEntry(8), nullptr);
}

TEST(HashTable, ResetEmptiesAndKeepsTheBuckets) {
  // Read before the inner scope and compared after it, so the blocks released by the table's
  // destructor are included.
  long live = zutest::LiveBlocks();
  {
    ZuHashTable<Rec> table(4);
    Rec a{1, 0};
    table.Add(&a);
    table.Add(&a);
    table.Reset();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Search(&a, 0), nullptr);
    EXPECT_EQ(table.PrimSize(), 4);
    EXPECT_TRUE(Walk(table).empty());
    EXPECT_NE(table.Add(&a), nullptr);
  }
  EXPECT_EQ(zutest::LiveBlocks(), live);
}

TEST(HashTable, PoolNodesAreConstructedAndRecycled) {
  // The pool's elements must have the size of a whole node, not just of the record inside it.
  ZuAllocPool pool(sizeof(ZuHashTableNode<VirtualRec>), 4, nullptr);
  ZuHashTable<VirtualRec> table(8, &pool);
  VirtualRec r;
  r.fKey = 2;
  VirtualRec* stored = table.Add(&r);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->Kind(), 7) << "a usable vtable";
  table.Reset();
  // The node went back to the pool: the next record takes the same place.
  EXPECT_EQ(table.Add(&r), stored);
}

TEST(HashTable, FailedAllocationLeavesTheTableUnchanged) {
  ZuHashTable<Rec> table(8);
  Rec a{1, 1};
  {
    zutest::FailingScope fail;
    EXPECT_EQ(table.Add(&a), nullptr) << "bucket array";
  }
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.PrimEntry(0), nullptr);

  // One node per block: the first Add uses the block up, so the second has to ask the failing hook
  // for another.
  ZuAllocPool pool(sizeof(ZuHashTableNode<Rec>), 1, nullptr);
  ZuHashTable<Rec> pooled(8, &pool);
  ASSERT_NE(pooled.Add(&a), nullptr);
  {
    zutest::FailingScope fail;
    Rec b{2, 2};
    EXPECT_EQ(pooled.Add(&b), nullptr) << "node";
  }
  EXPECT_EQ(pooled.Count(), 1);
  EXPECT_EQ(pooled.Search(&a, 0)->fTag, 1);
}

TEST(FNV, PublishedVectors) {
  struct Case {
    const char* text;
    unsigned int hash;
  } cases[] = {{"", 0x811C9DC5u}, {"a", 0x050C5D7Eu}, {"foobar", 0x31F0B262u}};
  for (const Case& c : cases) {
    // The starting value is passed in, so an empty text gives it back unchanged.
    EXPECT_EQ(fnv_32_str(c.text, kZuFNVOffsetBasis), c.hash) << c.text;
    EXPECT_EQ(fnv_32_buf(c.text, unsigned(strlen(c.text)), kZuFNVOffsetBasis), c.hash)
        << c.text;
  }
  EXPECT_EQ(fnv_32_buf("xyz", 0, 1234u), 1234u);
  // Bytes are taken unsigned.
  const char high[] = "\xE9";
  // Each step multiplies first and then mixes in the byte. A signed char would widen 0xE9 to
  // 0xFFFFFFE9 and flip the upper 24 bits as well.
  EXPECT_EQ(fnv_32_str(high, kZuFNVOffsetBasis),
            (kZuFNVOffsetBasis * 0x01000193u) ^ 0xE9u);
}

// The first record of a pooled table needs the bucket array and a pool
// block; whichever of them fails, the table stays as it was created.
TEST(HashTable, FailedFirstAddOfAPooledTableKeepsItAsCreated) {
  long live = zutest::LiveBlocks();
  ZuAllocPool pool(sizeof(ZuHashTableNode<Rec>), 4, nullptr);
  ZuHashTable<Rec> table(8, &pool);
  Rec a{3, 1};
  long made = zutest::ForEachFailingMalloc(
      [&] { return table.Add(&a) != nullptr; },
      [&](long k, bool ok) {
        if (ok) return;
        EXPECT_EQ(table.Count(), 0) << k;
        EXPECT_EQ(table.PrimEntry(3), nullptr) << k;
        // Proves the count can still be changed, then puts 8 back so that the next attempt starts
        // from the same table.
        table.SetPrimSize(5);
        EXPECT_EQ(table.PrimSize(), 5) << k << ": the bucket count is not frozen yet";
        table.SetPrimSize(8);
        EXPECT_EQ(zutest::LiveBlocks(), live) << k << ": nothing kept";
      });
  EXPECT_EQ(made, 2) << "the bucket array and one pool block";
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Search(&a, 0)->fTag, 1);
}
