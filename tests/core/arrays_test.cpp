/*
 * Pins down how the growable arrays size themselves and treat bad indexes. Appending and front
 * insertion add a fixed step when storage is full, while setting a pointer by index follows a rule
 * of its own that can also raise the count. Id arrays mark unused slots with -1, and record arrays
 * build spare slots with the element's constructor. The tests compare capacity as well as
 * contents, since both are part of the behavior being kept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/id_array.h"
#include "core/ptr_array.h"
#include "core/record_arrays.h"
#include "core/vector_math.h"

using namespace core;

namespace {

// Fake pointers that are easy to read back: slot i holds (i + 1) * 8.
void* fake(uintptr_t i) { return reinterpret_cast<void*>((i + 1) * 8); }

// Copies the slots below count; spare capacity is left out.
std::vector<uintptr_t> contents(const PtrArray<>& array) {
  std::vector<uintptr_t> out;
  for (uint32_t i = 0; i < array.count; ++i) out.push_back(reinterpret_cast<uintptr_t>(array.items[i]));
  return out;
}

// upTo may pass count to look at spare slots, but it must not pass capacity.
std::vector<int32_t> ids(const IdArray& array, uint32_t upTo) {
  return std::vector<int32_t>(array.items, array.items + upTo);
}

}  // namespace

// Storage is first taken on the first append, then grows by growBy each time it is full, with no
// doubling: with a step of 16, append 17 gives 32 and append 33 gives 48.
TEST(PtrArray, AppendGrowsByItsStepAndKeepsOrder) {
  struct Case {
    uint32_t growBy;
    uint32_t appends;
    uint32_t capacity;
  } cases[] = {{16, 1, 16}, {16, 16, 16}, {16, 17, 32}, {16, 33, 48}, {1, 5, 5}, {100, 101, 200}};
  for (const Case& c : cases) {
    PtrArray<> array(c.growBy);
    EXPECT_EQ(array.items, nullptr);
    std::vector<uintptr_t> expected;
    for (uint32_t i = 0; i < c.appends; ++i) {
      appendToPtrArray(array, fake(i));
      expected.push_back((i + 1) * 8);
    }
    EXPECT_EQ(array.count, c.appends) << c.growBy << " " << c.appends;
    EXPECT_EQ(array.capacity, c.capacity) << c.growBy << " " << c.appends;
    EXPECT_EQ(contents(array), expected);
  }
}

TEST(PtrArray, InsertAtTheFrontMovesEveryItemUpAndGrowsWhenFull) {
  PtrArray<> array(2);
  insertPtrArrayFront(array, fake(0));
  insertPtrArrayFront(array, fake(1));
  EXPECT_EQ(array.capacity, 2u);
  insertPtrArrayFront(array, fake(2));  // full: grows by its step
  EXPECT_EQ(array.capacity, 4u);
  EXPECT_EQ(contents(array), (std::vector<uintptr_t>{24, 16, 8}));
  appendToPtrArray(array, fake(3));
  // Four items fill the capacity of 4, so this insertion has to grow the array and shift every
  // item up in the same call.
  insertPtrArrayFront(array, fake(4));
  EXPECT_EQ(contents(array), (std::vector<uintptr_t>{40, 24, 16, 8, 32}));
}

TEST(PtrArray, AppendOfAnElementOfTheArrayItselfSurvivesTheGrowth) {
  GrowArray<Vector3> points(2);
  appendToVectorArray(points, Vector3{1, 2, 3});
  appendToVectorArray(points, Vector3{4, 5, 6});
  // The argument lives in the block that growth replaces, so its value must be taken before that
  // block is released. The checks on items[2] would catch a copy made too late.
  appendToVectorArray(points, points.items[0]);  // full: the storage moves
  ASSERT_EQ(points.count, 3u);
  EXPECT_EQ(points.capacity, 4u);
  EXPECT_EQ(points.items[2].x, 1.0f);
  EXPECT_EQ(points.items[2].z, 3.0f);
  EXPECT_EQ(points.items[1].y, 5.0f);
}

TEST(PtrArray, AtIsNullPastTheEnd) {
  PtrArray<int> array;
  EXPECT_EQ(ptrArrayAt(array, 0), nullptr);
  int values[3] = {};
  // Three items in storage for more: index 15 is allocated but not in use, so the bound has to be
  // count and not capacity.
  for (int& v : values) appendToPtrArray(array, &v);
  EXPECT_EQ(ptrArrayAt(array, 2), &values[2]);
  EXPECT_EQ(ptrArrayAt(array, 3), nullptr);   // count
  EXPECT_EQ(ptrArrayAt(array, 15), nullptr);  // inside capacity, outside count
  EXPECT_EQ(ptrArrayAt(array, UINT32_MAX), nullptr);
}

// A store is plain only when the index is below count and the array has room. Otherwise the array
// is rebuilt with a capacity of the larger of index and count, plus the step, and count becomes
// one less than that. Setting index 10 with 5 items gives 10 + 16 = 26 and count 25; setting index
// 3 with 16 items gives 16 + 16 = 32 and count 31.
TEST(PtrArray, SetAtFollowsTheHandleTableRule) {
  struct Case {
    const char* what;
    uint32_t filled;  // appended before the set
    uint32_t index;
    uint32_t capacity;
    uint32_t count;
  } cases[] = {
      {"beyond an empty array", 0, 40, 56, 55},
      {"inside a full array", 16, 3, 32, 31},
      {"at the end of a full array", 16, 16, 32, 31},
      {"inside an array with room is a plain store", 5, 2, 16, 5},
      {"past count but inside capacity still rebuilds", 5, 10, 26, 25},
  };
  for (const Case& c : cases) {
    PtrArray<> array(16);
    for (uint32_t i = 0; i < c.filled; ++i) appendToPtrArray(array, fake(i));
    EXPECT_TRUE(setPtrArrayAt(array, c.index, fake(99))) << c.what;
    EXPECT_EQ(array.capacity, c.capacity) << c.what;
    EXPECT_EQ(array.count, c.count) << c.what;
    for (uint32_t i = 0; i < array.count; ++i) {
      // After a rebuild the old items keep their slots, the set slot holds fake(99), which is 800,
      // and the other slots below the new count must be null.
      const uintptr_t expected = i == c.index ? 100 * 8 : (i < c.filled ? (i + 1) * 8 : 0);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(array.items[i]), expected) << c.what << " slot " << i;
    }
  }
}

TEST(PtrArray, SetAtRefusesAHandleThatWouldWrapTheCapacity) {
  PtrArray<> array(16);
  appendToPtrArray(array, fake(0));
  // UINT32_MAX - 8 plus the step of 16 wraps to 7, a capacity far too small for the index. The
  // call returns false and leaves count and capacity as they were.
  EXPECT_FALSE(setPtrArrayAt(array, UINT32_MAX - 8, fake(1)));
  EXPECT_EQ(array.count, 1u);
  EXPECT_EQ(array.capacity, 16u);
}

TEST(PtrArray, RemoveShiftsDownAndIgnoresABadIndex) {
  PtrArray<> array;
  for (uintptr_t i = 0; i < 5; ++i) appendToPtrArray(array, fake(i));
  removePtrArrayAt(array, 1);
  EXPECT_EQ(contents(array), (std::vector<uintptr_t>{8, 24, 32, 40}));
  removePtrArrayAt(array, 3);  // the last
  EXPECT_EQ(contents(array), (std::vector<uintptr_t>{8, 24, 32}));
  // The valid indexes now end at 2, so index 3 tests the exact bound and 1000 a distant one;
  // neither may change the array.
  removePtrArrayAt(array, 3);  // == count
  removePtrArrayAt(array, 1000);
  EXPECT_EQ(contents(array), (std::vector<uintptr_t>{8, 24, 32}));
  freeArrayStorage(array);
  EXPECT_EQ(array.items, nullptr);
  EXPECT_EQ(array.capacity, 0u);
  // Freed storage leaves a usable empty array, on which a removal is simply ignored.
  removePtrArrayAt(array, 0);
  EXPECT_EQ(array.count, 0u);
}

TEST(IdArray, GrownStorageIsFilledWithNone) {
  IdArray array(16);
  for (int32_t i = 0; i < 16; ++i) appendToIdArray(array, 100 + i);
  EXPECT_EQ(array.capacity, 16u);
  appendToIdArray(array, 7);
  EXPECT_EQ(array.capacity, 32u);
  EXPECT_EQ(array.count, 17u);
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < 16; ++i) expected.push_back(100 + i);
  expected.push_back(7);
  // Spare slots are compared too, which is why ids gets 32 and not the count of 17. Growth has to
  // write -1 into the new slots so that unused ones read as no id.
  expected.resize(32, -1);  // slots 17 to 31
  EXPECT_EQ(ids(array, 32), expected);
}

TEST(IdArray, RemovalByIndexAndByValue) {
  IdArray array;
  for (int32_t id : {5, 9, 5, 3, 9}) appendToIdArray(array, id);
  // Removal by value keeps the order of the rest: 5, 9, 5, 3, 9 becomes 9, 5, 3, 9.
  removeIdArrayValue(array, 5);  // held twice: only the first goes
  EXPECT_EQ(ids(array, array.count), (std::vector<int32_t>{9, 5, 3, 9}));
  removeIdArrayValue(array, 42);  // absent
  EXPECT_EQ(array.count, 4u);
  removeIdArrayAt(array, 0);
  // The count is 3 by now, so index 4 is out of range and nothing is removed.
  removeIdArrayAt(array, 4);  // not below count
  EXPECT_EQ(ids(array, array.count), (std::vector<int32_t>{5, 3, 9}));
}

TEST(IdArray, FirstItemInContainer) {
  IdArray container;
  EXPECT_EQ(firstItemInContainer(container), -1);
  appendToIdArray(container, 1234);
  appendToIdArray(container, 99);
  EXPECT_EQ(firstItemInContainer(container), 1234);
  removeIdArrayAt(container, 0);
  removeIdArrayAt(container, 0);
  EXPECT_EQ(firstItemInContainer(container), -1);  // the stale slot is not read
}

TEST(RecordArrays, HeldItemRecordsAndTriplesKeepTheirWords) {
  HeldItemRecord record(1, 2, 3, 4);
  // The init call sets the unit type and flags to -1 and leaves the holder and level from the
  // constructor, 1 and 3, untouched.
  initHeldItemRecord(record);
  EXPECT_EQ(record.holderId, 1);
  EXPECT_EQ(record.itemUnitType, -1);
  EXPECT_EQ(record.itemLevel, 3);
  EXPECT_EQ(record.flags, -1);

  GrowArray<HeldItemRecord> held(2);
  appendToArray(held, HeldItemRecord(1000, 17, 5, 0));
  appendToArray(held, HeldItemRecord(1001, 18, 6, 2));
  appendToArray(held, HeldItemRecord(1002, 19, 7, 1));
  // A step of 2 gives 4 slots for three records, leaving one spare slot to inspect below.
  ASSERT_EQ(held.capacity, 4u);
  EXPECT_EQ(held.items[2].holderId, 1002);
  EXPECT_EQ(held.items[0].itemUnitType, 17);
  // The spare slot was built by the element constructor.
  EXPECT_EQ(held.items[3].itemUnitType, -1);
  EXPECT_EQ(held.items[3].flags, -1);

  GrowArray<WordTriple> triples;
  // Each triple's words are i, 2i and 3i, so the last one, at i = 19, must end in 57 after the
  // array has grown.
  for (uint32_t i = 0; i < 20; ++i) pushTriple(triples, WordTriple{i, i * 2, i * 3});
  EXPECT_EQ(triples.capacity, 32u);
  EXPECT_EQ(triples.items[19].third, 57u);
}
