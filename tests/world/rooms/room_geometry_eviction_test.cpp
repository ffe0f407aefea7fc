// An evicted geometry slot reaches the room of the current instance, which
// marks itself for rebuilding; rooms elsewhere and unknown ids are left alone.
#include "world/rooms/room_geometry_eviction.h"

#include <gtest/gtest.h>

#include "render/room_geometry.h"
#include "tests/support/headless_world.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

using RoomGeometryEviction = testing_support::HeadlessTest;

TEST_F(RoomGeometryEviction, TheCurrentInstancesRoomReleasesItsRenderData) {
  auto* current = new world::DungeonInstance;
  auto* other = new world::DungeonInstance;
  world::Room* room = current->createRoom();
  world::Room* elsewhere = other->createRoom();
  ASSERT_NE(room, nullptr);
  room->renderCacheId = 4;
  room->plan.geometryPending = 0;
  elsewhere->renderCacheId = 6;
  elsewhere->plan.geometryPending = 0;
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(current);
  world::storeDungeonInstance(other);

  world::installRoomGeometryEviction();
  ASSERT_NE(render::roomRenderDataReleaser(), nullptr);
  render::roomRenderDataReleaser()(static_cast<uint32_t>(room->id()));
  EXPECT_EQ(room->plan.geometryPending, 1);
  EXPECT_EQ(room->renderCacheId, -1);
  render::roomRenderDataReleaser()(12345);  // no such room: nothing
  EXPECT_EQ(elsewhere->renderCacheId, 6);
  render::installRoomRenderDataReleaser(nullptr);
}
