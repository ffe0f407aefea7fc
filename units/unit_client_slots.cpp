/*
 * Holds the one client pointer that units send through, never deleting it, and answers the
 * optional sends with -1 unless a client overrides them.
 */
#include "units/unit_client_slots.h"

namespace units {

namespace {
UnitClientSlots* gSlots = nullptr;
}

UnitClientSlots::~UnitClientSlots() = default;
int32_t UnitClientSlots::sendTripleCommand(uint32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t UnitClientSlots::sendCommand(uint32_t) { return -1; }
UnitClientSlots* unitClientSlots() { return gSlots; }
void setUnitClientSlots(UnitClientSlots* slots) { gSlots = slots; }

}  // namespace units
