/*
 * Checks two pools that allocate records in blocks and hand them out from a stack of free
 * pointers. An empty stack makes a take allocate one block and push all its records in address
 * order, so the block's last record comes out first. RecordPool deals in raw bytes of a given
 * size, while BlockPool constructs typed records a block at a time and runs a reset function on
 * each record it hands out. Clearing drops the blocks and the stack but keeps the block size, so
 * the pool can be used again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/block_pool.h"
#include "core/record_pool.h"

using namespace core;

// With 32 records of 28 bytes the first one handed out lies at offset 31 * 28 = 868.
TEST(RecordPool, HandsOutTheBlockFromItsLastRecordDown) {
  RecordPool pool(32, 28);
  EXPECT_EQ(pool.freeRecords.growBy, 16u);
  EXPECT_EQ(pool.blocks.growBy, 16u);

  auto* first = static_cast<unsigned char*>(takePoolRecord(pool));
  ASSERT_EQ(pool.blocks.count, 1u);
  auto* block = static_cast<unsigned char*>(pool.blocks.items[0]);
  EXPECT_EQ(first, block + 31 * 28);  // the block's last record lies on top
  EXPECT_EQ(pool.freeRecords.count, 31u);
  // The stack holds the rest in address order, top at the end.
  for (uint32_t i = 0; i < 31; ++i) EXPECT_EQ(pool.freeRecords.items[i], block + i * 28);

  // Taking the other 31 empties the stack without a new block, and the last one out is the record
  // at the block's start.
  std::vector<void*> taken{first};
  for (int i = 0; i < 31; ++i) taken.push_back(takePoolRecord(pool));
  EXPECT_EQ(taken.back(), block);
  EXPECT_EQ(pool.blocks.count, 1u);

  // Records given back come out first, last given first.
  givePoolRecord(pool, taken[5]);
  givePoolRecord(pool, taken[9]);
  EXPECT_EQ(takePoolRecord(pool), taken[9]);
  EXPECT_EQ(takePoolRecord(pool), taken[5]);

  // An empty stack grows one more block.
  auto* next = static_cast<unsigned char*>(takePoolRecord(pool));
  ASSERT_EQ(pool.blocks.count, 2u);
  EXPECT_EQ(next, static_cast<unsigned char*>(pool.blocks.items[1]) + 31 * 28);
}

TEST(RecordPool, ClearEmptiesBothArraysAndTheNextTakeGrowsAgain) {
  RecordPool pool;
  // The sizes are set by hand after default construction and have to be in place before the first
  // take.
  pool.recordsPerBlock = 4;
  pool.recordSize = 16;
  // Nine takes at four to a block need three blocks, or twelve records, which leaves three free.
  for (int i = 0; i < 9; ++i) takePoolRecord(pool);
  EXPECT_EQ(pool.blocks.count, 3u);
  EXPECT_EQ(pool.freeRecords.count, 3u);

  // Clearing does not wait for the nine records still out, so pointers to them must not be used or
  // given back afterwards.
  clearRecordPool(pool);
  EXPECT_EQ(pool.blocks.count, 0u);
  EXPECT_EQ(pool.blocks.capacity, 0u);
  EXPECT_EQ(pool.blocks.items, nullptr);
  EXPECT_EQ(pool.freeRecords.count, 0u);
  EXPECT_EQ(pool.freeRecords.capacity, 0u);

  void* record = takePoolRecord(pool);
  ASSERT_EQ(pool.blocks.count, 1u);
  EXPECT_EQ(record, static_cast<unsigned char*>(pool.blocks.items[0]) + 3 * 16);
  destroyRecordPool(pool);
  EXPECT_EQ(pool.blocks.count, 0u);
}

namespace {

// Tells construction from reset: the constructor leaves state 7 and counts itself, while
// resetGlyph sets 0.
struct Glyph {
  static int constructed;
  int state = 7;  // what the element constructor leaves
  Glyph() { ++constructed; }
};
int Glyph::constructed = 0;

void resetGlyph(Glyph& g) { g.state = 0; }

}  // namespace

TEST(BlockPool, ConstructsWholeBlocksAndResetsEveryTakenRecord) {
  // The counter is static and shared between tests, so it starts over here.
  Glyph::constructed = 0;
  BlockPool<Glyph> pool(500);
  Glyph* first = takeBlockPoolRecord(pool, resetGlyph);
  EXPECT_EQ(Glyph::constructed, 500);
  ASSERT_EQ(pool.blocks.count, 1u);
  Glyph* block = pool.blocks.items[0];
  EXPECT_EQ(first, block + 499);
  EXPECT_EQ(first->state, 0);
  EXPECT_EQ(block[0].state, 7);  // constructed, not yet reset
  EXPECT_EQ(pool.freeRecords.count, 499u);
  EXPECT_EQ(pool.freeRecords.items[0], block);
  EXPECT_EQ(pool.freeRecords.items[498], block + 498);

  // A stale value shows that the reset runs on every take, not just on the first, while the
  // constructor does not run again.
  first->state = 55;
  giveBlockPoolRecord(pool, first);
  Glyph* again = takeBlockPoolRecord(pool, resetGlyph);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->state, 0);  // reset on the way out of the stack
  EXPECT_EQ(Glyph::constructed, 500);

  clearBlockPool(pool);
  EXPECT_EQ(pool.blocks.count, 0u);
  EXPECT_EQ(pool.blocks.items, nullptr);
  EXPECT_EQ(pool.blocks.capacity, 0u);
  EXPECT_EQ(pool.freeRecords.count, 0u);
  EXPECT_EQ(pool.freeRecords.capacity, 0u);
  EXPECT_EQ(pool.recordsPerBlock, 500u);

  // The block size of 500 survived the clearing, so this take constructs 500 more.
  takeBlockPoolRecord(pool, resetGlyph);
  EXPECT_EQ(Glyph::constructed, 1000);
  EXPECT_EQ(pool.blocks.count, 1u);
}

// The number out equals blocks times block size less the free records: 2 * 2 - 1 = 3 after the
// third take.
TEST(BlockPool, CountsTheRecordsStillOutAcrossBlocks) {
  BlockPool<Glyph> pool(2);
  EXPECT_EQ(blockPoolRecordsOut(pool), 0u);
  Glyph* a = takeBlockPoolRecord(pool, resetGlyph);
  Glyph* b = takeBlockPoolRecord(pool, resetGlyph);
  Glyph* c = takeBlockPoolRecord(pool, resetGlyph);  // a second block
  EXPECT_EQ(pool.blocks.count, 2u);
  EXPECT_EQ(blockPoolRecordsOut(pool), 3u);
  giveBlockPoolRecord(pool, b);
  giveBlockPoolRecord(pool, a);
  EXPECT_EQ(blockPoolRecordsOut(pool), 1u);
  giveBlockPoolRecord(pool, c);
  EXPECT_EQ(blockPoolRecordsOut(pool), 0u);
}
