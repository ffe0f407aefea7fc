// STAND-IN until the skills and effect texts land: the lead swaps these for
// the real useItemSpells and describeEffectList at merge.
#include "units/inventory_seams.h"

#include "core/call_trace.h"
#include "core/format_string.h"
#include "database/display_names.h"
#include "units/effect_pool.h"
#include "units/unit.h"

namespace units {

// Refuses an unconscious user as the real cast does; casts nothing.
bool useItemSpells(Unit& user, Unit& item) {
  core::recordCallf("useItemSpells user=%d item=%d", user.unitId, item.unitId);
  return user.lifeState == kLifeUp;
}

// One "<stat> <magnitude>" line per record.
size_t describeEffectList(const core::IdArray& list, char16_t* buffer, size_t capacity) {
  size_t length = 0;
  if (capacity) buffer[0] = u'\0';
  for (uint32_t i = 0; i < list.count && length + 1 < capacity; ++i) {
    const EffectRecord* record = effectAt(list.items[i]);
    if (!record) continue;
    length += core::formatString(buffer + length, capacity - length, u"%s %.0f\n", database::statName(record->kind),
                                 record->magnitude);
  }
  return length;
}

}  // namespace units
