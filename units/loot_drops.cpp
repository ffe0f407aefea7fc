// The loot generator's entries for the unit code, in its callers' signed words.
#include "units/ai_item_seams.h"
#include "units/loot_generator.h"

namespace units {

namespace {
// No item is made below level 1; a missing player reads as level 1.
uint32_t levelOf(int32_t level) { return level < 1 ? 1u : static_cast<uint32_t>(level); }
}  // namespace

void dropLoot(int32_t dungeon, int32_t room, int32_t levelA, int32_t levelB, const core::Vector3& position,
              int32_t dropSourceKind) {
  if (dropSourceKind < 0) return;
  gLootGenerator().dropLoot(dungeon, room, levelOf(levelA), levelOf(levelB), position,
                            static_cast<uint32_t>(dropSourceKind));
}

int32_t spawnItemOfType(int32_t dungeon, int32_t room, int32_t level, int32_t dropSourceKind,
                        const core::Vector3& position, int32_t unitTypeId) {
  return gLootGenerator().spawnItemOfType(dungeon, room, levelOf(level), static_cast<uint32_t>(dropSourceKind),
                                          position, unitTypeId);
}

}  // namespace units
