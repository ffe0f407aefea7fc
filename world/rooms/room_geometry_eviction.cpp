/*
 * Gives the renderer a callback that looks a room id up in the current dungeon instance and has
 * the world seams release that room's render data. Without a current instance, or when it has no
 * such room, nothing happens.
 */
#include "world/rooms/room_geometry_eviction.h"

#include "render/room_geometry.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"

namespace world {

namespace {

void releaseEvictedRoom(uint32_t roomId) {
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  if (Room* room = instance->roomAt(static_cast<int32_t>(roomId))) worldSeams().releaseRoomRenderData(*room, false);
}

}  // namespace

void installRoomGeometryEviction() { render::installRoomRenderDataReleaser(releaseEvictedRoom); }

}  // namespace world
