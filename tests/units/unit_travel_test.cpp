// Moving units between dungeon instances: the player and all it carries go,
// come back to the spot they left, and nothing unrelated follows.
#include "units/unit_travel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/units/unit_world.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_units.h"

namespace {

using units::Unit;

constexpr int32_t kPlayerId = 1;
// The ids form a chain of holders: the player holds the sword and the potion, and the sword holds
// the gem.
constexpr int32_t kSwordId = 2, kGemId = 3, kPotionId = 4, kMonsterId = 5;

// Replaces the base fixture's services so that the unit code sees unit 1 as the local player.
struct TravelServices : units_testing::RecordingServices {
  int32_t localPlayerId() const override { return kPlayerId; }
};

bool lists(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

class UnitTravel : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    UnitWorld::SetUp();
    // This must follow the base SetUp, which installs its own services and would otherwise replace
    // these.
    units::setUnitServices(&travel_);
    units::installTableWorldUnits();
    a_ = &addInstance();
    // Adding an instance makes it the current one, so its index has to be read before the next is
    // added. B is therefore current when a test begins, although the player starts in A.
    aIndex_ = world::gDungeonRegistry().currentIndex;
    b_ = &addInstance();
    bIndex_ = world::gDungeonRegistry().currentIndex;
    // The two start points differ from each other and from the player's own position, so the
    // coordinates alone tell which rule placed the player.
    b_->roomAt(1)->plan.playerStart[0] = 7.0f;
    b_->roomAt(1)->plan.playerStart[2] = 9.0f;
    a_->roomAt(1)->plan.playerStart[0] = 2.0f;
    a_->roomAt(1)->plan.playerStart[2] = 2.5f;

    auto* player = new units::PlayerUnit(kPlayerId, 35, 136);
    player->spawn.unitTypeId = 136;
    player->flags.hasInventory = 1;
    player->spawn.position = {3.0f, 0.0f, 4.0f};
    player->spawn.dungeonIndex = aIndex_;
    // Four separate references to the monster, each of which has to be dropped when the player
    // leaves it behind.
    player->spawn.targetUnitId = kMonsterId;
    player->refs.lastAttacker = kMonsterId;
    player->refs.lastBumped = kMonsterId;
    player->refs.defendedUnitId = kMonsterId;
    table().storeUnit(kPlayerId, player);
    player_ = player;
    // The player enters room 0 of A, the room it must later be returned to.
    a_->addUnitToDungeon(kPlayerId, player, 0);

    Unit& sword = item(kSwordId, 300, kPlayerId);
    core::appendToIdArray(player->containers[12], kSwordId);
    // The gem sits in the sword's socket and in none of the player's containers, so a move that
    // went through the containers alone would leave it behind.
    sword.item.sockets[0] = kGemId;
    item(kGemId, 327, kSwordId);
    item(kPotionId, 333, kPlayerId);
    core::appendToIdArray(player->containers[13], kPotionId);

    auto* monster = new Unit(kMonsterId, 39, 339);
    monster->spawn.unitTypeId = 339;
    monster->spawn.dungeonIndex = aIndex_;
    table().storeUnit(kMonsterId, monster);
    a_->addUnitToDungeon(kMonsterId, monster, 0);
  }
  void TearDown() override {
    // The installed answers are global, so they are removed before the base fixture clears the
    // unit table.
    world::setWorldUnits(nullptr);
    UnitWorld::TearDown();
  }
  Unit& item(int32_t id, int32_t type, int32_t holder) {
    // The base kind is worked back from the database's numbering of 300 + kind: type 327 gives
    // kind 27.
    auto* unit = new Unit(id, type - 300, type);
    unit->spawn.unitTypeId = type;
    unit->spawn.holderId = holder;
    unit->spawn.dungeonIndex = aIndex_;
    table().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
  // Checks a move from both sides: the player is listed in the new instance and room and in no
  // list of the other instance, and what it carries has the new dungeon index, no room, and its
  // old place in container or socket.
  void expectAt(int32_t dungeon, int32_t room, float x, float z) {
    EXPECT_EQ(player_->spawn.dungeonIndex, dungeon);
    EXPECT_EQ(player_->spawn.roomIndex, room);
    EXPECT_FLOAT_EQ(player_->spawn.position.x, x);
    EXPECT_FLOAT_EQ(player_->spawn.position.z, z);
    world::DungeonInstance* here = world::dungeonAt(dungeon);
    world::DungeonInstance* other = here == a_ ? b_ : a_;
    EXPECT_TRUE(lists(here->unitIds, kPlayerId));
    EXPECT_TRUE(lists(here->roomAt(room)->unitIds, kPlayerId));
    EXPECT_FALSE(lists(other->unitIds, kPlayerId));
    for (int32_t r = 0; r < 2; ++r) EXPECT_FALSE(lists(other->roomAt(r)->unitIds, kPlayerId));
    for (int32_t id : {kSwordId, kGemId, kPotionId}) {
      const Unit& u = *table().unitAt(id);
      EXPECT_EQ(u.spawn.dungeonIndex, dungeon) << id;
      EXPECT_EQ(u.spawn.roomIndex, -1) << id << " keeps no room";
    }
    EXPECT_EQ(player_->containers[12].count, 1u);
    EXPECT_EQ(player_->containers[12].items[0], kSwordId);
    EXPECT_EQ(player_->containers[13].items[0], kPotionId);
    EXPECT_EQ(table().unitAt(kSwordId)->item.sockets[0], kGemId);
  }

  TravelServices travel_;
  world::DungeonInstance* a_ = nullptr;
  world::DungeonInstance* b_ = nullptr;
  int32_t aIndex_ = -1, bIndex_ = -1;
  units::PlayerUnit* player_ = nullptr;
};

TEST_F(UnitTravel, ThePlayerGoesToBAndComesBackToWhereItLeftA) {
  // The arguments are the unit, the instance it leaves, the one it enters and the room to enter.
  // This is a first visit to B, so the player lands on room 1's start point.
  units::moveUnitToDungeon(*player_, aIndex_, bIndex_, 1);
  expectAt(bIndex_, 1, 7.0f, 9.0f);
  EXPECT_EQ(player_->travel.previousDungeon, aIndex_);
  EXPECT_EQ(player_->travel.previousRoom, 0);
  EXPECT_EQ(player_->spawn.targetUnitId, -1);
  EXPECT_EQ(player_->refs.lastAttacker, -1);
  EXPECT_EQ(player_->refs.lastBumped, -1);
  EXPECT_EQ(player_->refs.defendedUnitId, -1);
  const Unit& monster = *table().unitAt(kMonsterId);
  EXPECT_EQ(monster.spawn.dungeonIndex, aIndex_) << "the monster stays behind";
  EXPECT_TRUE(lists(a_->unitIds, kMonsterId));
  EXPECT_FALSE(lists(b_->unitIds, kMonsterId));

  // Given room 1 of A, it still returns to room 0 where it left.
  units::moveUnitToDungeon(*player_, bIndex_, aIndex_, 1);
  // The remembered spot wins over the room asked for: the player is back at (3, 4), not at room
  // 1's start point (2, 2.5).
  expectAt(aIndex_, 0, 3.0f, 4.0f);
  EXPECT_EQ(player_->travel.previousDungeon, bIndex_);
}

TEST_F(UnitTravel, AMissingDestinationOrRoomLeavesThePlayerOrFallsBackToTheStartPoint) {
  units::moveUnitToDungeon(*player_, aIndex_, bIndex_ + 7, 1);  // no such instance
  // Both instances have only rooms 0 and 1, so room 5 does not exist. The refusal has to come
  // before the player is taken out of A, since the checks below find its room, position, target
  // and travel memory unchanged.
  units::moveUnitToDungeon(*player_, aIndex_, bIndex_, 5);
  EXPECT_EQ(player_->spawn.dungeonIndex, aIndex_);
  EXPECT_EQ(player_->spawn.roomIndex, 0);
  EXPECT_FLOAT_EQ(player_->spawn.position.x, 3.0f);
  EXPECT_TRUE(lists(a_->roomAt(0)->unitIds, kPlayerId));
  EXPECT_EQ(player_->travel.previousDungeon, -1) << "nothing remembered";
  EXPECT_EQ(player_->spawn.targetUnitId, kMonsterId);

  // The remembered room is gone from A: the given room's start point.
  units::moveUnitToDungeon(*player_, aIndex_, bIndex_, 1);
  // With room 6 not in A, the remembered position is dropped as well, and the player lands on the
  // start point of the room given in the call, (2, 2.5).
  player_->travel.previousRoom = 6;
  units::moveUnitToDungeon(*player_, bIndex_, aIndex_, 1);
  expectAt(aIndex_, 1, 2.0f, 2.5f);
}

TEST_F(UnitTravel, TheWorldsMoveGoesThroughTheUnitTable) {
  // The same move asked for through the world's interface, which also passes the unit's id, must
  // end exactly as the direct call does.
  world::worldUnits().moveUnitToDungeon(*player_, kPlayerId, aIndex_, bIndex_, 1);
  expectAt(bIndex_, 1, 7.0f, 9.0f);
}

}  // namespace
