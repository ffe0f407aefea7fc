// Furnishing a room from placement entries, from a set terrain channel
// state: the chance draw, explicit positions, the door's sides, free cells,
// the controls handed over, and the rotations of placements and columns.
#include "world/population/object_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "database/dbase.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/terrain_channel.h"
#include "world/language/style_block.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"
#include "world/rooms/voxel_grid.h"

namespace {

using world_testing::describe;
using world_testing::terrainDrawsFrom;
using world_testing::terrainDrawsSince;
using world_testing::terrainState;

constexpr float kPi = std::numbers::pi_v<float>;

// Unit types: where they go, where in the room, how they turn, how high.
constexpr int32_t kChest = 20;   // floor, centre of the room, no turn, 0.5 up
constexpr int32_t kTorch = 21;   // wall, centre of the room, aligned with the wall, 1.5 up
constexpr int32_t kRug = 22;     // floor, in front of a door, no turn
constexpr int32_t kLamp = 23;    // ceiling, in front of a door, no turn
constexpr int32_t kBanner = 24;  // beside a door on its left only, no turn, 2.0 up
constexpr int32_t kBell = 25;    // ceiling, centre of the room: not for doors

// Both sides use these bits: an entry asks for a place with them and a unit type lists the places
// it takes. They are matched against each other before a position is chosen.
constexpr uint32_t kFloor = 0x2, kCeiling = 0x8, kWall = 0x20, kPortalLeft = 0x40, kContained = 0x200,
                   kAny = 0x10000000;

// Gives each test one room with a grid, a style block to fill and one door side. Requests made
// while placing are collected in recorded_ and compared as text.
class ObjectPlacement : public testing::Test {
 protected:
  void SetUp() override {
    addType(kChest, kFloor, 0x20, world::kOrientNone, 0.5f);
    addType(kTorch, kWall, 0x20, world::kOrientWallAligned, 1.5f);
    addType(kRug, kFloor, 0x8, world::kOrientNone, 0.0f);
    addType(kLamp, kCeiling, 0x8, world::kOrientNone, 0.0f);
    addType(kBanner, kPortalLeft, 0x2, world::kOrientNone, 2.0f);
    addType(kBell, kCeiling, 0x20, world::kOrientNone, 0.0f);

    room_.plan.instanceIndex = 2;
    room_.plan.roomId = 7;
    // The room is 10 by 3 by 8 m, and the outer box is half a metre larger in x and z, the wall
    // thickness that the door side below also uses.
    room_.plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 3.0f, 8.0f}};
    room_.plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {10.5f, 3.0f, 8.5f}};
    room_.plan.storeys = 1;
    // Trim numbers start at 1 while the array starts at 0, hence the subtraction. This width of
    // 0.25 is part of the half metre kept between the opening and anything placed beside it.
    room_.plan.trims[world::kTrimArchVertical - 1].sizes[0] = 0.25f;
    // Walls by index with their inward normals: x = 0, z = 8, x = 10, z = 0.
    const core::Vector3 normals[4] = {{1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 1}};
    for (const core::Vector3& n : normals) {
      world::WallSegment w;
      w.inwardNormal = n;
      world::appendWallSegment(room_.wallSegments, w);
    }
    // Built after the boxes, storeys and walls are set, because the grid describes the room as it
    // stands at this moment.
    world::buildVoxelGrid(room_);

    // A 2 m opening in the wall at z = 0, 0.5 m thick; the side names wall 0
    // (normal +x) so that a turn by its wall shows.
    side_.wallIndex = 0;
    side_.wallDirection = {1, 0, 0};
    side_.wallAcross = {0, 0, -1};
    side_.wallNormal = {0, 0, 1};
    side_.innerFace = {{4, 0, 0}, {6, 2.5f, 0}};
    side_.outerFace = {{4, 0, -0.5f}, {6, 2.5f, -0.5f}};
    // The bottom at 0.25 is the base height for things placed at this door: a torch with a height
    // of 1.5 ends up at 1.75. The top at 2.5 is what ceiling entries hang from.
    side_.ownBox.box = {{4, 0.25f, -0.5f}, {6, 2.5f, 0}};
    world_testing::setTerrainState(12345);
  }
  // The unit types live in a global database, not in the fixture. They are freed here so that
  // types from one test do not carry over into the next.
  void TearDown() override { database::gDatabase().freeDatabase(); }

  // Stores the record at the index equal to its id. The record is allocated here and left to the
  // database, which TearDown() empties.
  static void addType(int32_t id, uint32_t placement, uint32_t position, uint32_t orientation, float height) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->roomplacement = placement;
    record->roomposition = position;
    record->roomorientation = orientation;
    record->preferedheight = height;
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  }
  // The list holds pointers, so the returned reference stays valid while further entries are
  // added. It must not be used once the block has been cleared.
  world::PlacementEntry& add(int32_t type, uint32_t placement, float chance = 1.0f, int32_t scriptId = -1) {
    auto* entry = new world::PlacementEntry;
    entry->unitType = type;
    entry->placement = placement;
    entry->chance = chance;
    entry->scriptId = scriptId;
    core::appendToPtrArray(block_.placements, entry);
    return *entry;
  }
  // Turns an entry into one with an explicit position. Without hasPosition set, the coordinates
  // would not mark it as such.
  static void at(world::PlacementEntry& entry, core::Vector3 p, core::Vector3 r = {}) {
    entry.hasPosition = 1;
    entry.position[0] = p.x;
    entry.position[1] = p.y;
    entry.position[2] = p.z;
    entry.rotation[0] = r.x;
    entry.rotation[1] = r.y;
    entry.rotation[2] = r.z;
  }
  // Builds the request expected for something placed in this room; 2 and 7 repeat the instance
  // index and room id given in SetUp() and must change with them.
  world::UnitRequest inRoom(int32_t type, core::Vector3 p, core::Vector3 r, uint8_t mode, uint8_t flag,
                            int32_t placementId) const {
    world::UnitRequest q;
    q.unitTypeId = type;
    q.dungeonIndex = 2;
    q.roomId = 7;
    q.position = p;
    q.rotation = r;
    q.mode = mode;
    q.flag = flag;
    q.placementId = placementId;
    return q;
  }
  std::vector<std::string> placed() const {
    std::vector<std::string> out;
    for (const world::UnitRequest& r : recorded_.requests) out.push_back(describe(r));
    return out;
  }

  world_testing::RecordedRequests recorded_;
  world::Room room_{2, 7};
  world::StyleBlock block_;
  world::PortalSide side_;
};

// Entries with explicit positions need no further random values, so three entries use exactly
// three draws. A rejected entry uses its draw as well, which keeps the later ones in step.
TEST_F(ObjectPlacement, EveryEntryDrawsItsChanceFirst) {
  for (uint32_t state : {1u, 777u, 40000u, 123456789u, 987654321u}) {
    SCOPED_TRACE(state);
    recorded_.requests.clear();
    block_.clearStyleBlock();
    at(add(kChest, kFloor, 1.0f, 1), {1, 0, 1});
    at(add(kChest, kFloor, 0.0f, 2), {2, 0, 2});
    at(add(kChest, kFloor, 0.5f, 3), {3, 0, 3});
    world_testing::setTerrainState(state);
    // Lists the coming draws without moving the channel on; otherwise the count checked after
    // placing would be more than 3.
    const std::vector<float> u = terrainDrawsFrom(state, 3);
    world::placeObjectList(block_, room_, nullptr);
    EXPECT_EQ(terrainDrawsSince(state), 3) << "one draw an entry, and nothing else";
    std::vector<int32_t> ids;
    for (const world::UnitRequest& r : recorded_.requests) ids.push_back(r.placementId);
    std::vector<int32_t> expected{1};
    // An entry is placed when its draw is not above its chance. A chance of 1 therefore passes
    // with each draw, and a chance of 0 only with a draw of exactly 0.
    if (u[1] <= 0.0f) expected.push_back(2);
    if (u[2] <= 0.5f) expected.push_back(3);
    EXPECT_EQ(ids, expected);
  }
}

TEST_F(ObjectPlacement, AnExplicitPositionIgnoresTheFlagsButTheMode) {
  struct Case {
    uint32_t flags;
    uint8_t mode;
  };
  // Mode is 1 just when the floor bit is set, also when it is combined with the ceiling bit. The
  // torch takes walls only, yet it is placed for all four words: with an explicit position the
  // flags are not matched against the type.
  const Case cases[] = {{kFloor, 1}, {kWall, 0}, {kAny, 0}, {kCeiling | kFloor, 1}};
  // The same result is expected with and without a door, since an explicit position leaves nothing
  // for the door to decide.
  const world::PortalSide* sides[] = {nullptr, &side_};
  for (const world::PortalSide* side : sides) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.flags);
      recorded_.requests.clear();
      block_.clearStyleBlock();
      at(add(kTorch, c.flags, 1.0f, 9), {2, 0.5f, 3}, {0, 1, 0});
      const uint32_t state = terrainState();
      world::placeObjectList(block_, room_, side);
      EXPECT_EQ(placed(), std::vector<std::string>{describe(inRoom(kTorch, {2, 0.5f, 3}, {0, 1, 0}, c.mode, 1, 9))});
      EXPECT_EQ(terrainDrawsSince(state), 1);
    }
  }
}

TEST_F(ObjectPlacement, ExternalAndContainedEntriesGoOutsideEveryRoom) {
  at(add(kChest, kFloor), {-5, 0, 1}, {0, 2, 0});
  at(add(kChest, kFloor), {5, 1, 4});  // inside the room: nothing asked
  add(kChest, kContained, 1.0f, 4);
  // The indices follow the order of the add calls. The third entry is not marked external; its
  // contained flag alone takes it out of the room.
  block_.placements.items[0]->external = 1;
  block_.placements.items[1]->external = 1;
  world::placeObjectList(block_, room_, nullptr);
  // The request names no room: dungeonIndex and roomId keep their defaults, while position,
  // rotation, flag and reason are filled in. The point x = -5 lies beyond the outer box, which
  // starts at -0.5.
  world::UnitRequest outside;
  outside.unitTypeId = kChest;
  outside.position = {-5, 0, 1};
  outside.rotation = {0, 2, 0};
  outside.flag = 1;
  outside.reason = 6;
  // For a contained entry only the unit type is set. Even the script id 4 given above is not
  // passed on as a placementId.
  world::UnitRequest held;
  held.unitTypeId = kChest;
  EXPECT_EQ(placed(), (std::vector<std::string>{describe(outside), describe(held)}));
}

TEST_F(ObjectPlacement, AWallEntryAtADoorGoesLeftOrRightAboutEquallyOften) {
  add(kTorch, kWall, 1.0f, 5);
  int lefts = 0, rights = 0;
  constexpr int kStates = 400;
  for (int k = 0; k < kStates; ++k) {
    // Each round has a different fixed state, so the counts are the same on each run and the test
    // cannot fail by chance.
    const uint32_t state = 1000u + 7919u * static_cast<uint32_t>(k);
    world_testing::setTerrainState(state);
    recorded_.requests.clear();
    world::placeObjectList(block_, room_, &side_);
    ASSERT_EQ(recorded_.requests.size(), 1u);
    // Draw 0 is the entry's chance, so the side is decided by draw 1, with the lower half meaning
    // left.
    const bool left = terrainDrawsFrom(state, 2)[1] < 0.5f;
    // Half a metre (the arch trim and the gap) beyond the outer face's end,
    // on the wall's face, at the side's base height plus the type's height.
    const float x = left ? 3.5f : 6.5f;
    EXPECT_EQ(describe(recorded_.requests[0]), describe(inRoom(kTorch, {x, 1.75f, 0}, {0, kPi / 2, 0}, 0, 0, 5)));
    (left ? lefts : rights)++;
  }
  // The bound is 160 of 400 for each side, well below the even share of 200, so it catches a
  // lopsided choice without requiring an exact split.
  EXPECT_GT(lefts, kStates * 2 / 5);
  EXPECT_GT(rights, kStates * 2 / 5);
}

TEST_F(ObjectPlacement, FloorAndCeilingEntriesAtADoorFillItsOpening) {
  add(kRug, kFloor, 1.0f, 6);
  add(kLamp, kCeiling, 1.0f, 7);
  const uint32_t state = terrainState();
  // Three draws for each of the two entries: the chance, then x and z inside the opening.
  const std::vector<float> u = terrainDrawsFrom(state, 6);
  world::placeObjectList(block_, room_, &side_);
  // Rug: chance, x, z; lamp: chance, x, z.
  const core::Vector3 rug{4 + u[1] * 2, 0.25f, -0.5f + u[2] * 0.5f};
  // Both spread over the whole opening, x from 4 to 6 and z from -0.5 to 0. The rug lies at the
  // bottom, 0.25, and the lamp hangs 1 m below the top, 2.5 - 1 = 1.5.
  const core::Vector3 lamp{4 + u[4] * 2, 1.5f, -0.5f + u[5] * 0.5f};
  EXPECT_EQ(placed(), (std::vector<std::string>{describe(inRoom(kRug, rug, {}, 1, 0, 6)),
                                                describe(inRoom(kLamp, lamp, {}, 0, 0, 7))}));
  EXPECT_EQ(terrainDrawsSince(state), 6);
}

// Kept as it stands: a floor or ceiling entry whose type is not for the
// front of a door ends that door's list, though later entries could be placed.
TEST_F(ObjectPlacement, AFloorOrCeilingEntryNotForADoorEndsTheDoorsList) {
  // One type for each branch, floor and ceiling. Both are meant for the centre of the room and
  // lack the position bit for the front of a door.
  for (int32_t blocking : {kChest, kBell}) {
    SCOPED_TRACE(blocking);
    recorded_.requests.clear();
    // Empties the controls along with the placements; otherwise the second pass would hand over
    // two triples instead of the one expected below.
    block_.clearStyleBlock();
    add(blocking, blocking == kChest ? kFloor : kCeiling);
    // This entry and the banner after it could both be placed at a door, so an empty result shows
    // that the list really ended at the first one.
    at(add(kChest, kFloor, 1.0f, 8), {1, 0, 1});
    add(kBanner, kPortalLeft);
    core::appendToArray(block_.controls, world::ControlTriple{3, 4, -1});
    const uint32_t state = terrainState();
    world::placeObjectList(block_, room_, &side_);
    EXPECT_TRUE(recorded_.requests.empty());
    // The first entry draws its chance before its type is looked at. The later entries are not
    // reached and draw nothing.
    EXPECT_EQ(terrainDrawsSince(state), 1) << "only the first entry's chance";
    EXPECT_EQ(room_.controls, (std::vector<world::RoomControl>{{3, 4, -1}})) << "the controls are still handed over";
  }
  // The room's own list goes on past the same entry.
  recorded_.requests.clear();
  block_.clearStyleBlock();
  add(kBell, kCeiling);
  at(add(kChest, kFloor, 1.0f, 8), {1, 0, 1});
  world::placeObjectList(block_, room_, nullptr);
  // The bell takes a free cell and the chest its explicit position. Index 1 being the chest shows
  // that the loop went on after the bell.
  ASSERT_EQ(recorded_.requests.size(), 2u);
  EXPECT_EQ(recorded_.requests[1].placementId, 8);
}

// The banner's type takes a single place, left of a door. Both entries end up with that word, the
// first because ceiling shares no bit with it, the second because asking for any place hands the
// choice to the type.
TEST_F(ObjectPlacement, AFlagTheTypeDoesNotTakeGivesWayToOneOfItsOwn) {
  add(kBanner, kCeiling, 1.0f, 1);            // no shared bit
  add(kBanner, kAny | kPortalLeft, 1.0f, 2);  // shares one, but asks for any
  const uint32_t state = terrainState();
  world::placeObjectList(block_, room_, &side_);
  // Left of the opening: x = 4 - 0.5 = 3.5, and y is the door's base of 0.25 plus the type's
  // height of 2.
  const world::UnitRequest left = inRoom(kBanner, {3.5f, 2.25f, 0}, {}, 0, 0, 1);
  world::UnitRequest second = left;
  second.placementId = 2;
  EXPECT_EQ(placed(), (std::vector<std::string>{describe(left), describe(second)}));
  // One chance for each entry makes two. A draw to choose among several bits would be a third
  // kind, and it is left out when there is nothing to choose.
  EXPECT_EQ(terrainDrawsSince(state), 2) << "a one-bit word is taken without a draw";
}

// Each entry uses three draws, the chance and then x and z within its cell, so the entries start
// at draws 0, 3 and 6. The height is never random.
TEST_F(ObjectPlacement, TheRoomsOwnEntriesTakeAFreeCell) {
  add(kChest, kFloor, 1.0f, 3);
  add(kTorch, kWall, 1.0f, 4);
  add(kBell, kCeiling, 1.0f, 5);
  const uint32_t state = terrainState();
  const std::vector<float> u = terrainDrawsFrom(state, 9);
  world::placeObjectList(block_, room_, nullptr);
  ASSERT_EQ(recorded_.requests.size(), 3u);
  // All ask for the centre of the room, a cell found without a draw.
  const int32_t nx = room_.voxelCounts[0], nz = room_.voxelCounts[1];
  // The middle cell on the lowest storey, with integer division: 5 cells along x would give index
  // 1 + 3 = 4. All three entries get this same cell, so placing one does not use the cell up for
  // the next.
  const world::BoundingBox cell = world::voxelAt(room_, 1 + (nx + 1) / 2, 1 + (nz + 1) / 2, 0).box;
  const world::UnitRequest& chest = recorded_.requests[0];
  EXPECT_EQ(describe(chest), describe(inRoom(kChest,
                                             {cell.min.x + u[1] * (cell.max.x - cell.min.x), cell.min.y + 0.5f,
                                              cell.min.z + u[2] * (cell.max.z - cell.min.z)},
                                             {}, 1, 0, 3)));
  const world::UnitRequest& torch = recorded_.requests[1];
  EXPECT_FLOAT_EQ(torch.position.x, cell.min.x + u[4] * (cell.max.x - cell.min.x));
  EXPECT_FLOAT_EQ(torch.position.y, cell.min.y + 1.5f);
  EXPECT_EQ(torch.mode, 0);
  // In the room a wall entry sends flag 1, while the same torch beside a door is sent with flag 0.
  EXPECT_EQ(torch.flag, 1);
  EXPECT_EQ(torch.placementId, 4);
  // A ceiling entry hangs 1 m below the top of its cell.
  EXPECT_EQ(describe(recorded_.requests[2]),
            describe(inRoom(kBell,
                            {cell.min.x + u[7] * (cell.max.x - cell.min.x), cell.max.y - 1.0f,
                             cell.min.z + u[8] * (cell.max.z - cell.min.z)},
                            {}, 0, 0, 5)));
  EXPECT_EQ(terrainDrawsSince(state), 9);

  // A room without a grid has no free cell: the entries are skipped.
  recorded_.requests.clear();
  // With both counts at zero the search has no cell to return. The entries must then be dropped,
  // not placed at some default position.
  room_.voxelCounts[0] = room_.voxelCounts[1] = 0;
  world::placeObjectList(block_, room_, nullptr);
  EXPECT_TRUE(recorded_.requests.empty());
}

TEST_F(ObjectPlacement, AnEmptyListStillReplacesTheRoomsControls) {
  // Old controls of a different length and content, so that appending to them or overwriting only
  // some of them would show.
  room_.controls = {{9, 9, 9}, {8, 8, 8}};
  world::placeObjectList(block_, room_, nullptr);
  EXPECT_TRUE(room_.controls.empty());
  core::appendToArray(block_.controls, world::ControlTriple{1, 2, -1});
  core::appendToArray(block_.controls, world::ControlTriple{1, 2, 3});
  world::placeObjectList(block_, room_, &side_);
  // The triples are copied in order and as they are. The two share their first two values and must
  // still both arrive, so nothing is merged.
  EXPECT_EQ(room_.controls, (std::vector<world::RoomControl>{{1, 2, -1}, {1, 2, 3}}));
}

// Flags are tested in the order none, random, aligned, perpendicular, and the first match ends the
// search. With none set, or only an unknown one such as 32, the yaw is 0.
TEST(PlacementYaw, TheFirstOrientationFlagSetDecides) {
  struct Case {
    uint32_t flags;
    core::Vector3 normal;
    float yaw;
  };
  // Aligned treats opposite walls alike, so normals of +x and -x both give a quarter turn.
  // Perpendicular follows the direction of the normal, as atan2(x, z) would: +x gives pi / 2, -x
  // gives -pi / 2 and -z gives pi.
  const Case cases[] = {
      {world::kOrientNone | world::kOrientRandom, {1, 0, 0}, 0.0f},
      {world::kOrientNone | world::kOrientWallAligned, {1, 0, 0}, 0.0f},
      {world::kOrientWallAligned, {0, 0, -1}, 0.0f},
      {world::kOrientWallAligned, {1, 0, 0}, kPi / 2},
      {world::kOrientWallAligned, {-1, 0, 0}, kPi / 2},
      {world::kOrientWallAligned | world::kOrientWallPerpendicular, {0, 0, 1}, 0.0f},
      {world::kOrientWallPerpendicular, {0, 0, -1}, kPi},
      {world::kOrientWallPerpendicular, {0, 0, 1}, 0.0f},
      {world::kOrientWallPerpendicular, {1, 0, 0}, kPi / 2},
      {world::kOrientWallPerpendicular, {-1, 0, 0}, -kPi / 2},
      {0, {1, 0, 0}, 0.0f},
      {32, {1, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " normal " << c.normal.x << " " << c.normal.z);
    world::WallSegment wall;
    wall.inwardNormal = c.normal;
    // Filled with 9 so that the checks on x and z show that the function overwrites the whole
    // vector and not just the yaw.
    core::Vector3 r{9, 9, 9};
    world_testing::setTerrainState(5);
    world::pickPlacementYaw(r, c.flags, &wall);
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_NEAR(r.y, c.yaw, 1e-6f);
    EXPECT_EQ(r.z, 0.0f);
    // Holds for the row with none and random together as well: the earlier flag wins before the
    // random branch can draw.
    EXPECT_EQ(terrainDrawsSince(5), 0);
  }
  core::Vector3 r{};
  world_testing::setTerrainState(5);
  // Random comes before aligned and needs no wall, so a null one is accepted. One draw is spread
  // over a full turn from -pi to pi.
  world::pickPlacementYaw(r, world::kOrientRandom | world::kOrientWallAligned, nullptr);
  EXPECT_FLOAT_EQ(r.y, -kPi + terrainDrawsFrom(5, 1)[0] * 2 * kPi);
  world::pickPlacementYaw(r, world::kOrientWallPerpendicular, nullptr);
  EXPECT_NEAR(r.y, kPi / 2, 1e-6f) << "no wall: as a wall without a normal";
}

TEST(ColumnRotations, EachDrawsInItsOrder) {
  const uint32_t state = 4242;
  const std::vector<float> u = terrainDrawsFrom(state, 3);
  // randomInt rounds the scaled draw to the nearest whole step.
  auto quarter = [](float draw) { return std::trunc(draw * 3.0f + 0.5f) * (kPi / 2); };
  core::Vector3 r{};

  world_testing::setTerrainState(state);
  world::randomQuarterTurn(r);
  EXPECT_FLOAT_EQ(r.y, quarter(u[0]));
  EXPECT_EQ(r.x, 0.0f);

  struct Style {
    uint32_t flags;
    float yaw;
    int64_t draws;
  };
  // With 8 and 4 both set, 8 decides and gives a free turn from 0 to 2 pi. Styles 4 and 16 take
  // quarter turns, and style 2 has no turn and must not touch the channel.
  const Style bases[] = {{8 | 4, u[0] * 2 * kPi, 1}, {4, quarter(u[0]), 1}, {16, quarter(u[0]), 1}, {2, 0.0f, 0}};
  for (const Style& s : bases) {
    SCOPED_TRACE(s.flags);
    world_testing::setTerrainState(state);
    world::randomStyleYaw(s.flags, r);
    EXPECT_FLOAT_EQ(r.y, s.yaw);
    EXPECT_EQ(terrainDrawsSince(state), s.draws);
  }

  world::Room room;
  room.plan.box = {{0, 0, 0}, {6, 4, 6}};
  room.plan.columnRadius = 0.5f;
  room.plan.columnCoarseness = 0.4f;  // r = 0.5 / 2 * 0.4 = 0.1
  // The lean about x and then z is drawn before the turn, so the yaw always uses the third value.
  // Style 8 alone turns by eighths here, 0 to 7 steps of pi / 4, but freely when 2 is set with it.
  // Style 1 draws the two leans and no turn.
  const Style shafts[] = {{2 | 8, u[2] * 2 * kPi, 3},
                          {4, quarter(u[2]), 3},
                          {16, quarter(u[2]), 3},
                          {8, std::trunc(u[2] * 7.0f + 0.5f) * (kPi / 4), 3},
                          {1, 0.0f, 2}};
  for (const Style& s : shafts) {
    SCOPED_TRACE(s.flags);
    world_testing::setTerrainState(state);
    world::columnTilt(room, s.flags, r);
    // The lean lies between -r and r; with r = 0.1 a draw of 0.5 leaves the column upright about
    // that axis.
    EXPECT_FLOAT_EQ(r.x, -0.1f + u[0] * 0.2f);
    EXPECT_FLOAT_EQ(r.z, -0.1f + u[1] * 0.2f);
    EXPECT_FLOAT_EQ(r.y, s.yaw);
    EXPECT_EQ(terrainDrawsSince(state), s.draws);
  }
}

TEST(ColumnRotations, AColumnOfAWallRowLeansWithTheWall) {
  world::Room room;
  room.plan.wallSlope = 0.05f;
  struct Case {
    bool positiveX, positiveZ, alongX;
    core::Vector3 rotation;
  };
  // A row along x leans about x and any other row about z, by the wall's slope with a sign that
  // depends on the side. The last two cases differ only in positiveZ, and it alone reverses the
  // lean.
  const Case cases[] = {{true, false, true, {0.05f, 0, 0}},
                        {false, true, true, {-0.05f, 0, 0}},
                        {true, true, false, {0, 0, 0.05f}},
                        {true, false, false, {0, 0, -0.05f}}};
  for (const Case& c : cases) {
    // The 9s have to disappear from all three components: the axis that does not lean and the yaw
    // are set to 0, not left as they were.
    core::Vector3 r{9, 9, 9};
    world::wallSlopeTilt(room, c.positiveX, c.positiveZ, c.alongX, r);
    EXPECT_EQ(r.x, c.rotation.x);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, c.rotation.z);
  }
}

}  // namespace
