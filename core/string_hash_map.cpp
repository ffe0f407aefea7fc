/*
 * Stores integer values under UTF-16 keys in hashed chains and offers one built-in cursor for
 * walking them. The case-folded hash picks a chain, `tails` lets new nodes join at its end, and
 * lookups compare the stored second hash before the text. Buckets must be allocated first, since
 * inserting without them does nothing. bucketCount must stay unchanged while nodes exist, as
 * hashing, walking and clearing rely on it.
 */
#include "core/string_hash_map.h"

#include <new>

#include "core/text_helpers.h"

namespace core {

namespace {

// Both hashes use folded letters, A to Z only, so keys differing in the case of those letters
// share a chain, and a lookup in an exact map separates them in keysEqual.
uint32_t foldUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<uint32_t>(c + 32) : c; }

struct KeyHash {
  uint32_t bucket;
  uint32_t folded;
};

// The bucket is h = (fold(c) + (h << 6)) mod bucketCount after every unit.
// With bucketCount up to 2^25 the sum never overflows, so h is the polynomial
// sum(fold(c) 64^k) mod bucketCount, and six units can be gathered in 64
// bits before one modulo. The second hash (FNV-1a) only speeds up compares.
KeyHash hashKey(const char16_t* key, uint32_t bucketCount) {
  KeyHash h{0, 2166136261u};
  if (!key) return h;
  if (bucketCount == 0) bucketCount = 1;
  if (bucketCount <= (1u << 25)) {
    uint64_t acc = 0;
    int pending = 0;
    for (; *key; ++key) {
      const uint32_t c = foldUnit(*key);
      h.folded = (h.folded ^ c) * 16777619u;
      // "AB" folds to 97 and 98, so it gathers 97 * 64 + 98 = 6306; with 100 buckets it lands in
      // bucket 6.
      acc = (acc << 6) + c;
      // A remainder below 2^25 grows by 36 bits over six units and stays under 2^62; a seventh
      // unit could overflow 64 bits.
      if (++pending == 6) {
        acc %= bucketCount;
        pending = 0;
      }
    }
    h.bucket = static_cast<uint32_t>(acc % bucketCount);
  } else {
    // Above 2^25 buckets the 32-bit shift can drop high bits, which gathering would not reproduce,
    // so the modulo follows each unit.
    for (; *key; ++key) {
      const uint32_t c = foldUnit(*key);
      h.folded = (h.folded ^ c) * 16777619u;
      h.bucket = (c + (h.bucket << 6)) % bucketCount;
    }
  }
  return h;
}

bool keysEqual(const char16_t* a, const char16_t* b, bool exact) {
  if (!exact) return equalNoCase(a, b);
  if (!a) a = u"";
  if (!b) b = u"";
  for (; *a == *b; ++a, ++b) {
    if (!*a) return true;
  }
  return false;
}

// The node and its key copy share one allocation, which keeps chain walks
// on fewer cache lines.
StringMapNode* newNode(const char16_t* key, uintptr_t value, uint32_t foldedHash) {
  const size_t n = textLength(key);
  void* memory = ::operator new(sizeof(StringMapNode) + (n + 1) * sizeof(char16_t));
  auto* copy = reinterpret_cast<char16_t*>(static_cast<unsigned char*>(memory) + sizeof(StringMapNode));
  for (size_t i = 0; i < n; ++i) copy[i] = key[i];
  copy[n] = 0;
  return new (memory) StringMapNode{copy, value, nullptr, foldedHash};
}

// Placement new needs the explicit destructor call; the single delete also frees the key text
// behind the node, which ends pointers obtained from stringMapCursorKey.
void freeNode(StringMapNode* node) {
  node->~StringMapNode();
  ::operator delete(node);
}

void allocateHeads(StringHashMap& map) {
  map.buckets = new StringMapNode*[map.bucketCount + 1]();
  map.tails = new StringMapNode*[map.bucketCount + 1]();
}

// Places the cursor on the first head at or after `bucket`.
bool seekFromBucket(StringHashMap& map, uint32_t bucket) {
  for (; bucket <= map.bucketCount; ++bucket) {
    if (map.buckets[bucket]) {
      map.cursorBucket = bucket;
      map.cursorNode = map.buckets[bucket];
      return true;
    }
  }
  // One past the last head marks the end of the walk, so nextStringMapEntry keeps returning false
  // until the cursor is placed again.
  map.cursorBucket = map.bucketCount + 1;
  map.cursorNode = nullptr;
  return false;
}

}  // namespace

StringHashMap::~StringHashMap() { clearStringMap(*this, false); }

uint32_t stringMapBucket(const char16_t* key, uint32_t bucketCount) { return hashKey(key, bucketCount).bucket; }

void allocateStringMapBuckets(StringHashMap& map) { clearStringMap(map, true); }

// Existing keys are not looked up: a duplicate joins the end of its chain, and findInStringMap
// returns the oldest match.
void insertIntoStringMap(StringHashMap& map, const char16_t* key, uintptr_t value) {
  if (!map.buckets) return;
  const KeyHash h = hashKey(key, map.bucketCount);
  StringMapNode* node = newNode(key, value, h.folded);
  if (map.tails[h.bucket]) {
    map.tails[h.bucket]->next = node;
  } else {
    map.buckets[h.bucket] = node;
  }
  map.tails[h.bucket] = node;
  ++map.count;
}

bool findInStringMap(const StringHashMap& map, const char16_t* key, uintptr_t& value) {
  value = 0;
  if (!map.buckets) return false;
  const KeyHash h = hashKey(key, map.bucketCount);
  for (StringMapNode* node = map.buckets[h.bucket]; node; node = node->next) {
    if (node->foldedHash == h.folded && keysEqual(node->key, key, map.exact)) {
      value = node->value;
      return true;
    }
  }
  return false;
}

void eraseFromStringMap(StringHashMap& map, const char16_t* key) {
  if (!map.buckets) return;
  const KeyHash h = hashKey(key, map.bucketCount);
  StringMapNode* previous = nullptr;
  for (StringMapNode** link = &map.buckets[h.bucket]; *link; link = &(*link)->next) {
    StringMapNode* node = *link;
    if (node->foldedHash != h.folded || !equalNoCase(node->key, key)) {
      previous = node;
      continue;
    }
    // A cursor on the erased node steps back so the walk goes on with its successor.
    if (map.cursorNode == node) {
      // For a chain's first node this is null, and nextStringMapEntry then searches again from the
      // same bucket, reaching the new head.
      map.cursorNode = previous;
      map.cursorBucket = h.bucket;
    }
    // Erasing the last node moves the tail back; a stale tail would make the next insert write to
    // freed memory.
    if (map.tails[h.bucket] == node) map.tails[h.bucket] = previous;
    *link = node->next;
    freeNode(node);
    --map.count;
    return;
  }
}

bool firstStringMapEntry(StringHashMap& map) {
  if (map.count == 0 || !map.buckets) return false;
  return seekFromBucket(map, 0);
}

bool nextStringMapEntry(StringHashMap& map) {
  if (!map.buckets || map.cursorBucket > map.bucketCount) return false;
  // A null node with a valid bucket means "before its first node", the state after a reset, so a
  // walk may start here without firstStringMapEntry.
  if (!map.cursorNode) return seekFromBucket(map, map.cursorBucket);
  if (map.cursorNode->next) {
    map.cursorNode = map.cursorNode->next;
    return true;
  }
  return seekFromBucket(map, map.cursorBucket + 1);
}

uintptr_t stringMapCursorValue(const StringHashMap& map) { return map.cursorNode ? map.cursorNode->value : 0; }

const char16_t* stringMapCursorKey(const StringHashMap& map) { return map.cursorNode ? map.cursorNode->key : nullptr; }

void resetStringMapCursor(StringHashMap& map) {
  map.cursorBucket = 0;
  map.cursorNode = nullptr;
}

void clearStringMap(StringHashMap& map, bool reallocate) {
  if (map.buckets) {
    for (uint32_t b = 0; b <= map.bucketCount; ++b) {
      for (StringMapNode* node = map.buckets[b]; node;) {
        StringMapNode* next = node->next;
        freeNode(node);
        node = next;
      }
    }
    delete[] map.buckets;
    delete[] map.tails;
    map.buckets = nullptr;
    map.tails = nullptr;
  }
  map.count = 0;
  resetStringMapCursor(map);
  if (reallocate) allocateHeads(map);
}

}  // namespace core
