// What the level generators place in a room: treasure by the kind of its
// type, critters, champion groups and their affixes; the stationary kinds;
// and the plan simplifications of each terrain quality.
#include <gtest/gtest.h>

#include <numbers>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "database/dbase.h"
#include "database/unit_type_record.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/level_placement.h"
#include "world/rooms/room.h"

namespace {

using database::UnitKind;

struct HeldItem {
  // The defaulted comparison lets whole lists of held items be compared in one expectation, order
  // included.
  int32_t holder, type, level, flags;
  bool operator==(const HeldItem&) const = default;
};

// Plays the player's level and the store of held items. Holder ids count up from 900, so a test
// can tell which chest an item went into by matching the holder with the request's placementId.
struct TreasureUnits : world_testing::RecordedRequests {
  int32_t level = -1;
  int32_t nextHolder = 900;
  std::vector<HeldItem> held;
  int32_t playerLevel() const override { return level; }
  int32_t nextHeldItemId() override { return nextHolder++; }
  void addHeldItem(int32_t holder, int32_t type, int32_t lvl, int32_t flags) override {
    held.push_back({holder, type, lvl, flags});
  }
};

// These ids also serve as indexes into the database's unit type array, and each gets a record of a
// different kind in SetUp.
constexpr int32_t kShrineType = 60;
constexpr int32_t kSwordType = 61;
constexpr int32_t kChestType = 62;

class LevelPlacement : public testing::Test {
 protected:
  void SetUp() override {
    room = instance.createRoom();
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 6.0f}};
    room->plan.instanceIndex = 3;
    addType(kShrineType, UnitKind::kShrine);
    addType(kSwordType, UnitKind::kSword);
    addType(kChestType, UnitKind::kContainer);
    // A fixed start state makes the random positions the same on each run.
    world_testing::setTerrainState(4242);
  }
  // The database is global, so the types added in SetUp would otherwise still be there for the
  // next test.
  void TearDown() override { database::gDatabase().freeDatabase(); }
  // The record is stored at the index equal to its id, so id must not be negative.
  static void addType(int32_t id, UnitKind kind) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->baseunittype = kind;
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  }

  world_testing::RoomWorld w;
  // Initialised from w, so w has to be declared before it: members are built in order of
  // declaration.
  world::DungeonInstance& instance = w.addInstance();
  TreasureUnits units;
  world::Room* room = nullptr;
};

// Shrines and containers are requested as themselves with placementId -1. Anything else becomes a
// chest, with the item held under the chest's placementId. Type 435 has no record here and is held
// two levels above the player with flags 7: level 7 gives 9. A player level of -1 counts as 1, so
// the sword is held at 1 and type 435 at 3.
TEST_F(LevelPlacement, TreasureStandsByItselfOrGoesIntoAChest) {
  struct Case {
    int32_t type, playerLevel;
    int32_t spawnedType, mode, flag, placement;
    std::vector<HeldItem> held;
  } cases[] = {
      {kShrineType, 7, kShrineType, 1, 2, -1, {}},
      {kChestType, 7, kChestType, 1, 2, -1, {}},
      {kSwordType, 7, world::kChestTreasure, 1, 2, 900, {{900, kSwordType, 7, 0}}},
      {435, 7, world::kChestTreasure, 1, 2, 900, {{900, 435, 9, 7}}},
      {kSwordType, -1, world::kChestTreasure, 1, 2, 900, {{900, kSwordType, 1, 0}}},
      {435, -1, world::kChestTreasure, 1, 2, 900, {{900, 435, 3, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The fixture is shared by all rows, so the recordings are emptied and the holder ids start
    // again at 900, the number that the rows expect.
    units.requests.clear();
    units.held.clear();
    units.nextHolder = 900;
    units.level = c.playerLevel;
    world::placeTreasure(*room, c.type);
    ASSERT_EQ(units.requests.size(), 1u);
    const world::UnitRequest& r = units.requests[0];
    EXPECT_EQ(r.unitTypeId, c.spawnedType);
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.flag, c.flag);
    EXPECT_EQ(r.placementId, c.placement);
    EXPECT_EQ(r.roomId, room->id());
    // The room is 10 by 6 and positions keep 0.5 from each wall, which leaves 0.5 to 9.5 along x
    // and 0.5 to 5.5 along z.
    EXPECT_TRUE(r.position.x >= 0.5f && r.position.x <= 9.5f) << r.position.x;
    EXPECT_TRUE(r.position.z >= 0.5f && r.position.z <= 5.5f) << r.position.z;
    EXPECT_EQ(r.position.y, 0.0f);
    EXPECT_TRUE(r.rotation.y >= 0.0f && r.rotation.y <= 2.0f * std::numbers::pi_v<float>);
    EXPECT_EQ(units.held, c.held);
  }
}

// Fixes the number and order of the draws: x, z, then yaw. An added or swapped draw would shift
// everything later taken from the same channel and so change the levels built from a given state.
TEST_F(LevelPlacement, TreasureDrawsPositionThenYawOnTheTerrainChannel) {
  const uint32_t start = world_testing::terrainState();
  // The draws are worked out from the saved state, so the expected position can be computed
  // independently of the code under test.
  const std::vector<float> draws = world_testing::terrainDrawsFrom(start, 3);
  room->plan.box = {{2.0f, 0.0f, 1.0f}, {12.0f, 4.0f, 7.0f}};
  world::placeTreasure(*room, kShrineType);
  ASSERT_EQ(units.requests.size(), 1u);
  // Measured from the box's corner; spawnRoomUnit adds the corner.
  EXPECT_FLOAT_EQ(units.requests[0].position.x, 2.0f + 0.5f + draws[0] * 9.0f);
  EXPECT_FLOAT_EQ(units.requests[0].position.z, 1.0f + 0.5f + draws[1] * 5.0f);
  EXPECT_FLOAT_EQ(units.requests[0].rotation.y, draws[2] * 2.0f * std::numbers::pi_v<float>);
  EXPECT_EQ(world_testing::terrainDrawsSince(start), 3);
}

TEST_F(LevelPlacement, CrittersWalkUnlessTheyFly) {
  // The two named types fly and spend a fourth draw on their height, between 0.5 and the box's
  // height of 4. Type 270 stays on the floor and must not take that draw.
  for (int32_t type : {world::kVerminBat, world::kVerminEagle, 270}) {
    units.requests.clear();
    const uint32_t start = world_testing::terrainState();
    world::placeCritter(*room, type);
    ASSERT_EQ(units.requests.size(), 1u);
    const world::UnitRequest& r = units.requests[0];
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.placementId, -1);
    if (type == 270) {
      EXPECT_EQ(r.position.y, 0.0f);
      EXPECT_EQ(world_testing::terrainDrawsSince(start), 3);
    } else {
      EXPECT_TRUE(r.position.y >= 0.5f && r.position.y <= 4.0f) << r.position.y;
      EXPECT_EQ(world_testing::terrainDrawsSince(start), 4);
    }
  }
}

TEST_F(LevelPlacement, AChampionGroupInASmallRoomKeepsOffTheWalls) {
  room->plan.box = {{0.0f, 0.0f, 0.0f}, {4.0f, 3.0f, 4.0f}};
  for (uint32_t state = 1; state <= 50; ++state) {
    // The odd multiplier wraps around in 32 bits and spreads the small counters into fifty
    // different start states.
    world_testing::setTerrainState(state * 2654435761u);
    units.requests.clear();
    world::placeChampionGroup(*room, 150, 301, 6);
    ASSERT_EQ(units.requests.size(), 6u);
    for (const world::UnitRequest& r : units.requests) {
      EXPECT_TRUE(r.position.x >= 0.5f && r.position.x <= 3.5f) << r.position.x;
      EXPECT_TRUE(r.position.z >= 0.5f && r.position.z <= 3.5f) << r.position.z;
      EXPECT_EQ(r.unitTypeId, 150);
      // The 3 is the instanceIndex that SetUp put into the room's plan.
      EXPECT_EQ(r.dungeonIndex, 3);
      // The affix passed in lands in slot 1; slot 0 is left to the affix drawn for each champion.
      EXPECT_EQ(r.affixes[1], 301);
    }
  }
}

TEST_F(LevelPlacement, AChampionsFirstAffixComesFromTheItemsChannelAndItsPositionIsKept) {
  // The room's corner lies away from the origin, at 5, 5. With a corner at zero, a position
  // wrongly moved by it would go unnoticed.
  room->plan.box = {{5.0f, 0.0f, 5.0f}, {9.0f, 3.0f, 9.0f}};
  core::gRandomChannels().setRandomChannelState(core::kRandomItems, 777);
  std::set<int32_t> prefixes;
  for (int k = 0; k < 400; ++k) {
    units.requests.clear();
    // Taken anew in each round, so that the check after the call covers this one spawn.
    const uint32_t terrain = world_testing::terrainState();
    world::spawnChampion(310, 4, room->id(), 150, {1.0f, 0.0f, 2.0f}, {0.0f, 1.5f, 0.0f});
    EXPECT_EQ(world_testing::terrainState(), terrain) << "the terrain channel is left alone";
    ASSERT_EQ(units.requests.size(), 1u);
    const world::UnitRequest& r = units.requests[0];
    prefixes.insert(r.affixes[0]);
    EXPECT_EQ(r.affixes[1], 310);
    // Slots 2 to 6 stay at -1, which marks them as holding no affix.
    for (int a = 2; a < 7; ++a) EXPECT_EQ(r.affixes[a], -1);
    EXPECT_EQ(r.position.x, 1.0f) << "not moved by the room's corner";
    EXPECT_EQ(r.position.z, 2.0f);
    EXPECT_EQ(r.rotation.y, 1.5f);
    EXPECT_EQ(r.mode, 1);
    EXPECT_EQ(r.flag, 2);
    EXPECT_EQ(r.reason, 0);
    EXPECT_EQ(r.dungeonIndex, 4);
    EXPECT_EQ(r.scale.x, 1.0f);
  }
  // The set is sorted, so its first and last elements are the least and greatest prefix drawn.
  // Together with the count of 14 this shows that both ends of the range are reached and nothing
  // falls outside it; 400 draws leave ample room to meet them all.
  EXPECT_EQ(*prefixes.begin(), world::kMobGreater);
  EXPECT_EQ(*prefixes.rbegin(), world::kMobFiendish);
  EXPECT_EQ(prefixes.size(), 14u);
}

TEST(LevelPlacementKinds, StationaryMonsters) {
  // The ids do not form one range: 164 lies between two stationary ones and must still answer
  // false, so a comparison of bounds would not do.
  for (int32_t id : {163, 165, 166, 167, 209}) EXPECT_TRUE(world::isStationaryMonster(id)) << id;
  for (int32_t id : {164, 162, 168, 208, 210, -1}) EXPECT_FALSE(world::isStationaryMonster(id)) << id;
}

// The plan starts with wall style 16 and column styles 8, which the highest quality keeps. Quality
// 1 cuts the walls to 2 and the panel subdivision to 1 by 2. Quality 0 also halves the column
// styles to 4 and removes the first two trim sizes.
TEST(TerrainQuality, EachQualitySimplifiesThePlanByItsStep) {
  struct Case {
    int32_t quality;
    uint32_t wallStyle;
    int32_t heightTess, widthTess;
    uint32_t columnStyle;
    float trimSize0, trimSize1;
  } cases[] = {
      {2, 16, 6, 4, 8, 0.3f, 0.2f},
      {1, 2, 1, 2, 8, 0.3f, 0.2f},
      {0, 2, 1, 1, 4, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    core::gConfig().setConfigInt(cfg::kTerrainQuality, c.quality);
    // A new plan for each quality, because applyTerrainQuality changes it in place and an already
    // reduced plan would hide what the next step does.
    world::RoomPlan plan;
    plan.wallStyle = 16;
    plan.columnStyle = 8;
    plan.columnCapitalStyle = 8;
    plan.columnBaseStyle = 8;
    for (auto& trim : plan.trims) {
      trim.sizes[0] = 0.3f;
      trim.sizes[1] = 0.2f;
      trim.sizes[2] = 0.1f;
    }
    world::applyTerrainQuality(plan);
    EXPECT_EQ(plan.wallStyle, c.wallStyle);
    EXPECT_EQ(plan.panelHeightTess, c.heightTess);
    EXPECT_EQ(plan.panelWidthTess, c.widthTess);
    EXPECT_EQ(plan.columnStyle, c.columnStyle);
    EXPECT_EQ(plan.columnCapitalStyle, c.columnStyle);
    EXPECT_EQ(plan.columnBaseStyle, c.columnStyle);
    for (const auto& trim : plan.trims) {
      EXPECT_EQ(trim.sizes[0], c.trimSize0);
      EXPECT_EQ(trim.sizes[1], c.trimSize1);
      // The third trim size keeps its value at all three qualities, even where the other two drop
      // to zero.
      EXPECT_EQ(trim.sizes[2], 0.1f);
    }
  }
  // The setting is global, so it is put back for later tests. The checks in the loop are
  // non-fatal, so a failed one does not skip this line.
  core::gConfig().resetConfigToDefault(cfg::kTerrainQuality);
}

}  // namespace
