#pragma once
// Chained hash table from 32-bit keys to pointer-sized values (usually
// pointers owned elsewhere). Chains keep insertion order; equal keys are not
// merged, so a lookup finds the earliest inserted.
#include <cstdint>

namespace core {

inline constexpr uint32_t kHashTableBuckets = 811;

struct HashTableNode {
  uint32_t key;
  uintptr_t value;
  HashTableNode* next;
};

// The record an iteration hands out; the caller reads key and value from the node.
struct HashTableCursor {
  uint32_t iterBucket = 0;
  HashTableNode* iterNode = nullptr;
};

struct HashTable {
  uint32_t bucketCount = kHashTableBuckets;
  HashTableNode** buckets = nullptr;  // bucketCount + 1 heads; the last never holds a key
  uint32_t count = 0;
  HashTableCursor cursor;
  uint8_t iterating = 0;
  HashTableNode** tails = nullptr;  // last node of each chain, for appends

  HashTable();
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;
  ~HashTable();
};

inline uint32_t hashTableBucket(uint32_t key, uint32_t bucketCount) { return (key << 6) % bucketCount; }

void hashTableInsert(HashTable& table, uint32_t key, uintptr_t value);
template <class T>
void hashTableInsert(HashTable& table, uint32_t key, T* value) {
  hashTableInsert(table, key, reinterpret_cast<uintptr_t>(value));
}

// Stores the value of the first node with the key, or 0 with false.
bool hashTableFind(const HashTable& table, uint32_t key, uintptr_t& value);
uintptr_t hashTableGet(const HashTable& table, uint32_t key);
template <class T>
T* hashTableGetPointer(const HashTable& table, uint32_t key) {
  return reinterpret_cast<T*>(hashTableGet(table, key));
}

// Unlinks and frees the first node with the key; nothing when absent.
void hashTableRemove(HashTable& table, uint32_t key);

// One walk at a time: hashTableFirst refuses while `iterating` is set, and
// the caller ends every walk (finished or not) with endHashTableIteration.
HashTableCursor* hashTableFirst(HashTable& table);
HashTableCursor* hashTableNext(HashTable& table);
void endHashTableIteration(HashTable& table);

// Frees every node and the heads; with `reallocate` fresh empty heads follow.
void hashTableClear(HashTable& table, bool reallocate);

}  // namespace core
