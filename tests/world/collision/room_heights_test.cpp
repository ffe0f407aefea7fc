/*
 * Checks the height queries of a room: floor, ceiling and the ground under a unit, plus the start
 * point, rays cast inside the room and the box tests in x and z. The fixtures build on one
 * another: HeightsWorld makes a room with a plain box, and GroundWorld adds a voxel grid and units
 * that can be stood on. A test shapes the room by writing to its plan, adding portals or filling a
 * height image, then asks the query for a height. Floor and ceiling heights count from the bottom
 * of the room's box, not from y 0.
 */
#include "world/collision/room_heights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "tests/world/support/fake_units.h"
#include "tests/world/support/room_world.h"
#include "world/collision/box_xz_tests.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"

namespace {

using core::Vector3;
using world::Room;

// Vectors are compared as text, so a failure prints readable numbers. std::to_string keeps six
// decimals, which hides smaller differences, but a negative zero prints with its minus sign and
// would not match kUp.
std::string text(const Vector3& v) {
  return std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z);
}
const std::string kUp = text({0.0f, 1.0f, 0.0f});

// Units of which some can be stood on: a local box carried into the room
// by a translation.
struct StandOnUnits : world_testing::FakeUnits {
  struct Stand {
    core::BoundingBox box;
    core::Matrix toRoom;
  };
  // Keyed by the unit's address, because standOnBox receives a reference and no id. An entry is
  // found only while the unit stays where it was when addStandOn ran.
  std::map<const void*, Stand> stands;

  // The unit must be added first: unitAt(id) supplies the address that becomes the key.
  void addStandOn(int32_t id, const core::BoundingBox& box, const core::Matrix& toRoom) {
    add(id);
    stands[unitAt(id)] = {box, toRoom};
  }
  bool standOnBox(const units::Unit& unit, core::BoundingBox& box, core::Matrix& toRoom) const override {
    auto it = stands.find(&unit);
    // A unit added with plain add() has no entry, so it reports that it cannot be stood on and
    // leaves box and toRoom as they were.
    if (it == stands.end()) return false;
    box = it->second.box;
    toRoom = it->second.toRoom;
    return true;
  }
};

// The offset sits in the last row, so points are row vectors multiplied from the left. The
// hand-written matrix in the oriented box test follows the same layout.
core::Matrix translation(Vector3 at) {
  return core::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {at.x, at.y, at.z, 1}}};
}

// A room of the current instance, its box from the origin, with portals
// whose sides in this room have a floor point and an opening box.
struct HeightsWorld : world_testing::RoomWorld {
  // Must stay declared before room, whose initializer calls createRoom on it; members are
  // initialized in declaration order.
  world::DungeonInstance& instance = addInstance();
  Room* room = instance.createRoom();

  explicit HeightsWorld(float width = 10.0f, float height = 4.0f, float depth = 4.0f) {
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {width, height, depth}};
    room->plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {width + 0.5f, height, depth + 0.5f}};
  }
  // Fills in just side 0 of the new portal and ties it to this room. The face is 2 m wide in z and
  // 2 m high around the floor point. The opening box and sill keep their defaults, so a test about
  // openings sets them on the returned side.
  world::PortalSide& addPortal(Vector3 floorPoint) {
    const int32_t id = instance.createPortal();
    room->portalIds.push_back(id);
    world::PortalSide& side = instance.portalAt(id)->sides[0];
    side.roomId = room->id();
    side.innerFace = {{floorPoint.x, floorPoint.y, floorPoint.z - 1.0f},
                      {floorPoint.x, floorPoint.y + 2.0f, floorPoint.z + 1.0f}};
    side.ownBox.box = {floorPoint, {floorPoint.x, floorPoint.y + 2.0f, floorPoint.z}};
    return side;
  }
  // The order matters: portalIds keeps a before b, and the ramp starts at the first portal and
  // climbs to the second.
  void stairs(Vector3 a, Vector3 b) {
    room->plan.floorStyle = world::kFloorStyleStairs;
    addPortal(a);
    addPortal(b);
  }
  // An image of rows, each row one grey value, row 0 first.
  void heightField(std::initializer_list<uint8_t> rows, uint16_t width) {
    room->plan.floorStyle = world::kFloorStyleHeightField;
    world::ImageMap& map = room->plan.floorHeightMap;
    map.width = width;
    map.height = static_cast<uint16_t>(rows.size());
    map.pixels = std::make_unique<uint32_t[]>(size_t{width} * rows.size());
    size_t i = 0;
    for (uint8_t grey : rows) {
      // The grey value goes into all three colour channels below a full top byte: 200 is 0xC8 and
      // becomes 0xFFC8C8C8. The channel order therefore cannot affect the heights read back.
      for (uint16_t x = 0; x < width; ++x) map.pixels[i++] = 0xFF000000u | grey * 0x010101u;
    }
  }
  float floorAt(float x, float z, float radius = 0.3f, Vector3* normal = nullptr, bool skip = false) const {
    return world::floorHeightAt(*room, x, z, radius, normal, skip);
  }
};

TEST(RoomFloorHeight, StairsRampBetweenTheFirstTwoPortalsAndStayLevelOverTheLastStep) {
  HeightsWorld w;
  // Rise 1 over 10 m: four steps of 2.5 m, the ramp 7.5 m long.
  w.stairs({0.0f, 0.0f, 2.0f}, {10.0f, 1.0f, 2.0f});
  EXPECT_FLOAT_EQ(w.floorAt(0.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(w.floorAt(3.75f, 2.0f), 0.5f);
  // Away from the middle line the height follows the straight distance from the first portal, not
  // x alone: the point is about 4.04 m away, and 4.04 / 7.5 gives about 0.539.
  EXPECT_FLOAT_EQ(w.floorAt(3.75f, 0.5f), 0.5f * std::sqrt(3.75f * 3.75f + 1.5f * 1.5f) / 3.75f);
  EXPECT_FLOAT_EQ(w.floorAt(7.5f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(w.floorAt(9.0f, 2.0f), 1.0f) << "the last step next to the second portal is level";
  EXPECT_FLOAT_EQ(w.floorAt(10.0f, 2.0f), 1.0f);
}

TEST(RoomFloorHeight, StairsHeightsAreMeasuredFromTheRoomBoxFloor) {
  HeightsWorld w;
  // With the box floor at 2, portals at y 2 and 3 must give heights 0 and 1; world coordinates
  // would give 2 and 3.
  w.room->plan.box.min.y = 2.0f;
  w.stairs({0.0f, 2.0f, 2.0f}, {10.0f, 3.0f, 2.0f});
  EXPECT_FLOAT_EQ(w.floorAt(0.0f, 2.0f), 0.0f);
  EXPECT_FLOAT_EQ(w.floorAt(9.0f, 2.0f), 1.0f);
}

TEST(RoomFloorHeight, OnlyAUnitOfThreeQuartersOfAStepOrMoreGetsTheSlopedNormal) {
  HeightsWorld w;
  w.stairs({0.0f, 0.0f, 2.0f}, {10.0f, 1.0f, 2.0f});  // steps of 2.5 m
  Vector3 n;
  // The limit is 0.75 * 2.5 = 1.875. A radius of 1.8 falls short and gets the upright normal,
  // while exactly 1.875 already gets the slope.
  w.floorAt(3.0f, 2.0f, 1.8f, &n);
  EXPECT_EQ(text(n), kUp);
  w.floorAt(3.0f, 2.0f, 1.875f, &n);
  // (-dx dy / L', L', -dz dy / L') with dx 10, dy 1, L' 7.5, made unit.
  const float len = std::sqrt(10.0f / 7.5f * 10.0f / 7.5f + 7.5f * 7.5f);
  EXPECT_NEAR(n.x, -10.0f / 7.5f / len, 1e-6f);
  EXPECT_NEAR(n.y, 7.5f / len, 1e-6f);
  EXPECT_FLOAT_EQ(n.z, 0.0f);
}

// A stairs room without two portals, or with a rise too small to leave a
// ramp, would read a missing portal or divide by zero: it is flat.
TEST(RoomFloorHeight, StairsWithoutARampAreFlatAtTheFirstPortal) {
  struct Case {
    const char* name;
    int portals;
    // Holds the second portal's y, not a difference: 0.6 equals the first portal's y and so makes
    // the rise zero.
    float riseOfSecond;
    float expected;
  };
  for (const Case& c : {Case{"no portal", 0, 0.0f, 0.0f}, Case{"one portal", 1, 0.0f, 0.6f},
                        Case{"no rise: one step, no ramp", 2, 0.6f, 0.6f}}) {
    HeightsWorld w;
    w.room->plan.floorStyle = world::kFloorStyleStairs;
    if (c.portals > 0) w.addPortal({0.0f, 0.6f, 2.0f});
    if (c.portals > 1) w.addPortal({10.0f, c.riseOfSecond, 2.0f});
    Vector3 n;
    for (float x : {0.0f, 4.0f, 9.0f}) {
      const float h = w.floorAt(x, 2.0f, 5.0f, &n);
      EXPECT_FLOAT_EQ(h, c.expected) << c.name << " at x " << x;
      EXPECT_EQ(text(n), kUp) << c.name;
    }
  }
}

TEST(RoomFloorHeight, OutsideTheRoomAPointStandsOnTheSillOfTheOpeningHoldingIt) {
  HeightsWorld w;
  w.room->plan.floorStyle = world::kFloorStyleStairs;
  world::PortalSide& side = w.addPortal({0.0f, 0.7f, 2.0f});  // one portal: flat at 0.7 inside
  side.openingBox.box = {{-1.0f, 0.0f, 1.0f}, {0.5f, 3.0f, 3.0f}};
  // The sill of 0.3 differs from both the inside floor of 0.7 and the fallback of 0, so the result
  // shows which rule answered.
  side.sill = 0.3f;
  EXPECT_FLOAT_EQ(w.floorAt(-0.5f, 2.0f), 0.3f);
  EXPECT_FLOAT_EQ(w.floorAt(-0.5f, 3.5f), 0.0f) << "outside, in no opening";
  EXPECT_FLOAT_EQ(w.floorAt(-0.05f, 3.5f), 0.7f) << "within the 0.1 margin counts as inside";
  EXPECT_FLOAT_EQ(w.floorAt(-0.5f, 3.5f, 0.3f, nullptr, true), 0.7f) << "skip: no outline test";
  EXPECT_FLOAT_EQ(w.floorAt(-1.0f, 2.0f), 0.0f) << "the opening box holds points strictly";
}

TEST(RoomFloorHeight, AHeightFieldReadsItsFirstRowAtTheFarZEdgeAndClampsIntoTheImage) {
  HeightsWorld w(8.0f, 4.0f, 8.0f);
  w.heightField({200, 128, 128, 50}, 4);
  w.room->plan.floorHeightMin = -10.0f;
  // Grey g gives 3g / 3 - 128, less the lowest point.
  EXPECT_NEAR(w.floorAt(4.0f, 7.9f), 72.0f + 10.0f, 1e-3f) << "far z edge: row 0";
  EXPECT_NEAR(w.floorAt(4.0f, 0.1f), -78.0f + 10.0f, 1e-3f) << "near edge: the last row";
  // Rows 1 and 2 are both 128, which maps to 0, so this point near the middle does not depend on
  // which of the two is sampled.
  EXPECT_NEAR(w.floorAt(4.0f, 4.5f), 0.0f + 10.0f, 1e-3f);
  EXPECT_NEAR(w.floorAt(-5.0f, 30.0f, 0.3f, nullptr, true), 82.0f, 1e-3f) << "clamped to row 0";
  EXPECT_NEAR(w.floorAt(50.0f, -30.0f, 0.3f, nullptr, true), -68.0f, 1e-3f) << "clamped to the last row";
  w.room->plan.floorCoarseness = 0.5f;
  // Only the sample is scaled: 72 * 0.5 = 36. The lowest point of -10 is subtracted unscaled,
  // giving 46 rather than 41.
  EXPECT_NEAR(w.floorAt(4.0f, 7.9f), 36.0f + 10.0f, 1e-3f) << "the coarseness scales the sample";
}

TEST(RoomFloorHeight, OtherFloorsAreLevelAtZero) {
  HeightsWorld w;
  // Starts with values no query would return, so the check below proves that the normal was
  // written.
  Vector3 n{9, 9, 9};
  EXPECT_EQ(w.floorAt(5.0f, 2.0f, 0.3f, &n), 0.0f);
  EXPECT_EQ(text(n), kUp);
}

TEST(RoomCeilingHeight, IsTheBoxHeightInsideAndMinusOneOutside) {
  HeightsWorld w(10.0f, 4.0f, 4.0f);
  w.room->plan.box.min.y = 1.0f;
  w.room->plan.box.max.y = 5.0f;
  Vector3 n;
  // The box runs from y 1 to 5, so the answer is the height 4, not the world coordinate 5. At x 12
  // the point is beyond the 10 m width and gives -1 unless the outline test is skipped.
  EXPECT_FLOAT_EQ(world::ceilingHeightAt(*w.room, 5.0f, 2.0f, &n, false), 4.0f);
  EXPECT_EQ(text(n), text({0.0f, -1.0f, 0.0f}));
  EXPECT_FLOAT_EQ(world::ceilingHeightAt(*w.room, 12.0f, 2.0f, &n, false), -1.0f);
  EXPECT_FLOAT_EQ(world::ceilingHeightAt(*w.room, 12.0f, 2.0f, &n, true), 4.0f);
}

TEST(RoomCeilingHeight, ARoomWithoutCeilingOrGeometryAnswersOneHundredEvenOutside) {
  for (bool noGeometry : {false, true}) {
    HeightsWorld w;
    if (noGeometry) {
      w.room->plan.roomFlags = world::kRoomNoGeometry;
    } else {
      w.room->plan.ceilingStyle = world::kCeilingNone;
    }
    EXPECT_FLOAT_EQ(world::ceilingHeightAt(*w.room, 5.0f, 2.0f, nullptr, false), 100.0f) << noGeometry;
    EXPECT_FLOAT_EQ(world::ceilingHeightAt(*w.room, -30.0f, 2.0f, nullptr, false), 100.0f) << noGeometry;
  }
}

// A grid over the room and a unit 2 m tall standing in one of its cells.
struct GroundWorld : HeightsWorld {
  StandOnUnits units;
  world::Voxel* cell = nullptr;
  const Vector3 point{5.2f, 2.0f, 2.2f};  // the unit's centre; its feet at 1.0

  // The grid has to be built before the cell is looked up, since cell points into the room's grid.
  // Tests then put unit ids straight into that cell.
  GroundWorld() {
    world::WallSegment wall;
    world::appendWallSegment(room->wallSegments, wall);
    world::buildVoxelGrid(*room);
    int32_t x, z, layer;
    world::voxelIndexAt(*room, point, x, z, layer, false);
    cell = &world::voxelAt(*room, x, z, layer);
  }
  // A block of that top under the point, registered in the point's cell.
  void addBlock(int32_t id, float top, bool standOn = true) {
    // The local box hangs from y -top to 0 and is moved up by top, so a block with a positive top
    // stands on y 0. Its sides span x 4.5 to 5.5 and z 1.5 to 2.5, which holds the point.
    const core::BoundingBox box{{-0.5f, -top, -0.5f}, {0.5f, 0.0f, 0.5f}};
    if (standOn) {
      units.addStandOn(id, box, translation({5.0f, top, 2.0f}));
    } else {
      // No box is stored here, so top has no effect and just documents the case at the call.
      units.add(id);
    }
    cell->units.push_back(id);
  }
  float ground() const { return world::groundHeightAt(*room, point, 2.0f, 1.0f, 0.3f, nullptr, false); }
};

TEST(RoomGroundHeight, AnObjectTopAtMostAQuarterOfTheUnitsHeightAboveItsFeetLiftsIt) {
  struct Case {
    const char* name;
    float top;
    float expected;
  };
  // Feet at 1.0 plus a quarter of the 2 m height gives a limit of 1.5, and the limit itself still
  // counts. A rejected top leaves the level floor at 0.
  for (const Case& c : {Case{"just below the quarter", 1.49f, 1.49f}, Case{"at the quarter", 1.5f, 1.5f},
                        Case{"above the quarter", 1.51f, 0.0f}, Case{"below the floor", -0.5f, 0.0f}}) {
    GroundWorld w;
    w.addBlock(7, c.top);
    EXPECT_FLOAT_EQ(w.ground(), c.expected) << c.name;
  }
}

TEST(RoomGroundHeight, TheHighestQualifyingTopWinsAndOthersAreIgnored) {
  GroundWorld w;
  // The winner is neither the first nor the last id in the cell, so taking either end of the list
  // would fail.
  w.addBlock(7, 0.8f);
  w.addBlock(8, 1.2f);
  w.addBlock(9, 1.4f, false);  // cannot be stood on
  w.addBlock(10, 1.7f);        // too high to step onto
  w.addBlock(11, 0.4f);
  EXPECT_FLOAT_EQ(w.ground(), 1.2f);
}

TEST(RoomGroundHeight, AnOrientedBoxIsHitOnTheFaceAboveThePoint) {
  GroundWorld w;
  // Turned a quarter about z and scaled 2: local x runs up, local y runs
  // toward -x. Local x from -0.2 to 0.3 becomes y from -0.4 to 0.6.
  const core::Matrix toRoom{{{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {5.2f, 0.5f, 2.2f, 1}}};
  w.units.addStandOn(7, {{-0.2f, -1.0f, -1.0f}, {0.3f, 1.0f, 1.0f}}, toRoom);
  w.cell->units.push_back(7);
  // The upper face lies at 0.5 + 2 * 0.3 = 1.1, within the step limit of 1.5. Ignoring the
  // rotation would put the top elsewhere.
  EXPECT_FLOAT_EQ(w.ground(), 1.1f);
}

TEST(RoomGroundHeight, TheFloorWinsOverALowerTopAndWritesTheNormal) {
  GroundWorld w;
  w.room->plan.floorStyle = world::kFloorStyleStairs;
  w.addPortal({0.0f, 0.9f, 2.0f});  // flat floor at 0.9
  w.addBlock(7, 0.5f);
  Vector3 n{9, 9, 9};
  EXPECT_FLOAT_EQ(world::groundHeightAt(*w.room, w.point, 2.0f, 1.0f, 0.3f, &n, false), 0.9f);
  EXPECT_EQ(text(n), kUp);
}

TEST(RoomGroundHeight, ARoomWithoutGridAnswersZero) {
  HeightsWorld w;
  w.room->plan.floorStyle = world::kFloorStyleStairs;
  w.addPortal({0.0f, 0.9f, 2.0f});
  // The flat floor here is at 0.9, so a result of 0 shows that the floor height is not used as a
  // fallback without a grid.
  EXPECT_EQ(world::groundHeightAt(*w.room, {5.0f, 2.0f, 2.0f}, 2.0f, 1.0f, 0.3f, nullptr, false), 0.0f);
}

TEST(RoomStartPoint, UsesThePlansPointOnlyWhenBothItsXAndZAreAtLeastOne) {
  struct Case {
    float x, z;
    float expectedX, expectedZ;
  };
  // The first case has z exactly 1, so the limit is inclusive. In the others one failing
  // coordinate discards both, and the start moves to the middle of the 8 by 8 box, (4, 4).
  for (const Case& c : {Case{3.0f, 1.0f, 3.0f, 1.0f}, Case{0.5f, 7.0f, 4.0f, 4.0f}, Case{7.0f, 0.9f, 4.0f, 4.0f},
                        Case{-1.0f, -1.0f, 4.0f, 4.0f}}) {
    HeightsWorld w(8.0f, 4.0f, 8.0f);
    w.heightField({200, 128, 128, 50}, 4);  // the start stands on the floor
    w.room->plan.playerStart[0] = c.x;
    // The plan's y must be ignored: the start takes its height from the floor at the chosen x and
    // z.
    w.room->plan.playerStart[1] = 33.0f;
    w.room->plan.playerStart[2] = c.z;
    float p[3];
    world::roomStartPoint(w.room, p);
    EXPECT_FLOAT_EQ(p[0], c.expectedX) << c.x << "," << c.z;
    EXPECT_FLOAT_EQ(p[2], c.expectedZ) << c.x << "," << c.z;
    EXPECT_FLOAT_EQ(p[1], w.floorAt(p[0], p[2], 1.0f, nullptr, true)) << c.x << "," << c.z;
    EXPECT_NE(p[1], 33.0f);
  }
}

TEST(CastRayInRoom, LeavesTheBoxFromInsideAndFromOutsideAfterEnteringIt) {
  HeightsWorld w(10.0f, 4.0f, 6.0f);
  struct Case {
    const char* name;
    float origin[3];
    float direction[3];
    bool hits;
    float expected[3];
  };
  // The slanted ray enters at x 0, z 4 and leaves through the z face at t = 6: x = -2 + 6 = 4, z =
  // 3 + 3 = 6. Its direction is not of unit length, so the cast must not rely on that.
  const Case cases[] = {
      {"inside, along x", {5, 2, 3}, {1, 0, 0}, true, {10, 2, 3}},
      {"inside, up", {5, 2, 3}, {0, 1, 0}, true, {5, 4, 3}},
      {"outside, through", {-5, 2, 3}, {1, 0, 0}, true, {10, 2, 3}},
      {"outside, slanted through", {-2, 2, 3}, {1, 0, 0.5f}, true, {4, 2, 6}},
      {"outside, passing above", {-5, 10, 3}, {1, 0, 0}, false, {}},
      {"outside, pointing away", {-5, 2, 3}, {-1, 0, 0}, false, {}},
      {"inside, no direction", {5, 2, 3}, {0, 0, 0}, false, {}},
  };
  for (const Case& c : cases) {
    float out[3] = {-99, -99, -99};
    ASSERT_EQ(world::castRayInRoom(w.room, c.origin, c.direction, out), c.hits) << c.name;
    // A miss has no expected point, so the empty entries in the table are never compared.
    if (!c.hits) continue;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << c.name << " axis " << i;
  }
}

TEST(CastRayInRoom, AnExitBelowTheFloorIsRaisedOntoIt) {
  // The box is 200 m high so that the origin at y 150 lies above the floor at 200 - 128 = 72. The
  // downward ray leaves the box at y 0 and is lifted to 72.
  HeightsWorld w(8.0f, 200.0f, 8.0f);
  w.heightField({200, 200, 200, 200}, 4);  // 72 above the box floor everywhere
  const float origin[3] = {4, 150, 4};
  const float down[3] = {0, -1, 0};
  float out[3];
  ASSERT_TRUE(world::castRayInRoom(w.room, origin, down, out));
  EXPECT_NEAR(out[1], 72.0f, 1e-3f);
  const float up[3] = {0, 1, 0};
  ASSERT_TRUE(world::castRayInRoom(w.room, origin, up, out));
  EXPECT_FLOAT_EQ(out[1], 200.0f) << "above the floor nothing changes";
}

TEST(BoxTestsXZ, ContainmentIsStrictAndANegativeInsetWidens) {
  const core::BoundingBox box{{0, 0, 0}, {4, 1, 2}};
  struct Case {
    float x, z, inset;
    bool inside;
  };
  // The inset moves the edges inward: with 0.5 the left limit is x 0.5, so 0.5 fails and 0.6
  // passes. With -0.1 the limit moves out to -0.1, which lets -0.05 in.
  for (const Case& c : {Case{2, 1, 0, true}, Case{0, 1, 0, false}, Case{4, 1, 0, false}, Case{2, 2, 0, false},
                        Case{-0.05f, 1, -0.1f, true}, Case{-0.1f, 1, -0.1f, false}, Case{0.5f, 1, 0.5f, false},
                        Case{0.6f, 1, 0.5f, true}, Case{2, 50, 0, false}}) {
    EXPECT_EQ(world::boxContainsPointXZ(box, c.x, c.z, c.inset), c.inside) << c.x << "," << c.z << " " << c.inset;
  }
  // y plays no part.
  EXPECT_TRUE(world::boxInsideBoxXZ(box, {{1, -5, 0.5f}, {3, 9, 1.5f}}));
  // Starting from a box that fits, these four cases move one side at a time onto the outer edge,
  // so a comparison that allowed touching would show up by itself.
  EXPECT_FALSE(world::boxInsideBoxXZ(box, {{0, 0, 0.5f}, {3, 1, 1.5f}})) << "touching min x";
  EXPECT_FALSE(world::boxInsideBoxXZ(box, {{1, 0, 0.5f}, {4, 1, 1.5f}})) << "touching max x";
  EXPECT_FALSE(world::boxInsideBoxXZ(box, {{1, 0, 0}, {3, 1, 1.5f}})) << "touching min z";
  EXPECT_FALSE(world::boxInsideBoxXZ(box, {{1, 0, 0.5f}, {3, 1, 2}})) << "touching max z";
}

}  // namespace
