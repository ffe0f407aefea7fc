/*
 * Puts treasure, critters and champions at random spots in a room, and coarsens a room plan for
 * low terrain settings. Spots and angles are drawn on the terrain channel, then passed on as spawn
 * requests, with loose items wrapped in a chest first. Positions run from 0 to the room's width
 * and depth; the box's minimum is not added.
 */
#include "world/levels/level_placement.h"

#include <algorithm>
#include <numbers>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "world/population/room_unit_spawn.h"
#include "world/rooms/room.h"
#include "world/seams/unit_request.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr core::Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

float draw(float lo, float hi) { return core::gRandomChannels().randomFloat(core::kRandomTerrain, lo, hi); }
float width(const Room& room) { return room.plan.box.max.x - room.plan.box.min.x; }
float depth(const Room& room) { return room.plan.box.max.z - room.plan.box.min.z; }
core::Vector3 yaw(float angle) { return {0.0f, angle, 0.0f}; }

bool isItemCategory(int32_t id) { return id >= kFirstItemCategory && id <= kLastItemCategory; }

// The kind starts as kNone, so a lookup that leaves it untouched answers false and the unit goes
// into a chest.
bool standsByItself(int32_t unitTypeId) {
  database::UnitKind kind = database::UnitKind::kNone;
  database::gDatabase().unitKindById(kind, unitTypeId);
  using K = database::UnitKind;
  return kind == K::kShrine || kind == K::kShrineSingleShot || kind == K::kPool || kind == K::kContainer ||
         kind == K::kTradeCabinet;
}

}  // namespace

void placeTreasure(Room& room, int32_t unitTypeId) {
  // Half a metre is kept free at each wall: a width of 10 draws from 0.5 to 9.5. Each draw has its
  // own statement because C++ does not fix the order in which function arguments are evaluated.
  const float x = draw(0.5f, width(room) - 0.5f);
  const float z = draw(0.5f, depth(room) - 0.5f);
  const core::Vector3 position{x, 0.0f, z};
  const core::Vector3 rotation = yaw(draw(0.0f, kTwoPi));
  const bool category = isItemCategory(unitTypeId);
  // Category ids are tested first and so never looked up as unit types.
  if (!category && standsByItself(unitTypeId)) {
    spawnRoomUnit(room, unitTypeId, position, rotation, kUnitScale, 1, 2, -1);
    return;
  }
  WorldUnits& units = worldUnits();
  const int32_t holder = units.nextHeldItemId();
  const int32_t playerLevel = units.playerLevel();
  // Without a player the level is 1. A category gets 2 more: 12 for a player of level 10, or 3
  // without one.
  int32_t level = playerLevel >= 0 ? playerLevel : 1;
  if (category) level += 2;
  // The item is filed under the holder id, and the chest spawned next carries the same id, which
  // ties the two together.
  units.addHeldItem(holder, unitTypeId, level, category ? 7 : 0);
  spawnRoomUnit(room, kChestTreasure, position, rotation, kUnitScale, 1, 2, holder);
}

void placeCritter(Room& room, int32_t unitTypeId) {
  const float x = draw(0.5f, width(room) - 0.5f);
  const bool flying = unitTypeId == kVerminBat || unitTypeId == kVerminEagle;
  // Only flyers draw a height, so a bat takes one more number from the channel than a critter on
  // the ground.
  const float y = flying ? draw(0.5f, room.plan.box.max.y - room.plan.box.min.y) : 0.0f;
  const float z = draw(0.5f, depth(room) - 0.5f);
  const core::Vector3 rotation = yaw(draw(0.0f, kTwoPi));
  spawnRoomUnit(room, unitTypeId, {x, y, z}, rotation, kUnitScale, 0, 1, -1);
}

// One centre is drawn for the group, then each member lands within 5 m of it on both axes. In a
// room 10 wide, a centre at 9 with an offset of 3 gives 12, which is pulled back to 9.5.
void placeChampionGroup(Room& room, int32_t unitTypeId, int32_t secondAffix, int32_t count) {
  const float w = width(room);
  const float d = depth(room);
  const float cx = draw(0.5f, w - 0.5f);
  const float cz = draw(0.5f, d - 0.5f);
  for (int32_t k = 0; k < count; ++k) {
    // Clamped by hand: a room under 1 m would make std::clamp's bounds cross.
    float x = cx + draw(-5.0f, 5.0f);
    x = std::min(std::max(x, 0.5f), w - 0.5f);
    float z = cz + draw(-5.0f, 5.0f);
    z = std::min(std::max(z, 0.5f), d - 0.5f);
    const core::Vector3 rotation = yaw(draw(0.0f, kTwoPi));
    spawnChampion(secondAffix, room.plan.instanceIndex, room.id(), unitTypeId, {x, 0.0f, z}, rotation);
  }
}

void spawnChampion(int32_t secondAffix, int32_t dungeonIndex, int32_t roomId, int32_t unitTypeId,
                   const core::Vector3& position, const core::Vector3& rotation) {
  UnitRequest request;
  request.unitTypeId = unitTypeId;
  request.dungeonIndex = dungeonIndex;
  request.roomId = roomId;
  request.position = position;
  request.rotation = rotation;
  request.scale = kUnitScale;
  request.mode = 1;
  request.flag = 2;
  request.reason = 0;
  request.placementId = -1;
  // Drawn on the items channel, so the terrain sequence does not shift. Each champion draws its
  // own first affix, while the second is the caller's and the same for a whole group.
  request.affixes[0] = core::gRandomChannels().randomInt(core::kRandomItems, kMobGreater, kMobFiendish);
  request.affixes[1] = secondAffix;
  worldUnits().requestCreateUnit(request);
}

bool isStationaryMonster(int32_t unitTypeId) {
  switch (unitTypeId) {
    case 163:  // kElementalRock
    case 165:  // kElementalCold
    case 166:  // kElementalMagic
    case 167:  // kSchismatic
    case 209:  // kAllSeeingEye
      return true;
    default: return false;
  }
}

// Quality 2 keeps the plan as it is and 1 only coarsens walls and panels. Any other value, not
// just 0, falls through to the plainest form, with fixed column styles and flat trims.
void applyTerrainQuality(RoomPlan& plan) {
  const int32_t quality = core::gConfig().getConfigInt(cfg::kTerrainQuality);
  if (quality == 2) return;
  plan.wallStyle = 2;
  plan.panelHeightTess = 1;
  plan.panelWidthTess = 2;
  if (quality == 1) return;
  plan.panelWidthTess = 1;
  plan.columnStyle = 4;
  plan.columnCapitalStyle = 4;
  plan.columnBaseStyle = 4;
  for (RoomTrim& trim : plan.trims) {
    // The trim statement's "width" and "depth": sizes 0 and 1.
    trim.sizes[0] = 0.0f;
    trim.sizes[1] = 0.0f;
  }
}

}  // namespace world
