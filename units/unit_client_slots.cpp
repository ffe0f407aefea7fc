#include "units/unit_client_slots.h"

namespace units {

namespace {
UnitClientSlots* gSlots = nullptr;
}

UnitClientSlots::~UnitClientSlots() = default;
UnitClientSlots* unitClientSlots() { return gSlots; }
void setUnitClientSlots(UnitClientSlots* slots) { gSlots = slots; }

}  // namespace units
