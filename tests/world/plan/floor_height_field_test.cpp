#include "world/plan/floor_height_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/world/support/room_world.h"
#include "world/rooms/room.h"

namespace {

// Grey value g gives the height g - 128 at scale 1.
uint32_t grey(int g) { return 0xFF000000u | static_cast<uint32_t>(g) * 0x010101u; }

struct FieldWorld : world_testing::RoomWorld {
  world::DungeonInstance& instance = addInstance();

  // A room of that plan size whose image, already loaded, is all mid-grey
  // but for the given pixels.
  world::Room& addRoom(float sizeX, float sizeZ, uint16_t width, uint16_t height, int32_t definition = 4) {
    world::Room& room = *instance.createRoom();
    world::RoomPlan& plan = room.plan;
    plan.size = {sizeX, 3.0f, sizeZ};
    plan.floorTess = 4;
    plan.roomDefinitionIndex = definition;
    plan.floorHeightMap.width = width;
    plan.floorHeightMap.height = height;
    plan.floorHeightMap.pixels = std::make_unique<uint32_t[]>(size_t{width} * height);
    for (size_t i = 0; i < size_t{width} * height; ++i) plan.floorHeightMap.pixels[i] = grey(128);
    plan.floorHeightMin = 555.0f;
    return room;
  }
  static void setPixel(world::Room& room, int x, int y, int g) {
    room.plan.floorHeightMap.pixels[static_cast<size_t>(y) * room.plan.floorHeightMap.width + x] = grey(g);
  }
};

TEST(FloorHeightField, TheLowestPointIsTheLeastOfTheCellCorners) {
  FieldWorld w;
  // 8 m over cells of 4: two cells a side, two pixels each, corners at 0, 2, 4.
  world::Room& room = w.addRoom(8.0f, 8.0f, 4, 4);
  FieldWorld::setPixel(room, 1, 1, 10);  // inside a cell: never sampled
  FieldWorld::setPixel(room, 2, 0, 100);
  FieldWorld::setPixel(room, 3, 3, 90);  // sampled as the corner (4, 4)
  world::prepareFloorHeightField(room.plan, room);
  EXPECT_NEAR(room.plan.floorHeightMin, -38.0f, 1e-3f);
  room.plan.floorCoarseness = 0.5f;
  world::prepareFloorHeightField(room.plan, room);
  EXPECT_NEAR(room.plan.floorHeightMin, -19.0f, 1e-3f) << "the coarseness scales the samples";
}

// A floor smaller than one cell would divide by a count of zero: it has one
// cell, the whole image, and its four corners are sampled.
TEST(FloorHeightField, AFloorSmallerThanACellSamplesTheImageCorners) {
  for (int corner = 0; corner < 4; ++corner) {
    FieldWorld w;
    world::Room& room = w.addRoom(2.0f, 3.0f, 5, 3);
    FieldWorld::setPixel(room, 2, 1, 0);  // the middle: not a corner
    FieldWorld::setPixel(room, corner % 2 ? 4 : 0, corner / 2 ? 2 : 0, 28);
    world::prepareFloorHeightField(room.plan, room);
    EXPECT_NEAR(room.plan.floorHeightMin, -100.0f, 1e-3f) << "corner " << corner;
  }
  FieldWorld w;
  world::Room& none = w.addRoom(2.0f, 2.0f, 4, 4);
  none.plan.floorTess = 0;
  world::prepareFloorHeightField(none.plan, none);
  EXPECT_NEAR(none.plan.floorHeightMin, 0.0f, 1e-3f) << "no tessellation: one cell";
}

TEST(FloorHeightField, ASecondRoomOfTheDefinitionTakesTheFirstOnesLowestPoint) {
  FieldWorld w;
  world::Room& first = w.addRoom(8.0f, 8.0f, 4, 4);
  first.plan.floorHeightMin = -7.0f;
  world::Room& second = w.addRoom(8.0f, 8.0f, 4, 4);
  FieldWorld::setPixel(second, 0, 0, 0);
  world::prepareFloorHeightField(second.plan, second);
  EXPECT_EQ(second.plan.floorHeightMin, -7.0f);
  world::Room& other = w.addRoom(8.0f, 8.0f, 4, 4, 5);
  FieldWorld::setPixel(other, 0, 0, 0);
  world::prepareFloorHeightField(other.plan, other);
  EXPECT_NEAR(other.plan.floorHeightMin, -128.0f, 1e-3f) << "another definition samples its own";
}

// Generated rooms belong to no definition: each has its own image.
TEST(FloorHeightField, RoomsWithoutADefinitionSampleTheirOwnImage) {
  FieldWorld w;
  world::Room& first = w.addRoom(8.0f, 8.0f, 4, 4, -1);
  first.plan.floorHeightMin = -7.0f;
  world::Room& second = w.addRoom(8.0f, 8.0f, 4, 4, -1);
  world::prepareFloorHeightField(second.plan, second);
  EXPECT_NEAR(second.plan.floorHeightMin, 0.0f, 1e-3f);
}

TEST(FloorHeightField, AnImageThatCannotBeReadChangesNothing) {
  FieldWorld w;
  world::Room& room = w.addRoom(8.0f, 8.0f, 4, 4);
  room.plan.floorHeightMap.pixels.reset();
  room.plan.floorHeightMap.width = 0;
  std::copy_n(u"nosuchfield", 12, room.plan.floorHeightFieldName);
  world::prepareFloorHeightField(room.plan, room);
  EXPECT_EQ(room.plan.floorHeightMin, 555.0f);
  ASSERT_FALSE(w.boxes().empty());
  EXPECT_NE(w.boxes()[0].find("nosuchfield"), std::string::npos);
}

}  // namespace
