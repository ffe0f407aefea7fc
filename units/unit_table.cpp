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

UnitTable& gUnitTable() {
  static UnitTable table;
  return table;
}

}  // namespace units
