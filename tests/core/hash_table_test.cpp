/*
 * Checks a chained hash table that maps 32-bit keys to pointer-sized values through free functions
 * taking the table. A key goes to bucket (key << 6) mod 811, new nodes join the end of their
 * bucket's chain, and a walk visits the buckets in rising order. The cursor of a walk lives inside
 * the table, so one walk can run at a time, and the caller has to end it even after it has passed
 * the last node.
 */
#include "core/hash_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace core;

namespace {

using Pairs = std::vector<std::pair<uint32_t, uintptr_t>>;

// Collects the pairs in walk order and ends the walk, so the table can be walked again. Called
// during another walk, it would return nothing and end that outer walk.
Pairs walk(HashTable& table) {
  Pairs seen;
  for (HashTableCursor* c = hashTableFirst(table); c; c = hashTableNext(table)) {
    seen.emplace_back(c->iterNode->key, c->iterNode->value);
  }
  endHashTableIteration(table);
  return seen;
}

}  // namespace

TEST(HashTable, ConstructorAndBucketFormula) {
  HashTable table;
  EXPECT_EQ(table.bucketCount, 811u);
  ASSERT_NE(table.buckets, nullptr);
  // The loop also reads index 811, so the array needs a null entry past its last bucket.
  for (uint32_t b = 0; b <= 811; ++b) EXPECT_EQ(table.buckets[b], nullptr);
  EXPECT_EQ(table.count, 0u);
  EXPECT_EQ(table.iterating, 0);

  // The shift works in 32 bits before the remainder is taken: 0xFFFFFFFF becomes 0xFFFFFFC0, or
  // 4294967232, which lands in bucket 442.
  struct Case {
    uint32_t key;
    uint32_t bucket;
  } cases[] = {
      {0, 0},
      {1, 64},           // 64 mod 811
      {13, 21},          // 832 mod 811
      {0x04000000, 0},   // the shift drops bit 26 entirely: 0 mod 811
      {0x04000001, 64},  // and with it the top six bits of every key
      {0xFFFFFFFF, 4294967232u % 811},
  };
  for (const Case& c : cases) EXPECT_EQ(hashTableBucket(c.key, 811), c.bucket) << c.key;

  hashTableInsert(table, 13, 5);
  ASSERT_NE(table.buckets[21], nullptr);
  EXPECT_EQ(table.buckets[21]->key, 13u);
}

TEST(HashTable, EqualKeysKeepInsertionOrder) {
  HashTable table;
  hashTableInsert(table, 7, 100);
  hashTableInsert(table, 7, 200);
  hashTableInsert(table, 0x04000007, 300);  // same bucket, other key
  EXPECT_EQ(table.count, 3u);
  // Starts at 1, so the lookups below have to overwrite it, both on a hit and on a miss.
  uintptr_t value = 1;
  EXPECT_TRUE(hashTableFind(table, 7, value));
  EXPECT_EQ(value, 100u);
  EXPECT_EQ(hashTableGet(table, 0x04000007), 300u);

  // Removing by key takes out one node, the oldest with that key, which uncovers the next one.
  hashTableRemove(table, 7);
  EXPECT_EQ(hashTableGet(table, 7), 200u);
  EXPECT_EQ(table.count, 2u);
  hashTableRemove(table, 7);
  EXPECT_FALSE(hashTableFind(table, 7, value));
  EXPECT_EQ(value, 0u);
  hashTableRemove(table, 7);  // absent
  EXPECT_EQ(table.count, 1u);
  EXPECT_EQ(hashTableGet(table, 0x04000007), 300u);
}

TEST(HashTable, PointerValuesRoundTrip) {
  HashTable table;
  double payload = 0;
  hashTableInsert(table, 42, &payload);
  EXPECT_EQ(hashTableGetPointer<double>(table, 42), &payload);
  EXPECT_EQ(hashTableGetPointer<double>(table, 43), nullptr);
}

TEST(HashTable, IterationOrderAndItsSingleWalkRule) {
  HashTable table;
  EXPECT_EQ(hashTableFirst(table), nullptr);  // empty
  EXPECT_EQ(table.iterating, 0);
  EXPECT_EQ(hashTableNext(table), nullptr);  // no walk runs

  // Buckets: 13 -> 21, 1 -> 64, 0x04000001 -> 64 (behind 1), 0 -> 0, 2 -> 128.
  for (uint32_t key : {13u, 1u, 0x04000001u, 0u, 2u}) hashTableInsert(table, key, key + 1);
  EXPECT_EQ(walk(table), (Pairs{{0, 1}, {13, 14}, {1, 2}, {0x04000001, 0x04000002}, {2, 3}}));

  HashTableCursor* first = hashTableFirst(table);
  ASSERT_NE(first, nullptr);
  // This flag, not the cursor's position, is what refuses a second walk.
  EXPECT_EQ(table.iterating, 1);
  EXPECT_EQ(first->iterBucket, 0u);
  EXPECT_EQ(hashTableFirst(table), nullptr);  // a second walk before the cursor is cleared
  while (hashTableNext(table)) {
  }
  EXPECT_EQ(hashTableNext(table), nullptr);   // stays at the end
  EXPECT_EQ(hashTableFirst(table), nullptr);  // still refused until the caller ends it
  endHashTableIteration(table);
  EXPECT_EQ(table.cursor.iterNode, nullptr);
  EXPECT_NE(hashTableFirst(table), nullptr);
  endHashTableIteration(table);
}

TEST(HashTable, RemovingTheNodeUnderTheCursorKeepsTheWalkGoing) {
  HashTable table;
  // 1, 0x04000001 and 0x08000001 share bucket 64; 2 sits in 128.
  for (uint32_t key : {1u, 0x04000001u, 0x08000001u, 2u}) hashTableInsert(table, key, key);
  // Key 1 heads its chain and 0x08000001 ends it, so the walk has to go on both within a bucket
  // and into the next one after a removal.
  std::vector<uint32_t> seen;
  for (HashTableCursor* c = hashTableFirst(table); c; c = hashTableNext(table)) {
    const uint32_t key = c->iterNode->key;
    seen.push_back(key);
    if (key == 1u || key == 0x08000001u) hashTableRemove(table, key);
  }
  endHashTableIteration(table);
  EXPECT_EQ(seen, (std::vector<uint32_t>{1u, 0x04000001u, 0x08000001u, 2u}));
  EXPECT_EQ(walk(table), (Pairs{{0x04000001u, 0x04000001u}, {2, 2}}));
}

TEST(HashTable, ClearAndReallocate) {
  HashTable table;
  // The product wraps at 32 bits, but the factor is odd, so the 5000 keys stay distinct. Spread
  // over 811 buckets, at least one chain holds seven or more nodes.
  for (uint32_t k = 0; k < 5000; ++k) hashTableInsert(table, k * 2654435761u, k);
  EXPECT_EQ(table.count, 5000u);
  EXPECT_EQ(hashTableGet(table, 1234 * 2654435761u), 1234u);
  EXPECT_EQ(walk(table).size(), 5000u);

  ASSERT_NE(hashTableFirst(table), nullptr);
  hashTableClear(table, true);  // also ends the walk over the freed nodes
  EXPECT_EQ(table.count, 0u);
  ASSERT_NE(table.buckets, nullptr);
  EXPECT_EQ(table.iterating, 0);
  EXPECT_EQ(hashTableNext(table), nullptr);
  EXPECT_EQ(hashTableGet(table, 1234 * 2654435761u), 0u);

  // With false the bucket array itself goes too. Lookup, walk and removal then treat the table as
  // empty, and the next insertion brings the array back.
  hashTableClear(table, false);
  EXPECT_EQ(table.buckets, nullptr);
  uintptr_t value = 9;
  EXPECT_FALSE(hashTableFind(table, 3, value));  // no buckets
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(hashTableFirst(table), nullptr);
  hashTableRemove(table, 3);
  hashTableInsert(table, 3, 4);  // a cleared table still takes keys
  EXPECT_EQ(hashTableGet(table, 3), 4u);
}
