// The held-item registry: ids from 1000, records taken first registered
// first, order kept, reset.
#include "units/held_items.h"

#include <gtest/gtest.h>

namespace {

using units::HeldItemRecord;
using units::HeldItemRegistry;

// Checks that the registry counts ids up from 1000, gives records back by holder id in the order
// they were added, and drops everything on reset. Handing out ids and storing records are separate
// steps: the tests pass their own holder ids to add.
TEST(HeldItems, IdsCountFromAThousandAndRestartAfterAReset) {
  HeldItemRegistry r;
  EXPECT_EQ(r.nextId(), 1000u);
  EXPECT_EQ(r.nextId(), 1001u);
  r.add(1000, 17, 5, 0);
  r.reset();
  EXPECT_EQ(r.nextId(), 1000u);
  EXPECT_EQ(r.recordCount(), 0u);
  HeldItemRecord out;
  EXPECT_FALSE(r.take(1000, out)) << "a reset leaves no record";
}

TEST(HeldItems, TakesTheFirstRecordOfAnIdAndKeepsTheOthersInOrder) {
  HeldItemRegistry r;
  r.add(1000, 17, 5, 0);
  r.add(1001, 432, 7, 7);
  r.add(1000, 99, 6, 0);
  r.add(1002, 65, 2, 0);
  HeldItemRecord out;
  ASSERT_TRUE(r.take(1000, out));
  EXPECT_EQ(out.itemUnitType, 17) << "first registered, first taken";
  ASSERT_TRUE(r.take(1000, out));
  EXPECT_EQ(out.itemUnitType, 99);
  EXPECT_EQ(out.itemLevel, 6);
  EXPECT_FALSE(r.take(1000, out));
  // out still holds 99 from the take before, so the zero shows that the failed take itself wrote
  // to it.
  EXPECT_EQ(out.itemUnitType, 0) << "a failed take zeroes the record";
  EXPECT_EQ(out.flags, 0);
  ASSERT_EQ(r.recordCount(), 2u);
  EXPECT_EQ(r.recordAt(0).holderId, 1001);
  EXPECT_EQ(r.recordAt(1).holderId, 1002);
}

TEST(HeldItems, GrowsPastItsFirstStorage) {
  HeldItemRegistry r;
  for (int32_t i = 0; i < 40; ++i) r.add(2000 + i, i, 1, 0);
  HeldItemRecord out;
  // Item 2039 is the last of forty added, so it is found only if the records survive the growth.
  ASSERT_TRUE(r.take(2039, out));
  EXPECT_EQ(out.itemUnitType, 39);
  EXPECT_EQ(r.recordCount(), 39u);
}

}  // namespace
