#pragma once
// The unit table: units by id. An id at or above the count, or an empty
// slot, names no unit.
#include <cstdint>
#include <vector>

#include "units/unit.h"

namespace units {

struct UnitTable {
  std::vector<Unit*> units;  // by id; the units are owned by their subsystem

  uint32_t count() const { return static_cast<uint32_t>(units.size()); }
  Unit* unitAt(int32_t id) const;
  // Deletes every unit queued for deletion.
  void flushUnitDeletions(int32_t flag);
  // Queues the unit for deletion and sets the caller's id to -1.
  void releaseUnit(int32_t& id);
  // Asks the server, through the local client, to create a unit of the type
  // in the current dungeon; it arrives later through the client's messages.
  void requestPlaceUnit(int32_t a, int32_t b, int32_t unitType, int32_t roomId, const float point[3], int32_t c,
                        const float direction[3], const float scale[3], int32_t d);
};

// Game start and reset of the unit subsystem.
void startUnitTable();
// Releases the quest markers, flushes pending deletions silently, frees the array.
void clearUnitTable();
void startEffectPool();
void resetEffectPool();
void startLootGenerator();
void resetLootGenerator();
void startHeldItemRegistry();
void resetHeldItemRegistry();
void clearMerchantRestockList();

UnitTable& gUnitTable();

}  // namespace units
