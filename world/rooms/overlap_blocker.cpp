/*
 * Requests a unit over the space that another room takes up inside this one.
 */
#include "world/rooms/overlap_blocker.h"

#include "world/collision/box_tests.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"

namespace world {

void placeOverlapBlocker(Room& room, int32_t otherRoomId, const Portal& portal) {
  if (otherRoomId == -1) return;
  const Room* other = roomAt(gDungeonRegistry().current(), otherRoomId);
  // The other room's own side, since its matrix leads from there into this room.
  const PortalSide* side = nearPortalSide(&portal, otherRoomId);
  if (!other || !side) return;
  BoundingBox box = other->plan.box;
  transformBox(box, side->toFarRoom);
  const BoundingBox& outer = room.plan.box;
  // Heights are not compared. A shared edge is not enclosed: a low x of 0 in both rooms stops
  // here.
  if (!(box.min.x > outer.min.x && box.min.z > outer.min.z && box.max.x < outer.max.x && box.max.z < outer.max.z)) {
    return;
  }
  constexpr float kGrow = 0.05f;
  box.min = {box.min.x - kGrow, box.min.y - kGrow, box.min.z - kGrow};
  box.max = {box.max.x + kGrow, box.max.y + kGrow, box.max.z + kGrow};
  worldSeams().requestCreateRoomUnit(kDummyBuildingType, room.id(), 1, box, otherRoomId, portal.id);
}

}  // namespace world
