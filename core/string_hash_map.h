#pragma once
// Chained hash map from UTF-16 names to pointer-sized values. The owner sets
// `exact` and `bucketCount`, then allocates the buckets; until then lookups
// fail and inserts are dropped. Chains keep insertion order, so the earliest
// of several equal keys wins a lookup. The map never frees what values point to.
#include <cstdint>

namespace core {

// Every map in the program uses this many buckets.
inline constexpr uint32_t kStringMapBuckets = 521;

struct StringMapNode {
  char16_t* key;  // own copy, terminated, freed with the node
  uintptr_t value;
  StringMapNode* next;
  uint32_t foldedHash;  // of the case-folded key: most unequal keys fail on it
};

struct StringHashMap {
  uint32_t cursorBucket = 0;
  StringMapNode* cursorNode = nullptr;
  // Set: keys compare exactly. Clear: without regard to case.
  uint8_t exact = 0;
  uint32_t bucketCount = kStringMapBuckets;
  StringMapNode** buckets = nullptr;  // bucketCount + 1 heads
  uint32_t count = 0;
  StringMapNode** tails = nullptr;  // last node of each chain, for appends

  StringHashMap() = default;
  StringHashMap(const StringHashMap&) = delete;
  StringHashMap& operator=(const StringHashMap&) = delete;
  ~StringHashMap();
};

// Bucket of a key: letters folded to lower case so case-blind equals share a bucket.
uint32_t stringMapBucket(const char16_t* key, uint32_t bucketCount);

// Empties the map and gives it bucketCount + 1 empty heads.
void allocateStringMapBuckets(StringHashMap& map);

// No duplicate check: an equal key inserted later sits behind the first.
void insertIntoStringMap(StringHashMap& map, const char16_t* key, uintptr_t value);
template <class T>
void insertIntoStringMap(StringHashMap& map, const char16_t* key, T* value) {
  insertIntoStringMap(map, key, reinterpret_cast<uintptr_t>(value));
}

// Stores the value of the first equal key, or 0 with false.
bool findInStringMap(const StringHashMap& map, const char16_t* key, uintptr_t& value);
template <class T>
bool findInStringMap(const StringHashMap& map, const char16_t* key, T*& value) {
  uintptr_t raw = 0;
  const bool found = findInStringMap(map, key, raw);
  value = reinterpret_cast<T*>(raw);
  return found;
}

// Removes the first key equal without regard to case, whatever `exact` says.
void eraseFromStringMap(StringHashMap& map, const char16_t* key);

// Iteration: the cursor walks buckets 0 to bucketCount in order and each
// chain from head to tail.
bool firstStringMapEntry(StringHashMap& map);
bool nextStringMapEntry(StringHashMap& map);
uintptr_t stringMapCursorValue(const StringHashMap& map);
template <class T>
T* stringMapCursorPointer(const StringHashMap& map) {
  return reinterpret_cast<T*>(stringMapCursorValue(map));
}
// Key under the cursor, null when it stands on none.
const char16_t* stringMapCursorKey(const StringHashMap& map);
void resetStringMapCursor(StringHashMap& map);

// Frees every node and the heads; with `reallocate` the map gets fresh heads.
void clearStringMap(StringHashMap& map, bool reallocate);

}  // namespace core
