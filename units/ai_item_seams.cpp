// STAND-INS until loot and the inventory land: loot drops are recorded,
// no holder keeps items, and a theft moves the first item of the robbed
// unit's pack into the thief's.
#include "units/ai_item_seams.h"

#include "core/call_trace.h"
#include "units/unit.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"

namespace units {

namespace {
constexpr uint32_t kFirstPackContainer = 12;
}  // namespace

void dropLoot(int32_t dungeon, int32_t room, int32_t levelA, int32_t levelB, const core::Vector3&,
              int32_t dropSourceKind) {
  core::recordCallf("dropLoot %d %d %d %d %d", dungeon, room, levelA, levelB, dropSourceKind);
}

int32_t spawnItemOfType(int32_t dungeon, int32_t room, int32_t level, int32_t dropSourceKind, const core::Vector3&,
                        int32_t unitTypeId) {
  core::recordCallf("spawnItemOfType %d %d %d %d %d", dungeon, room, level, dropSourceKind, unitTypeId);
  return -1;
}

bool takeHeldItem(int32_t, HeldItemRecord&) { return false; }

}  // namespace units
