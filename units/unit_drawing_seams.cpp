#include "units/unit_drawing_seams.h"

#include "platform/system/environment_hooks.h"
#include "units/unit_services.h"
#include "world/seams/world_seams.h"

namespace units {

bool frontEndScreenOpen() { return unitServices().frontEndScreenOpen(); }
bool roomShadowPass() { return unitServices().roomPrepass(); }
int32_t selectedUnitId() { return world::worldSeams().selectedUnitId(); }
int32_t questMarkerState(const Unit&) { return 0; }
bool unitsHidden() { return platform::unitsHiddenRun(); }

}  // namespace units
