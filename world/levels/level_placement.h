#pragma once
// What every level generator puts into its rooms: treasure, critters and
// champion monsters, and the plan simplifications of a lower terrain
// quality. Positions are measured from the room's minimum corner in x and
// z with y 0 on the floor; rotations are a yaw about the vertical axis.
#include <cstdint>

#include "core/math_types.h"

namespace world {

struct Room;
struct RoomPlan;

// Item-category ids: a random item of the category, not one unit type.
inline constexpr int32_t kFirstItemCategory = 431;
inline constexpr int32_t kLastItemCategory = 440;
inline constexpr int32_t kChestTreasure = 256;
inline constexpr int32_t kVerminBat = 273;
inline constexpr int32_t kVerminEagle = 274;
// The monster-prefix spells a champion's first affix is drawn from.
inline constexpr int32_t kMobGreater = 284;
inline constexpr int32_t kMobFiendish = 297;

// Shrines, pools, containers and trade cabinets stand in the room
// themselves; anything else goes into a treasure chest as a held item.
void placeTreasure(Room& room, int32_t unitTypeId);
// Bats and eagles fly at a random height.
void placeCritter(Room& room, int32_t unitTypeId);
// Count champions around a random centre, each kept 0.5 m off the walls.
void placeChampionGroup(Room& room, int32_t unitTypeId, int32_t secondAffix, int32_t count);
// One champion at the position as given (not moved by the room's corner);
// its first affix is drawn on the items channel.
void spawnChampion(int32_t secondAffix, int32_t dungeonIndex, int32_t roomId, int32_t unitTypeId,
                   const core::Vector3& position, const core::Vector3& rotation);
// The monster kinds that never leave their place.
bool isStationaryMonster(int32_t unitTypeId);
// Flat openings and fewer panels below full terrain quality; at the lowest
// also square columns and no trims.
void applyTerrainQuality(RoomPlan& plan);

}  // namespace world
