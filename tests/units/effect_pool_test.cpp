// The effect pool: handles over the run, records in blocks, the handle
// map's memory following the live records.
#include "units/effect_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pool is global, so it is emptied after each test. The handle count is not set back, which is
// why the tests compare handles with earlier ones and not with fixed numbers.
class EffectPool : public testing::Test {
 protected:
  void TearDown() override { units::resetEffectPool(); }
};

TEST_F(EffectPool, HandlesCountOnOverAResetAndAreNeverHandedOutTwice) {
  units::resetEffectPool();
  const int32_t start = units::lastEffectHandle();
  int32_t first = -1;
  units::EffectRecord* record = units::newEffect(&first);
  EXPECT_EQ(first, start + 1);
  EXPECT_EQ(record->handle, first);
  int32_t second = -1;
  units::newEffect(&second);
  // One record is removed by its handle and the other left for the reset, so both ways of freeing
  // are followed by a failed lookup.
  units::removeEffect(first);
  EXPECT_EQ(units::effectAt(first), nullptr);
  units::resetEffectPool();
  EXPECT_EQ(units::effectAt(second), nullptr) << "the reset freed it";
  EXPECT_EQ(units::liveEffectCount(), 0u);
  EXPECT_EQ(units::effectPoolBlockCount(), 0u);
  int32_t third = -1;
  units::newEffect(&third);
  EXPECT_EQ(third, second + 1) << "the numbering goes on after the reset";
}

TEST_F(EffectPool, ANewRecordIsClearedAndACopyKeepsItsOwnHandle) {
  int32_t used = -1;
  units::EffectRecord* old = units::newEffect(&used);
  // Leaves values behind that differ from the defaults. As the next record is the same memory, the
  // checks below show that it is cleared on being taken again.
  old->kind = 37;
  old->magnitude = -4.0f;
  old->timed = 1;
  old->further[2] = 9;
  units::removeEffect(used);
  int32_t handle = -1;
  const units::EffectRecord* fresh = units::newEffect(&handle);
  EXPECT_EQ(fresh, old) << "the freed record is taken again";
  EXPECT_EQ(fresh->kind, -1);
  EXPECT_EQ(fresh->usage, 0);
  EXPECT_EQ(fresh->damageKind, -1);
  EXPECT_EQ(fresh->spellId, -1);
  EXPECT_FLOAT_EQ(fresh->magnitude, 0.0f);
  EXPECT_EQ(fresh->room, -1);
  EXPECT_EQ(fresh->level, -1);
  EXPECT_EQ(fresh->sourceUnit, -1);
  EXPECT_EQ(fresh->sourceFaction, -1);
  EXPECT_FLOAT_EQ(fresh->chance, 1.0f);
  EXPECT_FLOAT_EQ(fresh->factor, 0.3f);
  EXPECT_EQ(fresh->flagWord, 1u);
  EXPECT_EQ(fresh->marker, 255);
  EXPECT_EQ(fresh->timed, 0);
  EXPECT_EQ(fresh->further[2], 0);

  units::EffectRecord source;
  source.kind = 48;
  source.damageKind = 7;
  source.duration = 3.0f;
  // A handle the pool did not give out. The copy must get the next number instead, or it could not
  // be found under its own handle.
  source.handle = 12345;
  const units::EffectRecord* copy = units::addEffectCopy(source);
  EXPECT_EQ(copy->kind, 48);
  EXPECT_EQ(copy->damageKind, 7);
  EXPECT_FLOAT_EQ(copy->duration, 3.0f);
  EXPECT_EQ(copy->handle, handle + 1);
  EXPECT_EQ(units::effectAt(copy->handle), copy);
}

TEST_F(EffectPool, RecordsComeInBlocksOf32AndAListGoesWhole) {
  units::resetEffectPool();
  core::IdArray list{16};
  // One more than a block holds, so a second block has to be added.
  for (int i = 0; i < 33; ++i) {
    int32_t handle = -1;
    units::newEffect(&handle);
    core::appendToIdArray(list, handle);
  }
  EXPECT_EQ(units::effectPoolBlockCount(), 2u);
  // Read before the count is cut to 32, which takes the last handle off the list. Its record is
  // thus spared when the list is removed.
  const int32_t kept = list.items[32];
  list.count = 32;
  units::removeEffectList(list);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(units::liveEffectCount(), 1u);
  EXPECT_NE(units::effectAt(kept), nullptr);
  // The handle is not wanted here, so null is passed. With the one kept record this makes 33 live
  // ones, which fit into the 64 places of the two blocks.
  for (int i = 0; i < 32; ++i) units::newEffect(nullptr);
  EXPECT_EQ(units::effectPoolBlockCount(), 2u) << "freed records are used again";
}

// A long run of short-lived records with a few that live throughout: the map
// stays as small as the live records need, however high the handles go.
TEST_F(EffectPool, TheHandleMapFollowsTheLiveRecordsNotTheHandles) {
  units::resetEffectPool();
  std::vector<int32_t> lasting;
  for (int i = 0; i < 5; ++i) {
    int32_t handle = -1;
    units::newEffect(&handle);
    lasting.push_back(handle);
  }
  std::vector<int32_t> window;
  for (int i = 0; i < 200000; ++i) {
    int32_t handle = -1;
    units::newEffect(&handle);
    window.push_back(handle);
    // Keeps the newest 40 handles and removes the oldest, so no more than 46 records live at once
    // while the handles pass 200000.
    if (window.size() > 40) {
      units::removeEffect(window.front());
      window.erase(window.begin());
    }
  }
  EXPECT_LE(units::effectHandleMapCapacity(), 256u);
  for (int32_t handle : lasting) EXPECT_EQ(units::effectAt(handle)->handle, handle);
  for (int32_t handle : window) EXPECT_EQ(units::effectAt(handle)->handle, handle);
  // The handle just before the window was the last one removed, so it must no longer be found.
  EXPECT_EQ(units::effectAt(window.front() - 1), nullptr);
  // The 5 lasting records and the 40 in the window.
  EXPECT_EQ(units::liveEffectCount(), 45u);
  // Many records at once, then few again: the map shrinks back.
  std::vector<int32_t> burst;
  for (int i = 0; i < 5000; ++i) {
    int32_t handle = -1;
    units::newEffect(&handle);
    burst.push_back(handle);
  }
  // With 5045 live records the map has grown to about two places for each, or more.
  EXPECT_GE(units::effectHandleMapCapacity(), 10000u);
  for (int32_t handle : burst) units::removeEffect(handle);
  EXPECT_LE(units::effectHandleMapCapacity(), 512u);
  // Shrinking moves the remaining entries to new places, so the older handles are looked up once
  // more.
  for (int32_t handle : window) EXPECT_EQ(units::effectAt(handle)->handle, handle) << "found after the shrink";
}

}  // namespace
