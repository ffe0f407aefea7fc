#include "core/string_hash_map.h"

#include "core/text_helpers.h"

namespace core {

namespace {

uint32_t foldUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<uint32_t>(c + 32) : c; }

bool keysEqual(const char16_t* a, const char16_t* b, bool exact) {
  if (!exact) return equalNoCase(a, b);
  if (!a) a = u"";
  if (!b) b = u"";
  for (; *a == *b; ++a, ++b) {
    if (!*a) return true;
  }
  return false;
}

char16_t* copyKey(const char16_t* key) {
  const size_t n = textLength(key);
  char16_t* copy = new char16_t[n + 1];
  for (size_t i = 0; i < n; ++i) copy[i] = key[i];
  copy[n] = 0;
  return copy;
}

void freeNode(StringMapNode* node) {
  delete[] node->key;
  delete node;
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
  map.cursorBucket = map.bucketCount + 1;
  map.cursorNode = nullptr;
  return false;
}

}  // namespace

StringHashMap::~StringHashMap() { clearStringMap(*this, false); }

uint32_t stringMapBucket(const char16_t* key, uint32_t bucketCount) {
  uint32_t h = 0;
  if (!key || bucketCount == 0) return 0;
  for (; *key; ++key) h = (foldUnit(*key) + (h << 6)) % bucketCount;
  return h;
}

void allocateStringMapBuckets(StringHashMap& map) {
  clearStringMap(map, false);
  map.buckets = new StringMapNode*[map.bucketCount + 1]();
  map.count = 0;
}

void insertIntoStringMap(StringHashMap& map, const char16_t* key, uintptr_t value) {
  if (!map.buckets) return;
  StringMapNode* node = new StringMapNode{copyKey(key), value, nullptr};
  StringMapNode** link = &map.buckets[stringMapBucket(key, map.bucketCount)];
  while (*link) link = &(*link)->next;
  *link = node;
  ++map.count;
}

bool findInStringMap(const StringHashMap& map, const char16_t* key, uintptr_t& value) {
  value = 0;
  if (!map.buckets) return false;
  for (StringMapNode* node = map.buckets[stringMapBucket(key, map.bucketCount)]; node; node = node->next) {
    if (keysEqual(node->key, key, map.exact)) {
      value = node->value;
      return true;
    }
  }
  return false;
}

void eraseFromStringMap(StringHashMap& map, const char16_t* key) {
  if (!map.buckets) return;
  const uint32_t bucket = stringMapBucket(key, map.bucketCount);
  StringMapNode* previous = nullptr;
  for (StringMapNode** link = &map.buckets[bucket]; *link; link = &(*link)->next) {
    StringMapNode* node = *link;
    if (!equalNoCase(node->key, key)) {
      previous = node;
      continue;
    }
    // A cursor on the erased node steps back so the walk goes on with its successor.
    if (map.cursorNode == node) {
      map.cursorNode = previous;
      map.cursorBucket = bucket;
    }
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
    map.buckets = nullptr;
  }
  map.count = 0;
  resetStringMapCursor(map);
  if (reallocate) {
    map.buckets = new StringMapNode*[map.bucketCount + 1]();
  }
}

}  // namespace core
