/*
 * Keys hash to one of the chains, new nodes go on the end through the tail pointers, and lookup
 * and removal scan a chain from its head, so with equal keys the oldest is met first. The single
 * cursor in the table drives a walk over the chains; removal adjusts it and clearing resets it.
 * Null heads mean a cleared table: lookups, removals and walks then find nothing, and an insert
 * allocates the heads again.
 */
#include "core/hash_table.h"

namespace core {

namespace {

// The trailing () zeroes both arrays; insert and the walk take a null head or tail as an empty
// chain.
void allocateHeads(HashTable& table) {
  table.buckets = new HashTableNode*[table.bucketCount + 1]();
  table.tails = new HashTableNode*[table.bucketCount + 1]();
}

HashTableCursor* seekFromBucket(HashTable& table, uint32_t bucket) {
  for (; bucket <= table.bucketCount; ++bucket) {
    if (table.buckets[bucket]) {
      table.cursor.iterBucket = bucket;
      table.cursor.iterNode = table.buckets[bucket];
      return &table.cursor;
    }
  }
  // One past the last bucket marks the end, so further hashTableNext calls return null instead of
  // scanning again.
  table.cursor.iterBucket = table.bucketCount + 1;
  table.cursor.iterNode = nullptr;
  return nullptr;
}

}  // namespace

HashTable::HashTable() { allocateHeads(*this); }

HashTable::~HashTable() { hashTableClear(*this, false); }

void hashTableInsert(HashTable& table, uint32_t key, uintptr_t value) {
  // A cleared table takes keys again instead of writing through null heads.
  if (!table.buckets) allocateHeads(table);
  // With 811 buckets, key 13 gives 832 % 811 = 21 and key 824 gives 52736 % 811 = 21 too, so both
  // share a chain.
  const uint32_t bucket = hashTableBucket(key, table.bucketCount);
  HashTableNode* node = new HashTableNode{key, value, nullptr};
  if (table.tails[bucket]) {
    table.tails[bucket]->next = node;
  } else {
    table.buckets[bucket] = node;
  }
  table.tails[bucket] = node;
  ++table.count;
}

bool hashTableFind(const HashTable& table, uint32_t key, uintptr_t& value) {
  value = 0;
  if (!table.buckets) return false;
  for (const HashTableNode* node = table.buckets[hashTableBucket(key, table.bucketCount)]; node; node = node->next) {
    if (node->key == key) {
      value = node->value;
      return true;
    }
  }
  return false;
}

// 0 stands for both a missing key and a stored 0; hashTableFind tells them apart.
uintptr_t hashTableGet(const HashTable& table, uint32_t key) {
  uintptr_t value = 0;
  hashTableFind(table, key, value);
  return value;
}

void hashTableRemove(HashTable& table, uint32_t key) {
  if (!table.buckets) return;
  const uint32_t bucket = hashTableBucket(key, table.bucketCount);
  HashTableNode* previous = nullptr;
  for (HashTableNode** link = &table.buckets[bucket]; *link; link = &(*link)->next) {
    HashTableNode* node = *link;
    if (node->key != key) {
      previous = node;
      continue;
    }
    // Removing the node under the cursor steps the cursor back, so the walk
    // goes on with the removed node's successor.
    if (table.cursor.iterNode == node) {
      table.cursor.iterNode = previous;
      table.cursor.iterBucket = bucket;
    }
    if (table.tails[bucket] == node) table.tails[bucket] = previous;
    *link = node->next;
    delete node;
    --table.count;
    return;
  }
}

HashTableCursor* hashTableFirst(HashTable& table) {
  if (table.count == 0 || table.iterating || !table.buckets) return nullptr;
  table.iterating = 1;
  return seekFromBucket(table, 0);
}

HashTableCursor* hashTableNext(HashTable& table) {
  if (!table.iterating || !table.buckets || table.cursor.iterBucket > table.bucketCount) return nullptr;
  HashTableNode* node = table.cursor.iterNode;
  // A null node in a valid bucket means the chain's head was removed under the cursor: the same
  // bucket is searched again, so its new head is not skipped.
  if (!node) return seekFromBucket(table, table.cursor.iterBucket);
  if (node->next) {
    table.cursor.iterNode = node->next;
    return &table.cursor;
  }
  return seekFromBucket(table, table.cursor.iterBucket + 1);
}

void endHashTableIteration(HashTable& table) {
  table.cursor = HashTableCursor{};
  table.iterating = 0;
}

void hashTableClear(HashTable& table, bool reallocate) {
  if (table.buckets) {
    for (uint32_t b = 0; b <= table.bucketCount; ++b) {
      for (HashTableNode* node = table.buckets[b]; node;) {
        HashTableNode* next = node->next;
        delete node;
        node = next;
      }
    }
    delete[] table.buckets;
    delete[] table.tails;
    table.buckets = nullptr;
    table.tails = nullptr;
  }
  table.count = 0;
  // A walk cannot go on over freed nodes.
  endHashTableIteration(table);
  if (reallocate) allocateHeads(table);
}

}  // namespace core
