/*
 * Checks a string map from its hash up to its cursor walk: the per-unit bucket rule, how letter
 * case affects lookup and erase, how duplicates queue up, and what clearing leaves behind. Most
 * tests set their options on the map and then allocate its buckets, because an insert without
 * buckets is dropped. The cursor is stored in the map itself, so walking changes the map's state
 * and a map can carry one walk at a time.
 */
#include "core/string_hash_map.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace core;

namespace {

// The options go in before the allocation. A bucketCount the caller has already written, such as
// 3, is the one the buckets are made with.
StringHashMap& ready(StringHashMap& map, bool exact = false) {
  map.exact = exact;
  allocateStringMapBuckets(map);
  return map;
}

uintptr_t lookup(const StringHashMap& map, const char16_t* key, bool* found = nullptr) {
  // No test stores 12345, so a miss that left its output untouched would return 12345 instead of
  // the expected 0.
  uintptr_t value = 12345;
  const bool hit = findInStringMap(map, key, value);
  if (found) *found = hit;
  return value;
}

std::vector<std::pair<std::u16string, uintptr_t>> walk(StringHashMap& map) {
  std::vector<std::pair<std::u16string, uintptr_t>> seen;
  // The map cannot be const here, since first and next move its own cursor. Key and value are read
  // before the next step moves it on.
  for (bool more = firstStringMapEntry(map); more; more = nextStringMapEntry(map)) {
    seen.emplace_back(stringMapCursorKey(map), stringMapCursorValue(map));
  }
  return seen;
}

}  // namespace

TEST(StringHashMap, BucketFormula) {
  // h = (lower(c) + (h << 6)) mod buckets, worked by hand.
  // "Ab": 'a' = 97 -> 97; then 98 + 97 * 64 = 6306 -> 6306 mod 521 = 54.
  EXPECT_EQ(stringMapBucket(u"Ab", 521), 54u);
  EXPECT_EQ(stringMapBucket(u"aB", 521), 54u);
  EXPECT_EQ(stringMapBucket(u"", 521), 0u);
  EXPECT_EQ(stringMapBucket(nullptr, 521), 0u);
  // Only A-Z fold: U+00C0 keeps its value (192 mod 7 = 3).
  EXPECT_EQ(stringMapBucket(u"\u00C0", 7), 3u);
  // 224 mod 7 is 0, so folding U+00C0 to U+00E0 would have given 0 instead of the 3 expected
  // above.
  EXPECT_EQ(stringMapBucket(u"\u00E0", 7), 224u % 7);
  // "zzzz" goes 122, 115, 188, 171.
  EXPECT_EQ(stringMapBucket(u"ZZZZ", 521), 171u);

  // Long keys, high units and large bucket counts follow the per-unit rule.
  std::u16string longKey;
  // Every third unit is a capital that folds; the others run from 0xFE01 to 0xFF2B, far outside
  // A-Z.
  for (int i = 0; i < 300; ++i) longKey += static_cast<char16_t>(i % 3 == 0 ? u'A' + i % 26 : 0xFE00 + i);
  // The large counts exercise the 32-bit arithmetic. With 0x7FFFFFFF buckets h is 295932132 after
  // four units, so at the fifth h << 6 no longer fits 32 bits and the unsigned wrap is part of the
  // expected result.
  for (uint32_t buckets : {1u, 2u, 521u, 811u, 65521u, 1u << 25, (1u << 25) + 1, 0x7FFFFFFFu}) {
    for (size_t length : {size_t{1}, size_t{5}, size_t{6}, size_t{7}, size_t{13}, size_t{300}}) {
      const std::u16string key = longKey.substr(0, length);
      uint32_t h = 0;
      for (char16_t c : key) {
        const uint32_t folded = (c >= u'A' && c <= u'Z') ? c + 32u : c;
        h = (folded + (h << 6)) % buckets;
      }
      EXPECT_EQ(stringMapBucket(key.c_str(), buckets), h) << buckets << " " << length;
    }
  }
}

TEST(StringHashMap, CaseRulesOfLookupAndErase) {
  StringHashMap blind, exact;
  ready(blind, false);
  ready(exact, true);
  insertIntoStringMap(blind, u"textures\\wall.tex", 7);
  insertIntoStringMap(exact, u"textures\\wall.tex", 7);

  bool found = false;
  EXPECT_EQ(lookup(blind, u"TEXTURES\\Wall.TEX", &found), 7u);
  EXPECT_TRUE(found);
  EXPECT_EQ(lookup(exact, u"TEXTURES\\Wall.TEX", &found), 0u);
  EXPECT_FALSE(found);
  EXPECT_EQ(lookup(exact, u"textures\\wall.tex", &found), 7u);
  EXPECT_TRUE(found);
  // Prefixes and longer keys never match.
  EXPECT_EQ(lookup(blind, u"textures\\wall.te", &found), 0u);
  EXPECT_FALSE(found);

  // Erase ignores case even in an exact map.
  eraseFromStringMap(exact, u"TEXTURES\\WALL.TEX");
  EXPECT_EQ(exact.count, 0u);
  // Starts at 1 so that the 0 written on a miss can be seen.
  uintptr_t v = 1;
  EXPECT_FALSE(findInStringMap(exact, u"textures\\wall.tex", v));
  EXPECT_EQ(v, 0u);
}

TEST(StringHashMap, DuplicatesKeepInsertionOrder) {
  StringHashMap map;
  ready(map);
  // The three spellings share a bucket but stay separate entries. Lookup takes the oldest match
  // and erase removes only that one, so the answers run 1, 2, 3.
  insertIntoStringMap(map, u"Name", 1);
  insertIntoStringMap(map, u"NAME", 2);
  insertIntoStringMap(map, u"name", 3);
  EXPECT_EQ(map.count, 3u);
  EXPECT_EQ(lookup(map, u"name"), 1u);
  eraseFromStringMap(map, u"name");
  EXPECT_EQ(lookup(map, u"name"), 2u);
  eraseFromStringMap(map, u"name");
  EXPECT_EQ(lookup(map, u"name"), 3u);
  eraseFromStringMap(map, u"absent");
  EXPECT_EQ(map.count, 1u);
}

TEST(StringHashMap, KeysAreCopiedAndPointersRoundTrip) {
  StringHashMap map;
  ready(map);
  std::u16string key = u"font";
  int payload = 0;
  insertIntoStringMap(map, key.c_str(), &payload);
  // A map that had kept the caller's pointer instead of the text could no longer find "font" after
  // this.
  key = u"xxxx";
  int* back = nullptr;
  EXPECT_TRUE(findInStringMap(map, u"FONT", back));
  EXPECT_EQ(back, &payload);
  ASSERT_TRUE(firstStringMapEntry(map));
  EXPECT_EQ(std::u16string(stringMapCursorKey(map)), u"font");
  EXPECT_EQ(stringMapCursorPointer<int>(map), &payload);
}

TEST(StringHashMap, WithoutBucketsNothingHappens) {
  StringHashMap map;
  insertIntoStringMap(map, u"a", 1);
  EXPECT_EQ(map.count, 0u);
  bool found = true;
  EXPECT_EQ(lookup(map, u"a", &found), 0u);
  EXPECT_FALSE(found);
  eraseFromStringMap(map, u"a");
  EXPECT_FALSE(firstStringMapEntry(map));
  EXPECT_FALSE(nextStringMapEntry(map));
  EXPECT_EQ(stringMapCursorValue(map), 0u);
  // Clearing with reallocation gives a map without buckets its buckets.
  clearStringMap(map, true);
  insertIntoStringMap(map, u"a", 1);
  EXPECT_EQ(lookup(map, u"A"), 1u);
}

TEST(StringHashMap, IterationVisitsBucketsInOrderAndChainsHeadToTail) {
  // Three buckets make collisions easy to place by hand:
  // "a" = 97 mod 3 = 1, "b" = 98 mod 3 = 2, "c" = 99 mod 3 = 0, "d" = 100 mod 3 = 1.
  StringHashMap map;
  // Must come before ready, which allocates the array from this count.
  map.bucketCount = 3;
  ready(map);
  EXPECT_FALSE(firstStringMapEntry(map));  // empty
  insertIntoStringMap(map, u"a", 1);
  insertIntoStringMap(map, u"b", 2);
  insertIntoStringMap(map, u"c", 3);
  insertIntoStringMap(map, u"d", 4);
  using Seen = std::vector<std::pair<std::u16string, uintptr_t>>;
  EXPECT_EQ(walk(map), (Seen{{u"c", 3}, {u"a", 1}, {u"d", 4}, {u"b", 2}}));
  // The cursor is off every node after the end.
  EXPECT_EQ(stringMapCursorValue(map), 0u);
  // A further step after the end stays at the end; it does not start over at bucket 0.
  EXPECT_FALSE(nextStringMapEntry(map));

  resetStringMapCursor(map);
  EXPECT_EQ(map.cursorBucket, 0u);
  EXPECT_EQ(map.cursorNode, nullptr);
}

TEST(StringHashMap, ErasingTheEntryUnderTheCursorKeepsTheWalkGoing) {
  StringHashMap map;
  map.bucketCount = 3;
  ready(map);
  for (auto [key, value] : {std::pair{u"a", 1}, {u"b", 2}, {u"c", 3}, {u"d", 4}, {u"g", 7}}) {
    insertIntoStringMap(map, key, value);  // "g" = 103 mod 3 = 1, behind "a" and "d"
  }
  std::vector<uintptr_t> seen;
  for (bool more = firstStringMapEntry(map); more; more = nextStringMapEntry(map)) {
    const uintptr_t value = stringMapCursorValue(map);
    seen.push_back(value);
    // Erase goes by key, and the keys here are unique, so it removes the very entry the cursor is
    // on. The next step must still reach the follower: d after a is gone, then g after d is gone.
    if (value == 1 || value == 4) eraseFromStringMap(map, stringMapCursorKey(map));
  }
  EXPECT_EQ(seen, (std::vector<uintptr_t>{3, 1, 4, 7, 2}));
  EXPECT_EQ(map.count, 3u);
  EXPECT_EQ(lookup(map, u"g"), 7u);
}

TEST(StringHashMap, ClearFreesAndOptionallyReallocates) {
  StringHashMap map;
  ready(map);
  for (int i = 0; i < 2000; ++i) {
    // The last three units spell i in mixed radix (26, then 10, then the rest), so all 2000 keys
    // differ even without case: i = 1999 gives entryX67.
    std::u16string key = u"entry" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                         std::u16string(1, static_cast<char16_t>(u'0' + i / 26 % 10)) +
                         std::u16string(1, static_cast<char16_t>(u'0' + i / 260));
    insertIntoStringMap(map, key.c_str(), i);
  }
  EXPECT_EQ(map.count, 2000u);
  EXPECT_EQ(lookup(map, u"ENTRYc00"), 2u);
  EXPECT_EQ(walk(map).size(), 2000u);

  clearStringMap(map, false);
  EXPECT_EQ(map.count, 0u);
  EXPECT_EQ(map.buckets, nullptr);
  insertIntoStringMap(map, u"late", 1);  // dropped: no buckets
  EXPECT_EQ(map.count, 0u);

  // The buckets are already gone here, so this also shows that a second clear is allowed.
  clearStringMap(map, true);
  ASSERT_NE(map.buckets, nullptr);
  insertIntoStringMap(map, u"late", 1);
  EXPECT_EQ(lookup(map, u"LATE"), 1u);
}
