#pragma once
// What a dying or robbing monster asks of loot and the inventory. Their own
// code lands with the loot tables and the inventory; the definitions in
// ai_item_seams.cpp stand in until then.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class Unit;

// A record a holder keeps for an item it gives up when opened or killed.
struct HeldItemRecord {
  int32_t level = 1;
  int32_t flags = -1;
  int32_t unitTypeId = -1;
};

// The drops of one source at a place.
void dropLoot(int32_t dungeon, int32_t room, int32_t levelA, int32_t levelB, const core::Vector3& position,
              int32_t dropSourceKind);
// One item of a unit type or category at the place; the factory's result.
int32_t spawnItemOfType(int32_t dungeon, int32_t room, int32_t level, int32_t dropSourceKind,
                        const core::Vector3& position, int32_t unitTypeId);
// Hands out the next held item registered for the placement id; false when none is left.
bool takeHeldItem(int32_t placementId, HeldItemRecord& out);

}  // namespace units
