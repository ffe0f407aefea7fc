#include "units/unit_table.h"

#include "core/call_trace.h"

namespace units {

Unit* UnitTable::unitAt(int32_t id) const {
  if (id < 0 || static_cast<uint32_t>(id) >= count()) return nullptr;
  return units[id];
}

void UnitTable::flushUnitDeletions(int32_t flag) { core::recordCallf("flushUnitDeletions %d", flag); }

void UnitTable::releaseUnit(int32_t& id) {
  core::recordCallf("releaseUnit %d", id);
  id = -1;
}

void UnitTable::requestPlaceUnit(int32_t a, int32_t b, int32_t unitType, int32_t roomId, const float p[3], int32_t c,
                                 const float d[3], const float s[3], int32_t e) {
  core::recordCallf("requestPlaceUnit %d %d %d %d (%g %g %g) %d (%g %g %g) (%g %g %g) %d", a, b, unitType, roomId, p[0],
                    p[1], p[2], c, d[0], d[1], d[2], s[0], s[1], s[2], e);
}

// The unit subsystem's start and reset land with it; until then they are
// recorded, and clearing the table forgets the units (the table owns none).
void startUnitTable() { core::recordCall("startUnitTable"); }

void clearUnitTable() {
  core::recordCall("clearUnitTable");
  gUnitTable().units.clear();
}

void startEffectPool() { core::recordCall("startEffectPool"); }
void resetEffectPool() { core::recordCall("resetEffectPool"); }
void startLootGenerator() { core::recordCall("startLootGenerator"); }
void resetLootGenerator() { core::recordCall("resetLootGenerator"); }
void startHeldItemRegistry() { core::recordCall("startHeldItemRegistry"); }
void resetHeldItemRegistry() { core::recordCall("resetHeldItemRegistry"); }
void clearMerchantRestockList() { core::recordCall("clearMerchantRestockList"); }

UnitTable& gUnitTable() {
  static UnitTable table;
  return table;
}

}  // namespace units
