/*
 * Keeps the records in the order they were added, in one registry that the free functions forward
 * to. A reset drops the records and restarts the ids together, so an id issued again cannot match
 * an old record.
 */
#include "units/held_items.h"

namespace units {

void HeldItemRegistry::reset() {
  nextId_ = kFirstHeldItemId;
  records_.count = 0;
}

void HeldItemRegistry::add(int32_t heldItemId, int32_t unitType, int32_t level, int32_t flags) {
  core::appendToArray(records_, HeldItemRecord(heldItemId, unitType, level, flags));
}

bool HeldItemRegistry::take(int32_t heldItemId, HeldItemRecord& out) {
  out = HeldItemRecord(0, 0, 0, 0);
  for (uint32_t i = 0; i < records_.count; ++i) {
    // With duplicate ids the earliest record goes first and the others wait for later calls.
    if (records_.items[i].holderId != heldItemId) continue;
    out = records_.items[i];
    core::removeArrayAt(records_, i);
    return true;
  }
  return false;
}

HeldItemRegistry& gHeldItemRegistry() {
  // Built on the first call, so no start step is needed.
  static HeldItemRegistry registry;
  return registry;
}

void startHeldItemRegistry() {}
void resetHeldItemRegistry() { gHeldItemRegistry().reset(); }
uint32_t nextHeldItemId() { return gHeldItemRegistry().nextId(); }
void addHeldItem(int32_t heldItemId, int32_t unitType, int32_t level, int32_t flags) {
  gHeldItemRegistry().add(heldItemId, unitType, level, flags);
}
bool takeHeldItem(int32_t heldItemId, HeldItemRecord& out) { return gHeldItemRegistry().take(heldItemId, out); }

}  // namespace units
