// Grid arithmetic, wall codes and exit requests of the level generators.
#include <gtest/gtest.h>

#include <set>

#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/portal_spec.h"
#include "world/portals/portal.h"
#include "world/rooms/room.h"

namespace {

using world_testing::setTerrainState;

// Wall codes run 0 to 3, and the opposite is two steps round: 1 gives 3, 3 gives 1. Lengths divide
// by the cell size and drop the fraction, so 23.9 / 8 = 2.99 gives 2, and -9 / 8 = -1.125 gives -1
// where a floor would give -2.
TEST(LevelGrid, CellsAndWallCodes) {
  EXPECT_EQ(world::metresToCells(8.0f, 23.9f), 2);
  EXPECT_EQ(world::metresToCells(8.0f, 24.0f), 3);
  EXPECT_EQ(world::metresToCells(8.0f, -9.0f), -1) << "toward zero";
  // A code outside 0 to 3 gets -1 as its opposite but 0 as its wall, so the wall result cannot
  // tell a bad code from a real 0.
  struct Case {
    int32_t code, opposite, wall;
  } cases[] = {{0, 2, 0}, {1, 3, 1}, {2, 0, 2}, {3, 1, 3}, {4, -1, 0}, {-1, -1, 0}, {7, -1, 0}, {-8, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(world::oppositeDirection(c.code), c.opposite) << c.code;
    EXPECT_EQ(world::wallOfDirection(c.code), c.wall) << c.code;
  }
}

// Walls 0 and 2 run along z and walls 1 and 3 along x, so the wall code decides which side of the
// size is cut into cells.
TEST(LevelGrid, SlotDrawsStayInsideTheWall) {
  const core::Vector3 size{40.0f, 4.0f, 24.0f};
  std::set<int32_t> onZ, onX;
  // Setting the terrain state before the draws makes each run repeat exactly, and a thousand
  // states give every allowed slot ample chance to appear.
  for (uint32_t state = 1; state <= 1000; ++state) {
    setTerrainState(state * 7919u);
    onZ.insert(world::randomSlotOnWall(0, 8.0f, size));  // 24 m: three cells
    onX.insert(world::randomSlotOnWall(3, 8.0f, size));  // 40 m: five cells
  }
  // Comparing whole sets checks both the range and the coverage: slot 0 must not be drawn, and
  // each other slot must turn up at least once.
  EXPECT_EQ(onZ, (std::set<int32_t>{1, 2}));
  EXPECT_EQ(onX, (std::set<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(world::randomSlotOnWall(4, 8.0f, size), -1);
  EXPECT_EQ(world::middleSlotOnWall(2, 8.0f, size), 1);
  // The cell count is rounded before it is halved: 44 / 8 = 5.5 becomes 6, then 3. Truncating
  // first would give 5 and then 2.
  EXPECT_EQ(world::middleSlotOnWall(1, 8.0f, {44.0f, 4.0f, 8.0f}), 3) << "5.5 cells round to 6";
  EXPECT_EQ(world::middleSlotOnWall(-1, 8.0f, size), -1);
}

TEST(LevelGrid, RandomDirectionsNeverLeadBackAndFreeWallsAreFree) {
  world::PortalSpecList specs{16};
  for (uint32_t state = 1; state <= 400; ++state) {
    setTerrainState(state * 104729u);
    // Direction 1 came from the side of its opposite, 3, so 3 is the one result ruled out.
    const int32_t d = world::randomDirectionNotBack(1);
    EXPECT_TRUE(d >= 0 && d <= 3 && d != 3) << d;
  }
  world::addPortalSpec(specs, 1, 0, 0, 1.7f, 2.5f, 0.2f, 1, -1.0f);
  world::addPortalSpec(specs, 3, 0, 0, 1.7f, 2.5f, 0.2f, 1, -1.0f);
  std::set<int32_t> picked;
  for (uint32_t state = 1; state <= 400; ++state) {
    setTerrainState(state * 15485863u);
    picked.insert(world::pickFreeWall(0, specs));
  }
  // Walls 1 and 3 are taken by the list and wall 0 by the argument, although no spec names it yet.
  // That leaves 2 for every state.
  EXPECT_EQ(picked, (std::set<int32_t>{2}));
  world::addPortalSpec(specs, 0, 0, 0, 1.7f, 2.5f, 0.2f, 1, -1.0f);
  // The terrain state is saved to show that a search with no free wall returns before drawing, so
  // later draws are not shifted.
  const uint32_t before = world_testing::terrainState();
  EXPECT_EQ(world::pickFreeWall(2, specs), -1) << "all four used";
  EXPECT_EQ(world_testing::terrainState(), before) << "no draw";
}

TEST(LevelGrid, ExitRequestsTakeTheirValuesAndDrawANonPositiveBase) {
  world::PortalSpecList specs{16};
  for (uint32_t state = 1; state <= 200; ++state) {
    setTerrainState(state * 48271u);
    // The base height of -1 asks for a random one. The range check below therefore tests the drawn
    // value, not the argument.
    world::addPortalSpec(specs, 2, 3, 1, 1.5f, 2.25f, -1.0f, 8, 0.3f);
    const float base = specs.items[specs.count - 1].baseHeight;
    EXPECT_TRUE(base >= 0.05f && base <= 0.4f) << base;
  }
  const uint32_t before = world_testing::terrainState();
  world::addPortalSpec(specs, 2, 3, 1, 1.5f, 2.25f, 0.0f, 8, 0.3f);
  EXPECT_EQ(world_testing::terrainState(), before) << "a base of 0 is kept";
  // This reference points into the list's own storage, so it is taken after the last append.
  const world::PortalSpec& s = specs.items[specs.count - 1];
  EXPECT_EQ(s.baseHeight, 0.0f);
  EXPECT_EQ(s.wall, 2);
  EXPECT_EQ(s.slot, 3);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.width, 1.5f);
  EXPECT_EQ(s.height, 2.25f);
  EXPECT_EQ(s.openingKind, 8);
  // The single trim argument is spread over every entry of trimWidths.
  for (float w : s.trimWidths) EXPECT_EQ(w, 0.3f);
  // Both ids stay -1 at this stage because a request is made before its room and portal exist.
  EXPECT_EQ(s.portalId, -1);
  EXPECT_EQ(s.roomId, -1);
  world::PortalSpec copy;
  world::copyPortalSpec(copy, s);
  EXPECT_EQ(copy.trimWidths[2], 0.3f);
  EXPECT_EQ(copy.slot, 3);
  // The reset runs on the filled copy, so the start values below prove that old contents are
  // overwritten.
  world::initPortalSpec(copy);
  EXPECT_EQ(copy.wall, -1);
  EXPECT_EQ(copy.openingKind, 1);
  EXPECT_EQ(copy.trimWidths[1], -1.0f);
}

// The size is 16 by 40 m with 8 m cells: two cells along x and five along z. Which count applies
// depends on the wall that a spec lands on.
TEST(LevelGrid, EntryAndRandomExitSpecsFollowThePortalsWall) {
  world_testing::RoomWorld w;
  world::DungeonInstance& instance = w.addInstance();
  world::Room* left = instance.createRoom();
  world::Portal* portal = instance.portalAt(instance.createPortal());
  portal->sides[0].roomId = left->id();
  portal->sides[0].wallIndex = 2;  // the greatest x: the new room's entry is on its wall 0
  const core::Vector3 size{16.0f, 4.0f, 40.0f};

  world::PortalSpecList specs{16};
  world::addEntrySpec(*left, *portal, 8.0f, size, specs);
  ASSERT_EQ(specs.count, 1u);
  // The entry spec keeps the code stored on the existing room's side of the portal, 2, and not its
  // opposite.
  EXPECT_EQ(specs.items[0].wall, 2);
  EXPECT_EQ(specs.items[0].slot, 2) << "five cells along z, halved";
  EXPECT_EQ(specs.items[0].width, 1.7f);
  EXPECT_EQ(specs.items[0].height, 2.5f);

  std::set<int32_t> walls;
  for (uint32_t state = 1; state <= 300; ++state) {
    setTerrainState(state * 69621u);
    // A fresh list per state keeps the request on wall 1 at index 0 and the random exit at index
    // 1.
    world::PortalSpecList more{16};
    world::addPortalSpec(more, 1, 0, 0, 1.7f, 2.5f, 0.1f, 1, -1.0f);
    world::addRandomExitSpec(*left, *portal, 8.0f, size, more);
    ASSERT_EQ(more.count, 2u);
    const world::PortalSpec& s = more.items[1];
    walls.insert(s.wall);
    // Wall 3 runs along x and has 16 / 8 = 2 cells, while wall 2 runs along z and has 40 / 8 = 5.
    const int32_t cells = s.wall == 3 ? 2 : 5;
    EXPECT_TRUE(s.slot >= 0 && s.slot < cells) << s.wall << " " << s.slot;
  }
  EXPECT_EQ(walls, (std::set<int32_t>{2, 3})) << "not the entry wall 0, not wall 1";

  world::EntryPairList pairs{16};
  // A pair without a room is dropped and the count stays as it was.
  world::addEntryPair(pairs, nullptr, portal);
  EXPECT_EQ(pairs.count, 0u);
  world::addEntryPair(pairs, left, portal);
  ASSERT_EQ(pairs.count, 1u);
  EXPECT_EQ(pairs.items[0].fromRoom, left);
}

TEST(LevelGrid, PortalMarksAndCountdowns) {
  world::Portal a(1), b(2), c(3);
  a.mainPath = 1;
  c.mainPath = 1;
  a.branchRoomsLeft = 3;
  b.branchRoomsLeft = 0;
  c.branchRoomsLeft = 1;
  world::EntryPairList pairs{16};
  // The pairs are appended directly because addEntryPair leaves out a pair whose room is null.
  // They hold pointers, so the tick below changes a, b and c themselves.
  for (world::Portal* p : {&a, &b, &c}) core::appendToArray(pairs, world::EntryPair{nullptr, p});
  EXPECT_EQ(world::countMarkedPortals(pairs), 2);
  // The maximum is read before the tick, which lowers the counters in place.
  EXPECT_EQ(world::maxPortalCountdown(pairs), 3);
  EXPECT_EQ(world::tickPortalCountdowns(pairs), 2);
  EXPECT_EQ(b.branchRoomsLeft, 0) << "never below 0";
  EXPECT_EQ(c.branchRoomsLeft, 0);
  world::EntryPairList none{16};
  EXPECT_EQ(world::maxPortalCountdown(none), 0);
  EXPECT_EQ(world::tickPortalCountdowns(none), 0);
}

}  // namespace
