#pragma once
// Sizing a new room's plan, and turning an exit of a room plan into a portal
// side and its wall opening: what every room builder and level generator
// calls while it lays out a room.
#include <cstdint>
#include <vector>

#include "world/plan/room_plan.h"

namespace world {

struct Portal;
struct Room;

// The plan's inner and outer boxes: width by depth, as high as its layers of
// layerHeight (grown by a positive offset, or by a negative one larger than
// the layer height).
void sizeRoomPlan(RoomPlan& plan, float width, float depth, float layerHeight, float heightOffset);

// Fills the side of the portal (a new portal when none is given) for the
// room's exit at wall, slot and opening key, taking that exit's opening from
// exitOpenings or adding it, and places the side in the wall. The portal id,
// or -1 when the portal has no side for the room, the opening was already
// taken, or a companion's opening cannot be copied. slotFraction and
// reserved take no part.
int32_t addPlanPortal(WallOpeningList& exitOpenings, Portal* portal, std::vector<int32_t>& portalIds, int32_t wallIndex,
                      Room& room, int32_t slotIndex, float slotFraction, int32_t openingKey, float lift,
                      int32_t reserved, float depth, bool asSecondSide, const WallSegment& wallSegment);

}  // namespace world
