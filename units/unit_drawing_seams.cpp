/*
 * Answers drawing questions mostly by forwarding to the unit services, world seams and platform
 * hook; the floor lookup goes from the current dungeon to the room to its texture, and no answer
 * is cached here.
 */
#include "units/unit_drawing_seams.h"

#include "platform/system/environment_hooks.h"
#include "render/texture_record.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"

namespace units {

bool frontEndScreenOpen() { return unitServices().frontEndScreenOpen(); }
bool roomShadowPass() { return unitServices().roomPrepass(); }
int32_t selectedUnitId() { return world::worldSeams().selectedUnitId(); }
int32_t questMarkerState(const Unit&) { return 0; }
// A null room skips the texture lookup, since the plan is read through that pointer; either null
// ends as -1.
int32_t floorSurfaceType(const Unit& unit) {
  const world::Room* room = world::roomAt(world::gDungeonRegistry().current(), unit.spawn.roomIndex);
  const render::TextureRecord* floor = room ? render::textureAt(room->plan.floorTexture) : nullptr;
  return floor ? floor->surfaceType : -1;
}

bool unitsHidden() { return platform::unitsHiddenRun(); }

}  // namespace units
