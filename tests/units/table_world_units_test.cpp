// The unit table's answer to the world's creation wishes: each value of the
// world's request lands in its place of the unit layer's request.
#include <gtest/gtest.h>

#include <vector>

#include "tests/units/unit_world.h"
#include "units/unit_table.h"
#include "world/seams/world_units.h"

using units_testing::typeOfKind;

namespace {

// Keeps the two kinds of creation request in separate lists, so a test can tell which route was
// taken as well as what was sent. Other calls fall through to LocalClient.
struct Capture : flow::LocalClient {
  struct At {
    int32_t type, dungeon, room;
    core::Vector3 position;
    uint8_t settle;
    core::Vector3 rotation, scale;
    uint32_t mode;
    int32_t reason;
  };
  std::vector<At> at;
  std::vector<units::CreationRecord> full;
  int32_t sendCreateRequestAt(int32_t, int32_t type, int32_t dungeon, int32_t room, uint8_t, uint8_t,
                              const core::Vector3& p, uint8_t settle, const core::Vector3& r, const core::Vector3& s,
                              uint32_t mode, int32_t reason) override {
    at.push_back({type, dungeon, room, p, settle, r, s, mode, reason});
    return 1;
  }
  int32_t sendCreateRequestFull(const units::CreationRecord& values) override {
    full.push_back(values);
    return 1;
  }
};

class TableWorldUnitsTest : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    UnitWorld::SetUp();
    units::installTableWorldUnits();
    // Replaces the base fixture's client, so this has to follow UnitWorld::SetUp.
    units::setUnitClientSlots(&capture_);
  }
  void TearDown() override {
    // The base client goes back in before the base teardown runs. It also has to happen before
    // capture_ is destroyed, or the slots would point at a dead object.
    units::setUnitClientSlots(&client_);
    world::setWorldUnits(nullptr);
    UnitWorld::TearDown();
  }
  Capture capture_;
};

// Computed during static initialisation, before any fixture exists, so typeOfKind must not depend
// on SetUp.
const int32_t kProp = typeOfKind(40);

// The values differ wherever two could be confused, such as mode 1 and flag 2, so a swap would
// fail a test. Reason 6 goes with dungeon and room -1, a unit outside every room; other reasons
// use dungeon 2 and room 9.
world::UnitRequest sampleRequest(int32_t reason) {
  world::UnitRequest r;
  r.unitTypeId = kProp;
  r.dungeonIndex = reason == 6 ? -1 : 2;
  r.roomId = reason == 6 ? -1 : 9;
  r.position = {1.0f, 2.0f, 3.0f};
  r.rotation = {0.0f, 0.75f, 0.0f};
  r.scale = {2.0f, 2.0f, 2.0f};
  r.mode = 1;
  r.flag = 2;
  r.reason = reason;
  r.placementId = 4;
  return r;
}

TEST_F(TableWorldUnitsTest, AWorldUnitGoesAsTheFullRequestWithModeAsSettleAndFlagAsPlacementMode) {
  world::worldUnits().requestCreateUnit(sampleRequest(0));
  ASSERT_EQ(capture_.full.size(), 1u);
  EXPECT_TRUE(capture_.at.empty());
  const units::UnitSpawnRecord& s = capture_.full[0].spawn;
  EXPECT_EQ(s.unitTypeId, kProp);
  EXPECT_EQ(s.dungeonIndex, 2);
  EXPECT_EQ(s.roomIndex, 9);
  EXPECT_EQ(s.position.x, 1.0f);
  EXPECT_EQ(s.position.z, 3.0f);
  EXPECT_EQ(s.rotation.y, 0.75f);
  EXPECT_EQ(s.scale.y, 2.0f);
  // The names cross over here: the request's mode 1 arrives as settle, and its flag 2 as the
  // placement mode.
  EXPECT_EQ(s.settle, 1);
  EXPECT_EQ(s.placementMode, 2u);
  EXPECT_EQ(s.placementId, 4);
  // The world's request sets no holder, creator, target or spell, so these must read -1. A 0 could
  // be taken for a real id.
  EXPECT_EQ(s.holderId, -1);
  EXPECT_EQ(s.creatorId, -1);
  EXPECT_EQ(s.targetUnitId, -1);
  EXPECT_EQ(s.spellId, -1);
  for (int32_t affix : s.affixIds) EXPECT_EQ(affix, -1);
  EXPECT_EQ(capture_.full[0].extension.reason, 0);
}

TEST_F(TableWorldUnitsTest, AChampionsAffixesGoInOrder) {
  world::UnitRequest r = sampleRequest(0);
  r.affixes[0] = 290;
  r.affixes[1] = 301;
  // Slots 2 to 5 are left empty on purpose. The affix in slot 6 must stay there and not move up to
  // close the gap.
  r.affixes[6] = 12;
  world::worldUnits().requestCreateUnit(r);
  ASSERT_EQ(capture_.full.size(), 1u);
  const auto& affixes = capture_.full[0].spawn.affixIds;
  EXPECT_EQ(affixes[0], 290);
  EXPECT_EQ(affixes[1], 301);
  for (int k = 2; k < 6; ++k) EXPECT_EQ(affixes[k], -1) << k;
  EXPECT_EQ(affixes[6], 12);
}

TEST_F(TableWorldUnitsTest, AUnitOutsideEveryRoomGoesAsTheShortPlacedRequest) {
  // Reason 6 selects the short request. It is not passed on: the receiver sees reason 0, while
  // mode and flag cross over as in the full request.
  world::worldUnits().requestCreateUnit(sampleRequest(6));
  ASSERT_EQ(capture_.at.size(), 1u);
  EXPECT_TRUE(capture_.full.empty());
  const Capture::At& a = capture_.at[0];
  EXPECT_EQ(a.type, kProp);
  EXPECT_EQ(a.dungeon, -1);
  EXPECT_EQ(a.room, -1);
  EXPECT_EQ(a.position.y, 2.0f);
  EXPECT_EQ(a.settle, 1);
  EXPECT_EQ(a.rotation.y, 0.75f);
  EXPECT_EQ(a.scale.x, 2.0f);
  EXPECT_EQ(a.mode, 2u);
  EXPECT_EQ(a.reason, 0) << "arrives as a plain creation";
}

}  // namespace
