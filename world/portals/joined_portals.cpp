/*
 * Rebuilds a room's list of joined portals from its portal ids, linking loop entrances to their
 * exits and asking for rooms beyond on the way. The order of the steps matters: duplicates and
 * sealed portals drop out first, loops are linked before the neighbour is checked, and the request
 * comes last. Portals and rooms are looked up in the registry's current instance.
 */
#include "world/portals/joined_portals.h"

#include <algorithm>

#include "world/instances/dungeon_instance.h"
#include "world/plan/room_plan_builder.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace world {

namespace {

RoomBeyondRequest gRequest = nullptr;

bool listed(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

void setRoomBeyondRequest(RoomBeyondRequest request) { gRequest = request; }

void rebuildJoinedPortals(Room& room) {
  room.joinedPortalIds.clear();
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  for (int32_t portalId : room.portalIds) {
    Portal* portal = instance->portalAt(portalId);
    if (!portal) continue;
    // 1. A wide opening is listed once, under its main portal.
    const int32_t key = portal->companion ? portal->mainPortalId : portal->id;
    // With main portal 7 and its companion 8, both have key 7, so whichever comes second is
    // skipped.
    if (listed(room.joinedPortalIds, key)) continue;
    // 2.
    if (portal->sealed) {
      room.joinedPortalIds.push_back(portal->id);
      continue;
    }
    PortalSide* near = nearPortalSide(portal, room.id());
    if (!near) continue;
    // 3.
    if (farPortalSide(portal, room.id())->roomId == -1 && !portal->companion) {
      if (near->loopExit) continue;
      // Linking may write the far side, which is why step 4 reads its room id afresh.
      if (near->loopEntrance) linkLoopPortals(room, *portal);
    }
    // 4. A neighbour that is gone is not joined.
    const int32_t farRoomId = farPortalSide(portal, room.id())->roomId;
    if (farRoomId != -1) {
      Room* across = instance->roomAt(farRoomId);
      if (!across) continue;
      // When both sides lie in this room, clearing would wipe the entries gathered so far.
      if (across != &room) across->joinedPortalIds.clear();
    }
    // 5.
    room.joinedPortalIds.push_back(key);
    // 6. Once per portal, however often the list is rebuilt.
    if (portal->sides[1].roomId == -1 && !portal->beyondRequested && gRequest) {
      portal->beyondRequested = 1;
      gRequest(room.id(), portal->id);
    }
  }
}

void linkLoopPortals(Room& room, Portal& entrance) {
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  // The index is looked up in this room's walls, so the entrance's first side must be the one that
  // lies in `room`.
  const int32_t wallIndex = entrance.sides[0].wallIndex;
  if (wallIndex < 0 || static_cast<uint32_t>(wallIndex) >= room.wallSegments.count) return;
  const WallSegment& wall = room.wallSegments.items[wallIndex];
  Portal* exit = instance->findLoopExit(entrance.sides[0].loopId);
  if (!exit) return;
  const Room* exitRoom = instance->roomAt(exit->sides[0].roomId);
  // An exit whose room is gone has nothing to align to.
  if (!exitRoom) return;
  // Only a side that still leads nowhere takes a layout; one that already has a room keeps its
  // own.
  if (entrance.sides[1].roomId == -1) copyPortalSideLayout(entrance.sides[1], exit->sides[0]);
  if (exit->sides[1].roomId == -1) copyPortalSideLayout(exit->sides[1], entrance.sides[0]);
  alignRoomToPortal(wall, exitRoom->plan, entrance, room);
  // Joining comes last because it needs both room ids and reads the sides' boxes and matrices.
  joinPortalSides(entrance);
  joinPortalSides(*exit);
}

}  // namespace world
