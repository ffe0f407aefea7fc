/*
 * Tests how units are placed in a room: at a floor point, beside a door, in a free grid cell, by a
 * position flag, on a surface the viewer aims at, or at random. Each test builds a fresh 10 x 6 x
 * 4 room, calls one placement function and compares the recorded creation requests or the returned
 * point with hand-worked coordinates. Random choices come from the terrain channel, so tests set
 * its state, work out the draws, then rewind and make the real call. Grid cells exist only after
 * buildVoxelGrid, so tests that need cells build the grid first.
 */
#include "world/population/room_unit_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/world/population/population_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/collision/box_tests.h"
#include "world/rooms/voxel_grid.h"

namespace {

using core::Vector3;
using population_testing::describe;
using population_testing::text;

// The tests give this id a database record and use 121, which gets none, as the unknown type.
constexpr int32_t kChair = 120;
constexpr float kPi = 3.14159265f;

// Units with shapes for the placement editor.
struct ShapedUnits : population_testing::RecordingUnits {
  // Keyed by the unit's address, so an entry only matches while that unit stays where it is.
  std::map<const void*, Shape> shapes;
  void addShaped(int32_t id, Vector3 position, const Shape& shape) {
    add(id).position = position;
    shapes[unitAt(id)] = shape;
  }
  // A unit with no registered shape gets a default Shape, not an error.
  Shape shapeOf(const units::Unit& unit) const override {
    auto it = shapes.find(&unit);
    return it == shapes.end() ? Shape{} : it->second;
  }
};

// Start and end must differ in x or z, because the direction is divided by its floor length. The
// inward normal is taken as given, so the caller must pass a unit vector pointing into the room.
world::WallSegment wallFrom(Vector3 start, Vector3 end, Vector3 inward) {
  world::WallSegment w;
  w.start = start;
  w.end = end;
  w.direction = {end.x - start.x, 0.0f, end.z - start.z};
  const float length = std::sqrt(w.direction.x * w.direction.x + w.direction.z * w.direction.z);
  w.direction = {w.direction.x / length, 0.0f, w.direction.z / length};
  w.inwardNormal = inward;
  w.outwardNormal = {-inward.x, -inward.y, -inward.z};
  w.plane[0] = inward.x;
  w.plane[1] = inward.y;
  w.plane[2] = inward.z;
  // Chosen so that the plane gives zero on the wall and positive distances inside. For the wall at
  // z = 6 with inward (0, 0, -1) the constant is 6, and a point at z = 3 gives -3 + 6 = 3.
  w.plane[3] = -(inward.x * start.x + inward.y * start.y + inward.z * start.z);
  w.panelWidth = 2.0f;
  return w;
}

// A 10 x 6 room under a 4 m ceiling, walled all round (walls 0 to 3: least
// x, greatest z, greatest x, least z), with a chair type in the database.
struct PlacementWorld : population_testing::PopulationWorld {
  // The base class has a recorder of its own, units; the tests here read this one through
  // requests().
  ShapedUnits shaped;
  // Refers to the record the database holds, so a test can change the chair's settings before
  // placing it. Adding or dropping the same id again deletes that record and leaves this reference
  // dangling.
  database::UnitTypeRecord& chair = addType(kChair);

  PlacementWorld() : PopulationWorld(10.0f, 6.0f, 4.0f) {
    // Drops the one wall the base constructor appended, so the four below get indices 0 to 3.
    // addDoor relies on this when it names wall 1.
    room->wallSegments.count = 0;
    world::appendWallSegment(room->wallSegments, wallFrom({0, 0, 0}, {0, 0, 6}, {1, 0, 0}));
    world::appendWallSegment(room->wallSegments, wallFrom({0, 0, 6}, {10, 0, 6}, {0, 0, -1}));
    world::appendWallSegment(room->wallSegments, wallFrom({10, 0, 6}, {10, 0, 0}, {-1, 0, 0}));
    world::appendWallSegment(room->wallSegments, wallFrom({10, 0, 0}, {0, 0, 0}, {0, 0, 1}));
    room->plan.trims[world::kTrimArchVertical - 1].sizes[0] = 0.15f;  // things beside doors stand 0.4 off
    chair.roomorientation = 16;                                       // WallPerpendicular
    chair.preferedheight = 0.5f;
  }
  const std::vector<world::UnitRequest>& requests() const { return shaped.requests; }

  // A door in the wall at the greatest z, from x = x0 to x0 + width; its
  // outer face half a metre out, its base at 0.2.
  world::PortalSide& addDoor(float x0, float width, int32_t topKind) {
    // The door is a portal listed in the room, with side 0 belonging to this room and side 1 to
    // another room id. A test can alter the far side through the returned side's portalId.
    const int32_t id = instance.createPortal();
    room->portalIds.push_back(id);
    world::Portal& portal = *instance.portalAt(id);
    world::PortalSide& side = portal.sides[0];
    side.roomId = room->id();
    side.portalId = id;
    // The wall at the greatest z, which is why every door position expected below has z = 6.
    side.wallIndex = 1;
    side.width = width;
    side.openingTopKind = topKind;
    side.wallDirection = {1, 0, 0};
    side.wallAcross = {0, 0, 1};
    side.wallNormal = {0, 0, -1};
    side.innerFace = {{x0, 0.2f, 6.0f}, {x0 + width, 2.5f, 6.0f}};
    side.outerFace = {{x0, 0.2f, 6.0f}, {x0 + width, 2.5f, 6.5f}};
    side.ownBox.box = {{x0, 0.2f, 5.9f}, {x0 + width, 2.5f, 6.1f}};
    portal.sides[1].roomId = room->id() + 40;
    portal.sides[1].portalId = id;
    return side;
  }
};

TEST(RoomUnitPlacement, AFloorPointIsAskedForFromTheBoxCorner) {
  PlacementWorld w;
  // The box is moved off the origin so that the corner offset shows: 1 + 3 = 4 in x, 4 + 2.5 = 6.5
  // in z, and the height is the box's floor at -2.
  w.room->plan.box = {{1.0f, -2.0f, 4.0f}, {11.0f, 2.0f, 10.0f}};
  world::spawnRoomUnitAt(*w.room, kChair, 0.0f, 0.0f, {0, 1, 0}, {2, 2, 2});
  world::spawnRoomUnitAt(*w.room, kChair, 3.0f, 2.5f, {0, 0, 0}, {1, 1, 1});
  ASSERT_EQ(w.requests().size(), 2u);
  EXPECT_EQ(describe(w.requests()[0]), "120 (1 -2 4) rot (0 1 0) scale (2 2 2) mode 1 flag 0 id -1");
  EXPECT_EQ(describe(w.requests()[1]), "120 (4 -2 6.5) rot (0 0 0) scale (1 1 1) mode 1 flag 0 id -1");
  EXPECT_EQ(w.requests()[0].roomId, w.room->id());
}

TEST(RoomUnitPlacement, BesideADoorOnEitherSideOfItsOuterFace) {
  struct Case {
    uint32_t flag;
    const char* position;
  };
  // The door spans x 3 to 4.5 and the unit stands 0.4 clear of it: 3 - 0.4 = 2.6 for the opposite
  // flag, 4.5 + 0.4 = 4.9 for the left flag. The height is 0.5 above the door's base at 0.2.
  for (const Case& c :
       {Case{world::kPositionOppositeMainDoor, "(2.6 0.7 6)"}, Case{world::kPositionLeftSideOfDoor, "(4.9 0.7 6)"}}) {
    PlacementWorld w;
    w.addDoor(3.0f, 1.5f, 1);
    // Taken before the call, since the draws are counted from this state.
    const uint32_t start = world_testing::terrainState();
    Vector3 p, r;
    ASSERT_TRUE(world::placeBesideDoor(*w.room, kChair, c.flag, p, r)) << c.flag;
    EXPECT_EQ(world_testing::terrainDrawsSince(start), 0) << "one door: no draw";
    ASSERT_EQ(w.requests().size(), 1u);
    EXPECT_EQ(text(p), c.position);
    // WallPerpendicular on the wall facing -z turns it half round.
    EXPECT_EQ(describe(w.requests()[0]),
              std::string("120 ") + c.position + " rot (0 3.14159 0) scale (1 1 1) mode 0 flag 0 id -1");
  }
}

TEST(RoomUnitPlacement, WideLintelOpeningsTakeNothingBesideThem) {
  {
    PlacementWorld w;
    // Panels are 2 m, so the limit is 1.99 and a width of exactly 2 is already too wide.
    w.addDoor(1.0f, 2.0f, 4);  // a lintel wider than the panel less 0.01
    w.addDoor(5.0f, 3.0f, 4 | 8);
    Vector3 p, r;
    EXPECT_FALSE(world::placeBesideDoor(*w.room, kChair, world::kPositionLeftSideOfDoor, p, r));
    EXPECT_TRUE(w.requests().empty());
  }
  {
    PlacementWorld w;
    // A joined top whose far side is a wide lintel is passed over as well.
    world::PortalSide& joined = w.addDoor(1.0f, 1.0f, 1);
    // The near side alone would qualify and give 1 + 1 + 0.4 = 2.4; only the far side's lintel,
    // 2.5 wide, rules this door out.
    world::PortalSide& far = w.instance.portalAt(joined.portalId)->sides[1];
    far.openingTopKind = 4;
    far.width = 2.5f;
    // 1.9 is under the 1.99 limit, so this is the one door left, and its left side is 6 + 1.9 +
    // 0.4 = 8.3.
    w.addDoor(6.0f, 1.9f, 4);  // narrow enough
    Vector3 p, r;
    ASSERT_TRUE(world::placeBesideDoor(*w.room, kChair, world::kPositionLeftSideOfDoor, p, r));
    EXPECT_EQ(text(p), "(8.3 0.7 6)") << "beside the narrow lintel";
  }
}

TEST(RoomUnitPlacement, NothingStandsPastTheEndOfADoorsWall) {
  // Doors overhanging the corners of the 10 m wall: the side facing the
  // corner has no wall left, the other side does.
  struct Case {
    float x0;
    uint32_t flag;
    const char* position;  // empty: nothing placed
  } cases[] = {
      {-0.1f, world::kPositionOppositeMainDoor, ""},
      {-0.1f, world::kPositionLeftSideOfDoor, "(2 0.7 6)"},
      {8.5f, world::kPositionLeftSideOfDoor, ""},
      {8.5f, world::kPositionOppositeMainDoor, "(8.1 0.7 6)"},
  };
  // With a width of 1.7, the door at -0.1 would need x = -0.5 on one side and gets -0.1 + 1.7 +
  // 0.4 = 2 on the other. The door at 8.5 would need 10.6, past the 10 m wall, or gets 8.5 - 0.4 =
  // 8.1.
  for (const Case& c : cases) {
    PlacementWorld w;
    w.addDoor(c.x0, 1.7f, 1);
    Vector3 p, r;
    const bool placed = world::placeBesideDoor(*w.room, kChair, c.flag, p, r);
    EXPECT_EQ(placed, *c.position != 0) << c.x0 << " " << c.flag;
    EXPECT_EQ(w.requests().size(), placed ? 1u : 0u);
    if (placed) EXPECT_EQ(text(p), c.position);
  }
}

TEST(RoomUnitPlacement, OneOfSeveralDoorsIsDrawn) {
  std::vector<std::string> seen;
  // Twelve fixed states keep the test repeatable while giving both doors a chance to be drawn.
  for (uint32_t k = 1; k <= 12; ++k) {
    const uint32_t state = k * 0x0F0F0F1u;
    PlacementWorld w;
    w.addDoor(1.0f, 1.0f, 1);
    w.addDoor(6.0f, 1.0f, 1);
    world_testing::setTerrainState(state);
    Vector3 p, r;
    ASSERT_TRUE(world::placeBesideDoor(*w.room, kChair, world::kPositionLeftSideOfDoor, p, r));
    EXPECT_EQ(world_testing::terrainDrawsSince(state), 1);
    seen.push_back(text(p));
  }
  // unique only removes neighbouring duplicates, so the points must be sorted first. Both doors
  // have to turn up, at 1 + 1 + 0.4 = 2.4 and 6 + 1 + 0.4 = 7.4.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"(2.4 0.7 6)", "(7.4 0.7 6)"}));
}

// The free cell is the grid's; the point is drawn across it, or put on its
// wall side for wall placements.
TEST(RoomUnitPlacement, AFreeCellTakesTheUnitAcrossItOrOnItsWallSide) {
  struct Case {
    const char* name;
    uint32_t placement;
    uint32_t position;
  };
  for (const Case& c : {Case{"floor", world::kPlacementFloor, world::kPositionCenterOfRoom},
                        Case{"wall", world::kPlacementWall, world::kPositionAgainstWall}}) {
    PlacementWorld w;
    world::buildVoxelGrid(*w.room);
    w.chair.roomplacement = c.placement;
    w.chair.roomposition = c.position;
    w.chair.roomorientation = 2;  // None
    world_testing::setTerrainState(777u);
    int32_t direction = -1;
    world::ExtentBox cell{};
    // A trial run of the search from state 777 shows which cell and wall direction the real call
    // should get. The arguments must match the chair's placement and position set above, or the
    // two searches could differ.
    ASSERT_TRUE(world::findFreeVoxel(*w.room, c.placement, false, false, c.position, &direction, &cell, nullptr,
                                     nullptr, nullptr, nullptr))
        << c.name;
    // The two draws that follow the search, the first for x and the second for z. They must be
    // read before the state is rewound.
    const std::vector<float> u = world_testing::terrainDrawsFrom(world_testing::terrainState(), 2);
    const core::BoundingBox& b = cell.box;
    Vector3 expected{b.min.x + u[0] * (b.max.x - b.min.x), b.min.y + 0.5f, b.min.z + u[1] * (b.max.z - b.min.z)};
    if (c.placement == world::kPlacementWall) {
      const float midX = (b.min.x + b.max.x) * 0.5f, midZ = (b.min.z + b.max.z) * 0.5f;
      // Indexed by the direction the search returned, in the same order as the room's walls: least
      // x, greatest z, greatest x, least z. Each entry is the middle of that side of the cell.
      const Vector3 sides[4] = {{b.min.x, 0, midZ}, {midX, 0, b.max.z}, {b.max.x, 0, midZ}, {midX, 0, b.min.z}};
      expected = {sides[direction].x, b.min.y + 0.5f, sides[direction].z};
    }
    // Rewinds the channel so that placeAtFreeVoxel repeats the search's draws and then uses the
    // two read above.
    world_testing::setTerrainState(777u);
    Vector3 p, r;
    ASSERT_TRUE(world::placeAtFreeVoxel(*w.room, kChair, p, r)) << c.name;
    ASSERT_EQ(w.requests().size(), 1u) << c.name;
    EXPECT_EQ(text(w.requests()[0].position), text(expected)) << c.name;
    EXPECT_EQ(text(p), text(expected)) << c.name;
    EXPECT_EQ(w.requests()[0].mode, 0) << c.name;
    // Flag 1 sets free-cell requests apart from those beside a door, which carry flag 0 with the
    // same mode.
    EXPECT_EQ(w.requests()[0].flag, 1) << c.name;
  }
}

TEST(RoomUnitPlacement, NoGridNoTypeRecordNoPlacement) {
  PlacementWorld w;
  w.chair.roomposition = world::kPositionCenterOfRoom;
  Vector3 p, r;
  // Has to run before the grid is built, because the chair's record is present and only the cells
  // are lacking.
  EXPECT_FALSE(world::placeAtFreeVoxel(*w.room, kChair, p, r)) << "no cells";
  world::buildVoxelGrid(*w.room);
  // With a door and a grid in place, the two refusals below can only come from the absent record.
  w.addDoor(3.0f, 1.0f, 1);
  EXPECT_FALSE(world::placeAtFreeVoxel(*w.room, 121, p, r)) << "no record";
  EXPECT_FALSE(world::placeBesideDoor(*w.room, 121, world::kPositionLeftSideOfDoor, p, r)) << "no record";
  EXPECT_TRUE(w.requests().empty());
}

TEST(RoomUnitPlacement, ARoomPositionPlacesByOneOfItsFlags) {
  struct Case {
    const char* name;
    uint32_t word;
    std::string position;  // empty: nothing placed
  };
  const Case cases[] = {
      {"opposite the main door", world::kPositionOppositeMainDoor, "(2.6 0.7 6)"},
      {"left of the door", world::kPositionLeftSideOfDoor, "(4.9 0.7 6)"},
      {"right of the door places nothing", world::kPositionRightSideOfDoor, ""},
      {"corner places nothing", world::kPositionCorner, ""},
      {"against the wall places nothing", world::kPositionAgainstWall, ""},
  };
  for (const Case& c : cases) {
    PlacementWorld w;
    // The grid and the door are there in every case, so an empty result comes from the flag and
    // not from a bare room.
    world::buildVoxelGrid(*w.room);
    w.addDoor(3.0f, 1.5f, 1);
    Vector3 p, r;
    EXPECT_EQ(world::placeAtRoomPosition(*w.room, kChair, c.word, p, r), !c.position.empty()) << c.name;
    ASSERT_EQ(w.requests().size(), c.position.empty() ? 0u : 1u) << c.name;
    if (!c.position.empty()) {
      EXPECT_EQ(text(w.requests()[0].position), c.position) << c.name;
    }
  }
  // Two flags: the draw picks which one rules.
  int centre = 0, corner = 0;
  for (uint32_t k = 1; k <= 16; ++k) {
    const uint32_t state = k * 0x0F0F0F1u;
    PlacementWorld w;
    world::buildVoxelGrid(*w.room);
    w.chair.roomposition = world::kPositionCenterOfRoom;
    world_testing::setTerrainState(state);
    // Foretells the choice by making the same draw from the same state, which is then set back.
    // This holds only while picking the flag is the first draw placeAtRoomPosition makes.
    const uint32_t picked = world::pickRandomBit(world::kPositionCenterOfRoom | world::kPositionCorner);
    world_testing::setTerrainState(state);
    Vector3 p, r;
    const bool placed =
        world::placeAtRoomPosition(*w.room, kChair, world::kPositionCenterOfRoom | world::kPositionCorner, p, r);
    EXPECT_EQ(placed, picked == world::kPositionCenterOfRoom) << state;
    (placed ? centre : corner)++;
  }
  // Without both outcomes among the sixteen states, the loop would have tested only one of the
  // flags.
  EXPECT_GT(centre, 0);
  EXPECT_GT(corner, 0);
}

// The local player (centre 1 m up, 2 m tall) gives the heights; the unit
// is 1 m tall, its local box reaching 0.3 along x.
struct EditorWorld : PlacementWorld {
  EditorWorld() {
    // Names unit 1 as the local player; unit 2 is the chair being moved, and place() passes its
    // id.
    seams.player = 1;
    shaped.addShaped(1, {5.0f, 1.0f, 3.0f}, {-1, 2.0f, 1.0f, {}});
    shaped.addShaped(2, {0.0f, 0.0f, 0.0f}, {kChair, 1.0f, 0.5f, {{-0.3f, -0.5f, -0.4f}, {0.3f, 0.5f, 0.4f}}});
    chair.roomorientation = 8;  // WallAligned
  }
  bool place(Vector3 eye, Vector3 direction, Vector3& p, Vector3& r) {
    return world::placeOnRoomSurface(*room, eye, direction, 2, p, r);
  }
};

TEST(RoomUnitPlacement, TheEditorHangsFromTheCeilingOrStandsOnTheFloorInsideTheRoom) {
  EditorWorld w;
  // The rotation starts at nines so that the zeros expected below must have been written by the
  // call.
  Vector3 p, r{9, 9, 9};
  // Up to the plane 3 m high: the unit's top at the 4 m ceiling.
  ASSERT_TRUE(w.place({5.0f, 1.6f, 3.0f}, {0.5f, 1.0f, 0.0f}, p, r));
  // From 1.6 up to 3 is 1.4 steps of the direction, so x = 5 + 0.5 * 1.4 = 5.7. The unit's centre
  // is then half its height below the ceiling, at 3.5.
  EXPECT_EQ(text(p), "(5.7 3.5 3)");
  EXPECT_FLOAT_EQ(p.y + 0.5f, 4.0f);
  EXPECT_EQ(text(r), "(0 0 0)");
  // Down to the plane 1 m below the floor, then onto the floor.
  ASSERT_TRUE(w.place({5.0f, 1.6f, 3.0f}, {0.5f, -1.0f, 0.25f}, p, r));
  // From 1.6 down to -1 is 2.6 steps, giving x = 5 + 1.3 = 6.3 and z = 3 + 0.65 = 3.65. The height
  // then becomes 0.5, half the unit above the floor.
  EXPECT_EQ(text(p), "(6.3 0.5 3.65)");
  EXPECT_TRUE(w.requests().empty()) << "the editor only finds the point";
}

TEST(RoomUnitPlacement, OutsideTheBoxTheEditorPutsTheUnitOnTheWallFacingTheViewer) {
  struct Case {
    const char* name;
    Vector3 direction;
    const char* position;
    float yaw;
  };
  // The height is where the view line meets the wall. In the first case x = 10 is reached after
  // 0.5 steps, at 1.6 + 0.5 = 2.1; in the last z = 0 is reached after 0.75, at 1.6 - 0.075 =
  // 1.525. The unit stands off by its box's reach along that axis, 0.3 in x or 0.4 in z.
  const Case cases[] = {
      // Up, but the ceiling plane is met beyond the wall at the greatest x.
      {"up past the wall", {10.0f, 1.0f, 0.0f}, "(9.7 2.1 3)", kPi / 2},
      {"level", {-1.0f, 0.0f, 0.0f}, "(0.3 1.6 3)", kPi / 2},
      {"down past the wall", {0.0f, -0.1f, -4.0f}, "(5 1.525 0.4)", 0.0f},
  };
  for (const Case& c : cases) {
    EditorWorld w;
    Vector3 p, r;
    ASSERT_TRUE(w.place({5.0f, 1.6f, 3.0f}, c.direction, p, r)) << c.name;
    EXPECT_EQ(text(p), c.position) << c.name;
    EXPECT_NEAR(r.y, c.yaw, 1e-5f) << c.name;
  }
}

TEST(RoomUnitPlacement, TheEditorNeedsAPlayerAndAUnit) {
  EditorWorld w;
  Vector3 p, r;
  // The player is valid here and unit 9 was never added, so the unit alone is lacking; the next
  // check turns this round with a player id that has no unit.
  EXPECT_FALSE(world::placeOnRoomSurface(*w.room, {5, 1.6f, 3}, {0, -1, 0}, 9, p, r));
  w.seams.player = 7;
  EXPECT_FALSE(w.place({5, 1.6f, 3}, {0, -1, 0}, p, r));
}

TEST(RoomUnitPlacement, RandomPointsAreTerrainDraws) {
  PlacementWorld w;
  w.room->plan.box = {{1.0f, 2.0f, 3.0f}, {11.0f, 6.0f, 9.0f}};
  world_testing::setTerrainState(4242u);
  const std::vector<float> u = world_testing::terrainDrawsFrom(4242u, 6);
  Vector3 a, b;
  world::randomPointInRoom(*w.room, a);
  world::randomPointInRoomBox(*w.room, b);
  // The two functions scale differently: this one multiplies each draw by the box's greatest
  // coordinate, while the other runs from least to greatest. A draw of 0.5 in x gives 5.5 here and
  // 1 + 5 = 6 there. Each takes three draws, in the order x, y, z.
  EXPECT_EQ(text(a), text({u[0] * 11.0f, u[1] * 6.0f, u[2] * 9.0f}));
  EXPECT_EQ(text(b), text({1.0f + u[3] * 10.0f, 2.0f + u[4] * 4.0f, 3.0f + u[5] * 6.0f}));
}

}  // namespace
