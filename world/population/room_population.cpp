#include "world/population/room_population.h"

#include "world/instances/dungeon_instance.h"
#include "world/population/columns.h"
#include "world/population/object_placement.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/zones/room_definition.h"

namespace world {

namespace {

constexpr uint32_t kLayoutNone = 1;

// This room's side of the portal, side 0 tested first.
const PortalSide* ownSide(const Portal& portal, int32_t roomId) {
  for (const PortalSide& side : portal.sides) {
    if (side.roomId == roomId) return &side;
  }
  return nullptr;
}

}  // namespace

void populateRoom(RoomDefinition& definition, Room& room) {
  // 1. Columns and beams.
  if (!(room.plan.columnLayout & kLayoutNone)) placeClutter(room);
  // 2. What the doors' portal definitions place, at each door's side.
  const DungeonInstance* instance = gDungeonRegistry().current();
  for (int32_t portalId : room.portalIds) {
    const Portal* portal = instance ? instance->portalAt(portalId) : nullptr;
    if (!portal || portal->companion) continue;
    const PortalSide* side = ownSide(*portal, room.id());
    if (!side || side->doorId == -1) continue;
    if (const StyleBlock* doorBlock = definition.findPortalDefinition(side->doorId)) {
      placeObjectList(*doorBlock, room, side);
    }
  }
  // 3. The room's own objects.
  placeObjectList(definition, room, nullptr);
}

}  // namespace world
