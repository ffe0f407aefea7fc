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
};

UnitTable& gUnitTable();

}  // namespace units
