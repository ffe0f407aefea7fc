/*
 * Exercises a room's voxel grid: filling the outline, turning a point into a cell, describing a
 * unit's cell, picking a free cell, registering units and marking portals. GridWorld supplies a
 * room with known boxes; its walls and plan must be set before build(), and cells are then edited
 * or read through at(). A point belongs to cell n along x or z when it lies from n - 0.5 up to,
 * but not including, n + 0.5, so 2.4 falls in cell 2. Tests that depend on random draws first set
 * the shared terrain state, which fixes the draws and lets them be counted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/system/utf8.h"
#include "tests/world/support/fake_units.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"

namespace {

using world::Room;
using world::Voxel;
using world::WallSegment;

// Length is measured in the xz plane, so a height difference between the end points changes
// neither direction nor panelCount.
WallSegment wallFrom(core::Vector3 start, core::Vector3 end) {
  WallSegment w;
  w.start = start;
  w.end = end;
  const float dx = end.x - start.x, dz = end.z - start.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  w.direction = {dx / length, 0.0f, dz / length};
  // The 0.001 keeps a length that rounding left just under a whole number of panels from losing
  // one in the truncation. PortalGrid's 6 m wall gets 3 panels, a zero-length wall gets 0.
  w.panelCount = static_cast<int32_t>((length + 0.001f) / w.panelWidth);
  return w;
}

// A room in the current instance whose outer box is width x depth from
// (-0.5, -0.5), 3 m layers and 0.5 m walls: a grid of trunc(width + 1) + 1
// cells along x. Walls are added before the grid is built.
struct GridWorld : world_testing::RoomWorld {
  // Must stay declared before room: members are initialised in declaration order, and room is
  // created from this instance.
  world::DungeonInstance& instance = addInstance();
  Room* room = instance.createRoom();
  world_testing::FakeUnits units;

  explicit GridWorld(float width = 11.0f, float depth = 7.0f, int32_t storeys = 1) {
    // The inner box lies 0.5 m inside the outer one on all four sides. Width 11 gives an outer x
    // range of -0.5 to 10.5 and an inner one of 0 to 10.
    room->plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {width - 0.5f, 3.0f * storeys, depth - 0.5f}};
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {width - 1.0f, 3.0f * storeys, depth - 1.0f}};
    room->plan.storeys = storeys;
  }
  void addWall(const WallSegment& w) { world::appendWallSegment(room->wallSegments, w); }
  void build() {
    // A room without walls gets a zero-length one at (100, 100), beyond the grids used here, so
    // buildVoxelGrid always has a wall to work with and no cell under test is touched.
    if (room->wallSegments.count == 0) addWall(wallFrom({100, 0, 100}, {100, 0, 100}));
    world::buildVoxelGrid(*room);
  }
  // The order is x, z, layer, while a unit's cell array and the description text put the layer in
  // the middle. The returned reference is the room's own cell, so tests can write through it.
  Voxel& at(int32_t x, int32_t z, int32_t layer = 0) { return world::voxelAt(*room, x, z, layer); }
  int32_t nx() const { return room->voxelCounts[0]; }
  int32_t nz() const { return room->voxelCounts[1]; }
};

struct Cell {
  bool ok;
  int32_t x, z, layer;
};
// The cell starts at -9, an index the grid never gives, so a failed lookup that still reads -9
// shows that voxelIndexAt left its outputs alone.
Cell cellOf(const Room& room, core::Vector3 p, bool strict) {
  Cell c{false, -9, -9, -9};
  c.ok = world::voxelIndexAt(room, p, c.x, c.z, c.layer, strict);
  return c;
}

// The four walls are numbered 0 to 3 in the order they are added, and the cells' wall lists refer
// to those numbers.
TEST(VoxelOutline, WallCellsAreInsideAndEachRowIsOutsideUpToItsFirstWall) {
  GridWorld g;  // 13 x 9 cells
  // A rectangle from (2, 2) to (8, 5), walls in order around it.
  g.addWall(wallFrom({2, 0, 2}, {8, 0, 2}));
  g.addWall(wallFrom({8, 0, 2}, {8, 0, 5}));
  g.addWall(wallFrom({8, 0, 5}, {2, 0, 5}));
  g.addWall(wallFrom({2, 0, 5}, {2, 0, 2}));
  g.build();
  world::fillOutlineVoxels(*g.room);
  // Writes the states of one row as digits, 1 for outside and 2 for inside, so that a whole row
  // can be compared at once.
  auto row = [&](int32_t z) {
    std::string s;
    for (int32_t x = 0; x < g.nx(); ++x) s += static_cast<char>('0' + g.at(x, z).state);
    return s;
  };
  EXPECT_EQ(row(0), "1111111111111") << "no wall crosses the row";
  EXPECT_EQ(row(1), "1111111111111");
  EXPECT_EQ(row(2), "1122222221111");
  EXPECT_EQ(row(3), "1122222221111") << "between the walls: inside";
  EXPECT_EQ(row(8), "1111111111111");
  // Wall 0 starts in this corner cell and wall 3 ends in it, so the cell must list both, without
  // repeating either.
  EXPECT_EQ(g.at(2, 2).walls, (std::vector<uint32_t>{0, 3})) << "both walls of the corner, once each";
  EXPECT_EQ(g.at(2, 2).wall, 1);
  // An inside cell that no wall touches has state 2 but neither a wall mark nor a list entry;
  // inside and wall are separate facts.
  EXPECT_EQ(g.at(5, 3).wall, 0);
  EXPECT_TRUE(g.at(5, 3).walls.empty());
  EXPECT_EQ(g.at(5, 2).walls, (std::vector<uint32_t>{0}));
}

// Both walls end in cell 4, at x = 3.6 and x = 3.8, so the end cell's mark can differ only because
// of the wall's length.
TEST(VoxelOutline, AWallShorterThanHalfAMetreMarksOnlyItsStartCell) {
  struct Case {
    float length;
    bool endMarked;
  } cases[] = {{0.4f, false}, {0.6f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    GridWorld g;
    g.addWall(wallFrom({3.2f, 0, 3.2f}, {3.2f + c.length, 0, 3.2f}));
    g.build();
    world::fillOutlineVoxels(*g.room);
    EXPECT_EQ(g.at(3, 3).wall, 1);
    EXPECT_EQ(g.at(4, 3).wall, c.endMarked ? 1 : 0);
  }
}

TEST(VoxelIndex, StrictStopsAtTheMarginAndLenientClampsIntoTheGrid) {
  GridWorld g(11.0f, 7.0f, 2);  // 13 x 9 cells, 2 layers
  g.build();
  const float m = 0.5f;
  // The nearest float below -0.5, which pins the edge exactly: -0.5 itself is accepted and the
  // very next value down is refused. The far edge is exclusive, as 12.5 would be column 13 of a
  // grid whose last is 12.
  const float below = std::nextafter(-m, -1.0f);
  struct Case {
    core::Vector3 p;
    bool strict;
    Cell expected;
  } cases[] = {
      {{-m, 1.0f, -m}, true, {true, 0, 0, 0}},
      {{below, 1.0f, 0.0f}, true, {false, -9, -9, -9}},
      {{0.0f, 1.0f, below}, true, {false, -9, -9, -9}},
      {{12.49f, 1.0f, 8.49f}, true, {true, 12, 8, 0}},
      {{12.5f, 1.0f, 0.0f}, true, {false, -9, -9, -9}},
      {{0.0f, 6.0f, 0.0f}, true, {false, -9, -9, -9}},
      {{0.0f, 3.5f, 0.0f}, true, {true, 0, 0, 1}},
      {{40.0f, 1.0f, 30.0f}, false, {true, 12, 8, 0}},
      {{0.0f, 50.0f, 0.0f}, false, {true, 0, 0, 1}},
      {{-5.0f, 1.0f, -7.0f}, false, {true, 0, 0, 0}},  // more than a cell in front: clamped to 0
      {{NAN, 1.0f, 2.0f}, false, {true, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z << " strict " << c.strict);
    const Cell got = cellOf(*g.room, c.p, c.strict);
    EXPECT_EQ(got.ok, c.expected.ok);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.z, c.expected.z);
    EXPECT_EQ(got.layer, c.expected.layer);
  }
}

TEST(VoxelIndex, TheLayerFollowsTheRoomTypeAndTheHeightMap) {
  struct Case {
    int32_t roomType;
    uint32_t floorStyle;
    float heightMin;
    float y;
    int32_t layer;
  } cases[] = {
      {1, 2, 0.0f, 3.5f, 1},  {19, 2, 0.0f, 3.5f, 0}, {22, 2, 0.0f, 3.5f, 0}, {27, 2, 0.0f, 3.5f, 0},
      {28, 2, 0.0f, 3.5f, 1}, {1, 16, 2.0f, 1.5f, 1}, {1, 16, 0.0f, 1.5f, 0}, {1, 2, 0.0f, -0.1f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.roomType << " " << c.floorStyle << " " << c.y);
    GridWorld g(11.0f, 7.0f, 3);
    g.room->plan.roomType = c.roomType;
    g.room->plan.floorStyle = c.floorStyle;
    g.room->plan.floorHeightMin = c.heightMin;
    g.build();
    const Cell got = cellOf(*g.room, {1.0f, c.y, 1.0f}, true);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.layer, c.layer);
  }
}

// The room number comes from the unit, not from the room passed in: 31 prints as 0x1F. The cell
// reads x, layer, z, so the door cell at x 3, z 2 appears as (03, 00, 02).
TEST(VoxelDescription, NamesTheCellOrSaysOutside) {
  GridWorld g;
  g.build();
  g.at(3, 2, 0).door = 1;
  auto& inside = g.units.add(7);
  inside.room = 31;
  inside.position = {1.6f, 1.0f, 1.7f};
  auto& door = g.units.add(8);
  door.room = 31;
  door.position = {3.0f, 1.0f, 2.0f};
  auto& out = g.units.add(9);
  out.room = 255;
  out.position = {-3.0f, 1.0f, 2.0f};
  char16_t buffer[96];
  // The calls share one buffer, so the text is converted to a string of its own before the next
  // call overwrites it.
  auto text = [&](int32_t id) {
    world::describeUnitVoxel(*g.room, buffer, 96, id);
    return platform::utf16ToUtf8(buffer);
  };
  EXPECT_EQ(text(7), "Room:0x1F  Voxel(02, 00, 02)  Door?No");
  EXPECT_EQ(text(8), "Room:0x1F  Voxel(03, 00, 02)  Door?Yes");
  EXPECT_EQ(text(9), "Room:0xFF  outside");
  EXPECT_EQ(text(10), "") << "no such unit";
}

// A terrain state from which the next two draws fall on the asked sides of 0.5.
uint32_t stateForDraws(bool firstHigh, bool secondHigh) {
  // Tries states upwards from 1 and returns the first that fits, so a given pair of sides yields
  // the same state on every run.
  for (uint32_t s = 1;; ++s) {
    const auto d = world_testing::terrainDrawsFrom(s, 2);
    if ((d[0] >= 0.5f) == firstHigh && (d[1] >= 0.5f) == secondHigh) return s;
  }
}

struct Placed {
  bool ok;
  int32_t x, z, direction;
  world::ExtentBox box;
};
// The defaults ask for a floor placement in strict mode with occupied cells refused and no
// footprint test. Indices start at -1 so that an unset output can't pass for a cell.
Placed place(Room& room, uint32_t position, uint32_t flags = world::kPlacementFloor, bool allowOccupied = false,
             bool strict = true, const world::ExtentBox* footprint = nullptr,
             const std::vector<world::PlacementObstacle>* obstacles = nullptr) {
  Placed p{false, -1, -1, -1, {}};
  p.ok = world::findFreeVoxel(room, flags, allowOccupied, strict, position, &p.direction, &p.box, &p.x, &p.z, footprint,
                              obstacles);
  return p;
}

// A low draw picks cell 1 and a high one cell n - 2, leaving the outermost cells free. The
// direction follows from fx = x / nx and fz = z / nz, as the case notes show.
TEST(FreeVoxel, CornerCellsAndTheirDirections) {
  struct Case {
    float width, depth;  // the grid is trunc(width + 1) + 1 cells along x
    bool u1High, u2High;
    int32_t x, z, direction;
  } cases[] = {
      {18.5f, 8.5f, false, false, 1, 1, 0},  // 20 x 10: fx 0.05 < fz 0.1
      {8.5f, 8.5f, false, false, 1, 1, 3},   // 10 x 10: fx = fz below a half
      {18.5f, 8.5f, false, true, 1, 8, 1},   // low x, high z
      {18.5f, 8.5f, true, false, 18, 1, 2},  // high x, low z
      {18.5f, 8.5f, true, true, 18, 8, 1},   // both high, fx 0.9 > fz 0.8
      {8.5f, 8.5f, true, true, 8, 8, 2},     // both high and equal
      {1.5f, 1.5f, false, false, 1, 1, 3},   // nx = 3: x = 1 on either draw
      {1.5f, 1.5f, true, true, 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.u1High << c.u2High);
    GridWorld g(c.width, c.depth);
    g.build();
    const uint32_t state = stateForDraws(c.u1High, c.u2High);
    world_testing::setTerrainState(state);
    const Placed p = place(*g.room, world::kPositionCorner);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.z, c.z);
    EXPECT_EQ(p.direction, c.direction);
    // One draw per axis and no more: an extra draw would shift whatever is generated next from the
    // same state.
    EXPECT_EQ(world_testing::terrainDrawsSince(state), 2);
    // Without a footprint the returned box is that of the chosen cell.
    EXPECT_EQ(p.box.box.min.x, g.at(c.x, c.z).box.min.x);
    EXPECT_EQ(p.box.box.max.z, g.at(c.x, c.z).box.max.z);
  }
}

// One draw picks among four sides, a quarter of the range each. In the 13 x 11 grid the cells are
// at x 1 or 11 with z 5, or at x 6 with z 1 or 9.
TEST(FreeVoxel, WallRulesDrawTheirCells) {
  GridWorld g(11.0f, 9.0f);  // 13 x 11
  g.build();
  struct Case {
    uint32_t position;
    float draw;  // the uniform draw that picks the side
    int32_t x, z;
  } cases[] = {
      {world::kPositionCenterOfWall, 0.1f, 1, 5},
      {world::kPositionCenterOfWall, 0.3f, 6, 1},
      {world::kPositionCenterOfWall, 0.6f, 11, 5},
      {world::kPositionCenterOfWall, 0.9f, 6, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    // Dividing by the scale turns the wanted uniform value back into the generator's raw number;
    // the state just before it makes that number the next draw.
    world_testing::setTerrainState(
        world_testing::terrainStateBefore(static_cast<uint32_t>(c.draw / core::kRandomScale)));
    const Placed p = place(*g.room, c.position);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.z, c.z);
  }
  // Against a wall: x drawn from 1 to nx - 2, z next to the near or far wall.
  for (uint32_t s = 1; s < 40; ++s) {
    world_testing::setTerrainState(s);
    const Placed p = place(*g.room, world::kPositionAgainstWall);
    ASSERT_TRUE(p.ok);
    EXPECT_GE(p.x, 1);
    EXPECT_LE(p.x, 11);
    EXPECT_TRUE(p.z == 1 || p.z == 9) << p.z;
    EXPECT_EQ(world_testing::terrainDrawsSince(s), 2);
  }
}

TEST(FreeVoxel, RefusedCellsAndUnhandledPositionsFail) {
  GridWorld g(11.0f, 9.0f);  // the centre of room is (1 + 7, 1 + 6)
  g.build();
  const int32_t cx = 8, cz = 7;
  {
    const Placed p = place(*g.room, world::kPositionCenterOfRoom);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.x, cx);
    EXPECT_EQ(p.z, cz);
    EXPECT_EQ(p.direction, 2) << "fx 8/13 is below fz 7/11";
  }
  world_testing::setTerrainState(99);
  EXPECT_FALSE(place(*g.room, 0x8).ok) << "in front of a door is no rule of the grid";
  EXPECT_FALSE(place(*g.room, 0x40000).ok);
  EXPECT_EQ(world_testing::terrainDrawsSince(99), 0) << "an unhandled position fails at once";

  // The centre rule names the same cell on each attempt, so one door is enough to use up the
  // retries.
  g.at(cx, cz).door = 1;
  EXPECT_FALSE(place(*g.room, world::kPositionCenterOfRoom).ok) << "ten refusals of the door cell";
  // Cleared so that the cases below are decided by the occupant alone.
  g.at(cx, cz).door = 0;

  g.at(cx, cz).secondUnits.push_back(4);
  // Strict mode refuses the occupied cell under both flag values. In lenient mode a floor
  // placement also needs allowOccupied, while flag 0x8 succeeds without it.
  struct Case {
    uint32_t flags;
    bool allowOccupied, strict, ok;
  } occupied[] = {
      {world::kPlacementFloor, false, true, false},
      {world::kPlacementFloor, true, true, false},
      {world::kPlacementFloor, false, false, false},
      {world::kPlacementFloor, true, false, true},
      {0x8, false, false, true},
      {0x8, false, true, false},
  };
  for (const Case& c : occupied) {
    SCOPED_TRACE(testing::Message() << c.flags << c.allowOccupied << c.strict);
    EXPECT_EQ(place(*g.room, world::kPositionCenterOfRoom, c.flags, c.allowOccupied, c.strict).ok, c.ok);
  }
  g.at(cx, cz).secondUnits.clear();

  // The footprint is moved to the cell's centre (7.5, 1.5, 6.5) and tested against the obstacles.
  const world::ExtentBox footprint{{{-0.4f, -1.0f, -0.4f}, {0.4f, 1.0f, 0.4f}}, 0};
  std::vector<world::PlacementObstacle> obstacles(1);
  obstacles[0].box = {{7.8f, 0.0f, 6.8f}, {9.0f, 1.0f, 8.0f}};
  EXPECT_FALSE(place(*g.room, world::kPositionCenterOfRoom, 2, false, true, &footprint, &obstacles).ok);
  // The footprint's top is at 1.5 + 1.0 = 2.5, just under this obstacle's bottom at 2.6, while the
  // horizontal overlap is unchanged.
  obstacles[0].box = {{7.8f, 2.6f, 6.8f}, {9.0f, 3.0f, 8.0f}};
  EXPECT_TRUE(place(*g.room, world::kPositionCenterOfRoom, 2, false, true, &footprint, &obstacles).ok)
      << "above the footprint: the vertical axis counts";
  // Restores the blocking box, so that success below can only come from passing no obstacle list.
  obstacles[0].box = {{7.8f, 0.0f, 6.8f}, {9.0f, 1.0f, 8.0f}};
  EXPECT_TRUE(place(*g.room, world::kPositionCenterOfRoom, 2, false, true, &footprint, nullptr).ok)
      << "without obstacles the footprint is not tested";
}

// Small grids put the centre of the room past the last cell; it stays inside.
TEST(FreeVoxel, TheCentreOfASmallRoomStaysInTheGrid) {
  GridWorld g(1.5f, 0.5f);  // 3 x 2 cells: the rule gives (3, 2)
  g.build();
  const Placed p = place(*g.room, world::kPositionCenterOfRoom);
  ASSERT_TRUE(p.ok);
  // Column 3 and row 2 would each be one past the end, so they become 2 and 1.
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.z, 1);
}

// A unit's recorded cell tells the next update where to take it out, so the calls build on one
// another and their order matters.
TEST(UnitVoxels, AnOrdinaryUnitMovesBetweenCellsAndThePlayerMarkFollowsOnlyThePlayer) {
  GridWorld g;
  g.build();
  g.units.add(5);
  g.units.add(6);
  g.seams.player = 5;
  world::updateUnitVoxels(*g.room, 5, {2.2f, 1.0f, 3.1f});
  world::updateUnitVoxels(*g.room, 6, {2.3f, 1.0f, 3.2f});
  EXPECT_EQ(g.at(2, 3).units, (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(g.at(2, 3).playerHere, 1);
  EXPECT_EQ(g.units[5].cell[0], 2);
  EXPECT_EQ(g.units[5].cell[1], 0);
  EXPECT_EQ(g.units[5].cell[2], 3);

  // The list must still read 5, 6: taking the unit out and adding it again would have given 6, 5.
  world::updateUnitVoxels(*g.room, 5, {2.4f, 1.0f, 2.9f});  // the same cell
  EXPECT_EQ(g.at(2, 3).units, (std::vector<int32_t>{5, 6}));

  world::updateUnitVoxels(*g.room, 6, {6.0f, 1.0f, 3.2f});
  EXPECT_EQ(g.at(2, 3).units, std::vector<int32_t>{5});
  EXPECT_EQ(g.at(6, 3).units, std::vector<int32_t>{6});
  EXPECT_EQ(g.at(6, 3).playerHere, 0) << "other units never set the mark";
  EXPECT_EQ(g.at(2, 3).playerHere, 1);

  world::updateUnitVoxels(*g.room, 5, {4.0f, 1.0f, 3.2f});
  EXPECT_EQ(g.at(2, 3).playerHere, 0);
  EXPECT_EQ(g.at(4, 3).playerHere, 1);
  EXPECT_TRUE(g.at(2, 3).units.empty());

  // The recorded cell is clamped to column 12, but listing also needs the position to lie in that
  // cell's box, and 40 doesn't.
  world::updateUnitVoxels(*g.room, 5, {40.0f, 1.0f, 3.2f});  // past the grid: the last column
  EXPECT_EQ(g.units[5].cell[0], 12);
  EXPECT_TRUE(g.at(12, 3).units.empty()) << "outside the cell's box the unit is not listed";
  world::updateUnitVoxels(*g.room, 77, {1.0f, 1.0f, 1.0f});  // no such unit
  EXPECT_TRUE(g.at(1, 1).units.empty());
}

// Sample points from the unit's box decide the cells, and the position argument plays no part.
TEST(UnitVoxels, ALargeUnitStandsInEveryCellItsBoxCovers) {
  GridWorld g(11.0f, 7.0f, 2);
  g.build();
  auto& big = g.units.add(3);
  big.many = true;
  big.box = {{-2.0f, 0.5f, 1.6f}, {1.1f, 4.0f, 2.4f}};
  // Lies far from the box, so the final list proves that the update also clears cells the unit no
  // longer covers.
  g.at(9, 5, 1).units.push_back(3);  // a stale registration
  world::updateUnitVoxels(*g.room, 3, {0.0f, 0.0f, 0.0f});
  std::vector<std::string> cells;
  for (int32_t layer = 0; layer < 2; ++layer) {
    for (int32_t z = 0; z < g.nz(); ++z) {
      for (int32_t x = 0; x < g.nx(); ++x) {
        const auto& ids = g.at(x, z, layer).units;
        if (ids.empty()) continue;
        // Two x samples and two z samples fall in each covered cell, for example x 0.5 and 1.0 in
        // cell 1, yet the id may appear once.
        EXPECT_EQ(ids, std::vector<int32_t>{3}) << "once per cell";
        cells.push_back(std::to_string(x) + "," + std::to_string(z) + "," + std::to_string(layer));
      }
    }
  }
  // x from -2 in steps of 0.5: only -0.5 .. 1.0 lie in the grid (cells 0 and 1);
  // z 1.6 and 2.1 (cells 2); y 0.5 and 3.5 (layers 0 and 1).
  EXPECT_EQ(cells, (std::vector<std::string>{"0,2,0", "1,2,0", "0,2,1", "1,2,1"}));
  EXPECT_EQ(big.cell[0], -1) << "nothing is recorded in the unit";
}

struct PortalGrid : GridWorld {
  Room* other = instance.createRoom();
  // The room's first wall, at z = 5 facing +z, running towards -x: 3 panels
  // whose centres are x = 7, 5 and 3.
  WallSegment wall = wallFrom({8, 0, 5}, {2, 0, 5});

  // The normals are filled in before the wall goes to the room, because marking door cells steps
  // along them from the portal's centre.
  PortalGrid() {
    wall.outwardNormal = {0.0f, 0.0f, 1.0f};
    wall.inwardNormal = {0.0f, 0.0f, -1.0f};
    addWall(wall);
    build();
  }
  // Side 0 sits on this room's wall in the given slot. Side 1 gets a room and a box only when
  // farBuilt is set; without them the portal counts as leading to an unbuilt room.
  world::Portal* addPortal(int32_t slot, bool farBuilt) {
    world::Portal* p = instance.portalAt(instance.createPortal());
    p->sides[0].roomId = room->id();
    p->sides[0].wallIndex = 0;
    p->sides[0].slotIndex = slot;
    world::placePortalSide(p->sides[0], *room, wall, 1.0f, 0.0f, 2.0f, 0.0f, 0.0f);
    if (farBuilt) {
      p->sides[1].roomId = other->id();
      p->sides[1].ownBox.box = {{0, 0, 0}, {1, 2, 0.5f}};
    }
    room->portalIds.push_back(p->id);
    return p;
  }
};

// The three portals take slots 0, 1 and 2, so an unfitted companion would mark column 3; its
// absence from the list shows that it moved.
TEST(PortalVoxels, MarkDoorCellsAndFitPortalsToBuiltRooms) {
  PortalGrid g;
  world::Portal* unbuilt = g.addPortal(0, false);  // centre (7, 1, 5)
  world::Portal* main = g.addPortal(1, true);      // centre (5, 1, 5)
  world::Portal* companion = g.addPortal(2, true);
  companion->companion = 1;
  companion->mainPortalId = main->id;
  // The door is on the far side, yet it must close the whole portal and link unit 12 back to it.
  main->sides[1].hasDoor = 1;
  main->sides[1].doorUnitId = 12;
  g.units.add(12);
  world::markPortalVoxels(*g.room);

  std::vector<std::string> doors;
  for (int32_t z = 0; z < g.nz(); ++z) {
    for (int32_t x = 0; x < g.nx(); ++x) {
      if (g.at(x, z).door) doors.push_back(std::to_string(x) + "," + std::to_string(z));
    }
  }
  // Each centre cell and the cells one wall normal in front and behind. The
  // companion is fitted in its main portal's turn, taking its faces, so by
  // its own turn it marks the main portal's cells.
  EXPECT_EQ(doors, (std::vector<std::string>{"5,4", "7,4", "5,5", "7,5", "5,6", "7,6"}));

  EXPECT_EQ(unbuilt->sides[0].openingBox.box.max.x, 0.0f) << "an unbuilt far side is not joined";
  EXPECT_FLOAT_EQ(main->sides[0].openingBox.box.min.x, 0.0f);
  EXPECT_FLOAT_EQ(main->sides[0].openingBox.box.max.x, 5.5f);
  EXPECT_EQ(main->open, 0) << "the door closes the portal";
  EXPECT_EQ(g.units[12].doorPortal, main->id);
  // The companion takes the main opening moved by (main slot - its slot) panels
  // along the wall, which runs towards -x: 2 m towards +x.
  EXPECT_FLOAT_EQ(companion->sides[0].ownBox.box.min.x, main->sides[0].ownBox.box.min.x + 2.0f);
  // The main opening runs from 0 to 5.5, so the 2 m shift gives 2 to 7.5.
  EXPECT_FLOAT_EQ(companion->sides[0].openingBox.box.min.x, 2.0f);
  EXPECT_FLOAT_EQ(companion->sides[0].openingBox.box.max.x, 7.5f);
}

}  // namespace
