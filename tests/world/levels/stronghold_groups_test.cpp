// The stronghold's room groups: the pieces of jogs, U-turns, T-junctions,
// crossings, loops and spiral stairs, how they join, where the main path
// leaves them and what they count; and the cluster room's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_groups_cluster.h"
#include "world/levels/stronghold_rooms.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace {

using namespace world;

class StrongholdGroupTest : public testing::Test {
 protected:
  void SetUp() override { world::setWorldUnits(&units); }

  // A fresh stronghold whose entry's exit lies on wall w; false when none
  // of the first states gives that wall.
  bool entryWithExitOn(int32_t w, uint32_t sizeClass, uint32_t firstState = 1) {
    for (uint32_t s = firstState; s < firstState + 400; ++s) {
      world::clearDungeonRegistry();
      instance = &rw.addInstance();
      instance->levelGenerator = std::make_unique<StrongholdGenerator>();
      gen = static_cast<StrongholdGenerator*>(instance->levelGenerator.get());
      world_testing::setTerrainState(s * 7919u);
      int32_t id = -1;
      gen->buildRoom(id, nullptr, nullptr, -1, -1);
      entry = instance->roomAt(id);
      // The entry has one exit and no other portal, so the first id is the one wanted.
      exit = entry && !entry->portalIds.empty() ? instance->portalAt(entry->portalIds[0]) : nullptr;
      if (exit && exit->sides[0].wallIndex == w) {
        // The class is set after the entry is built, as building it sets a class too. The number
        // of rooms is noted at the same point, and whatever comes later in the list belongs to the
        // group.
        gen->sizeClass = sizeClass;
        firstNewRoom = static_cast<int32_t>(instance->rooms.size());
        return true;
      }
    }
    return false;
  }
  Room* build(int32_t kind) {
    int32_t id = -1;
    gen->buildStrongholdRoom(id, kind, entry, exit, -1);
    return instance->roomAt(id);
  }
  // The rooms made since the entry, in order.
  std::vector<Room*> pieces() const {
    std::vector<Room*> list;
    for (size_t k = static_cast<size_t>(firstNewRoom); k < instance->rooms.size(); ++k) {
      if (instance->rooms[k]) list.push_back(instance->rooms[k].get());
    }
    return list;
  }
  // The portal a room made on that wall and slot; null when none.
  Portal* madeAt(const Room& room, int32_t wall, int32_t slot) const {
    for (int32_t id : room.portalIds) {
      Portal* p = instance->portalAt(id);
      if (p && p->sides[0].roomId == room.id() && p->sides[0].wallIndex == wall && p->sides[0].slotIndex == slot)
        return p;
    }
    return nullptr;
  }
  // The side of the portal the room entered by.
  const PortalSide* entrySide(const Room& room) const {
    for (int32_t id : room.portalIds) {
      const Portal* p = instance->portalAt(id);
      if (p && p->sides[1].roomId == room.id()) return &p->sides[1];
    }
    return nullptr;
  }
  // Portals the group's rooms made that lead nowhere, open ends (as wide as
  // the corridor) only.
  int32_t unbuiltOpenEnds(float c) const {
    int32_t n = 0;
    for (Room* r : pieces()) {
      for (int32_t id : r->portalIds) {
        const Portal* p = instance->portalAt(id);
        // Width tells an open end from a door: doors are 1.7 m, and even the narrowest corridor of
        // 1.5 m differs from that by far more than the 1 cm allowed.
        if (p && p->sides[0].roomId == r->id() && p->sides[1].roomId == -1 && std::fabs(p->sides[0].width - c) < 0.01f)
          ++n;
      }
    }
    return n;
  }
  bool joinedInGroup(const Room& room) const {
    for (int32_t id : room.portalIds) {
      const Portal* p = instance->portalAt(id);
      if (!p || p->sides[0].roomId == -1 || p->sides[1].roomId == -1) continue;
      const int32_t other = p->sides[0].roomId == room.id() ? p->sides[1].roomId : p->sides[0].roomId;
      // Room ids are compared with the list position noted after the entry, so a piece joined just
      // to the entry does not count as joined to the group.
      if (other >= firstNewRoom) return true;
    }
    return false;
  }
  static float width(const Room& r) { return r.plan.box.max.x - r.plan.box.min.x; }
  static float depth(const Room& r) { return r.plan.box.max.z - r.plan.box.min.z; }

  world_testing::RoomWorld rw;
  world_testing::RecordedRequests units;
  DungeonInstance* instance = nullptr;
  StrongholdGenerator* gen = nullptr;
  Room* entry = nullptr;
  Portal* exit = nullptr;
  int32_t firstNewRoom = 0;
};

TEST_F(StrongholdGroupTest, ALeftJogOfClassFourThroughWallZeroCarriesTheCorridorOverItsCrossPiece) {
  ASSERT_TRUE(entryWithExitOn(0, 4));
  Room* a = build(kKindJogLeftEW);
  ASSERT_NE(a, nullptr);
  const std::vector<Room*> p = pieces();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0], a);
  EXPECT_FLOAT_EQ(width(*p[0]), 36.0f);
  EXPECT_FLOAT_EQ(depth(*p[0]), 8.0f);
  // The first piece is left through its far end by an opening as wide as the corridor. At 8 m wide
  // that wall has a single slot, 0.
  Portal* openEnd = madeAt(*p[0], 0, 0);
  ASSERT_NE(openEnd, nullptr);
  EXPECT_FLOAT_EQ(openEnd->sides[0].width, 8.0f);
  EXPECT_EQ(openEnd->sides[1].roomId, p[1]->id());
  EXPECT_FLOAT_EQ(width(*p[1]), 8.0f);
  EXPECT_FLOAT_EQ(depth(*p[1]), 12.0f);
  // The next piece is entered in the wall facing the one it was left by: (0 + 2) % 4 = 2.
  EXPECT_EQ(openEnd->sides[1].wallIndex, 2);
  EXPECT_EQ(openEnd->sides[1].slotIndex, 0);
  Portal* bEnd = madeAt(*p[1], 0, 0);
  ASSERT_NE(bEnd, nullptr);
  EXPECT_EQ(bEnd->sides[1].roomId, p[2]->id());
  EXPECT_FLOAT_EQ(width(*p[2]), 36.0f);
  Portal* door = madeAt(*p[2], 0, 0);
  ASSERT_NE(door, nullptr);
  // The last piece ends in an ordinary door and not in an open end, so what follows may be any
  // room. It is still unbuilt.
  EXPECT_FLOAT_EQ(door->sides[0].width, 1.7f);
  EXPECT_EQ(door->sides[1].roomId, -1);
}

// Piece sizes and the cross piece's slots by class and kind.
TEST_F(StrongholdGroupTest, JogPiecesAndTheirSlotsFollowTheClassAndTheSide) {
  struct Case {
    int32_t kind;
    int32_t wall;
    uint32_t sizeClass;
    // Here c is the width across the corridor, l1 the length of the first and last pieces and l2
    // that of the cross piece B.
    float c, l1, l2;
    int32_t slot;  // where B is entered and left
  };
  // B has l2 / c whole slots along its wall. The right jogs listed use the last one: 36 / 12 = 3
  // gives 2, 12 / 6 = 2 gives 1, and 9 / 1.5 = 6 gives 5. At class 4, 12 / 8 leaves one slot, so
  // right is 0 too. The left jogs listed use 0.
  const Case cases[] = {
      {kKindJogLeftEW, 2, 1, 1.5f, 24, 9, 0},  {kKindJogRightEW, 0, 4, 8, 36, 12, 0},
      {kKindJogRightEW, 2, 16, 12, 96, 36, 2}, {kKindJogLeftNS, 1, 2, 2, 24, 10, 0},
      {kKindJogRightNS, 3, 8, 6, 36, 12, 1},   {kKindJogRightNS, 1, 1, 1.5f, 24, 9, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " class " << c.sizeClass);
    ASSERT_TRUE(entryWithExitOn(c.wall, c.sizeClass));
    ASSERT_NE(build(c.kind), nullptr);
    const std::vector<Room*> p = pieces();
    ASSERT_EQ(p.size(), 3u);
    // A portal in wall 0 or 2 leads along x, so lengths are widths there; through walls 1 and 3
    // the two are swapped.
    const bool ew = c.wall == 0 || c.wall == 2;
    EXPECT_FLOAT_EQ(ew ? width(*p[0]) : depth(*p[0]), c.l1);
    EXPECT_FLOAT_EQ(ew ? depth(*p[0]) : width(*p[0]), c.c);
    EXPECT_FLOAT_EQ(ew ? depth(*p[1]) : width(*p[1]), c.l2);
    EXPECT_FLOAT_EQ(ew ? width(*p[2]) : depth(*p[2]), c.l1);
    const PortalSide* into = entrySide(*p[1]);
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->wallIndex, (c.wall + 2) % 4);
    EXPECT_EQ(into->slotIndex, c.slot);
    // B is left at the slot it was entered by, on the opposite wall, so the passage goes straight
    // over it.
    Portal* out = madeAt(*p[1], c.wall, c.slot);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->sides[1].roomId, p[2]->id());
  }
}

TEST_F(StrongholdGroupTest, AClassOneCrossHasTwentyFiveSlotsAndItsArmsInTheMiddle) {
  ASSERT_TRUE(entryWithExitOn(0, 1));
  Room* m = build(kKindCross);
  ASSERT_NE(m, nullptr);
  const std::vector<Room*> p = pieces();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_FLOAT_EQ(width(*m), 37.5f);
  // 37.5 / 1.5 = 25. An odd count has a true middle: slot 12, with twelve slots on either side.
  EXPECT_EQ(metresToCells(1.5f, width(*m)), 25);
  for (int32_t wall : {1, 3}) {
    Portal* side = madeAt(*m, wall, 12);
    ASSERT_NE(side, nullptr) << wall;
    const Room* arm = instance->roomAt(side->sides[1].roomId);
    ASSERT_NE(arm, nullptr) << wall;
    EXPECT_FLOAT_EQ(depth(*arm), 18.0f);
    // The arm's far end leads on.
    Portal* far = madeAt(*arm, wall, 0);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->sides[1].roomId, -1);
  }
  // The two arms and the far end of the long piece.
  EXPECT_EQ(unbuiltOpenEnds(1.5f), 3);
}

// Every portal between two pieces is taken by the next; only the open ends
// that lead out stay unbuilt.
TEST_F(StrongholdGroupTest, OnlyTheOpenEndsThatLeadOutOfAGroupStayUnbuilt) {
  struct Case {
    int32_t kind;
    int32_t wall;
    uint32_t sizeClass;
    size_t pieces;
    int32_t openEnds;
  };
  // Jogs, U-turns and loops end in doors, so no open end is left. A T-shape leaves two and a
  // crossing three. The loops with stairs have ten pieces against four for the flat one.
  const Case cases[] = {
      {kKindJogLeftNS, 1, 4, 3, 0}, {kKindUTurnEW, 0, 4, 3, 0},  {kKindUTurnNS, 3, 16, 3, 0},
      {kKindTShapeEW, 2, 8, 2, 2},  {kKindTShapeNS, 1, 2, 2, 2}, {kKindCross, 3, 16, 3, 3},
      {kKindLoop, 2, 4, 4, 0},      {kKindLoopUp, 1, 16, 10, 0}, {kKindLoopDown, 0, 1, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " class " << c.sizeClass);
    ASSERT_TRUE(entryWithExitOn(c.wall, c.sizeClass));
    ASSERT_NE(build(c.kind), nullptr);
    EXPECT_EQ(pieces().size(), c.pieces);
    EXPECT_EQ(unbuiltOpenEnds(corridorWidthOfClass(c.sizeClass)), c.openEnds);
    // Each piece is joined to another piece of the group.
    for (Room* r : pieces()) EXPECT_TRUE(joinedInGroup(*r)) << "room " << r->id();
  }
}

TEST_F(StrongholdGroupTest, ABuilderEnteredOnTheOtherAxisBuildsNothingButStillCounts) {
  ASSERT_TRUE(entryWithExitOn(1, 4));
  // Counting happens on the main path alone, so the mark is set here to make sure of it.
  exit->mainPath = 1;
  const int32_t before = gen->roomsLeftOnLevel;
  // Wall 1 leads along z and these three kinds need x, so nothing is built and the portal stays
  // free for the next. Each attempt still takes one off the count, three in all.
  for (int32_t kind : {kKindJogLeftEW, kKindUTurnEW, kKindTShapeEW}) EXPECT_EQ(build(kind), nullptr);
  EXPECT_TRUE(pieces().empty());
  EXPECT_EQ(gen->roomsLeftOnLevel, before - 3);
}

TEST_F(StrongholdGroupTest, MainPathGroupsCountTowardTheNextStair) {
  struct Case {
    int32_t kind;
    int32_t wall;
    // How far roomsLeftOnLevel must fall. A jog counts as one room however many pieces it has, a
    // loop as two with or without stairs, and a spiral stair not at all.
    int32_t counted;
  };
  for (const Case c :
       {Case{kKindJogLeftEW, 0, 1}, Case{kKindLoop, 1, 2}, Case{kKindLoopDown, 3, 2}, Case{kKindStairSpiral, 2, 0}}) {
    ASSERT_TRUE(entryWithExitOn(c.wall, 4));
    ASSERT_TRUE(exit->mainPath);
    const int32_t before = gen->roomsLeftOnLevel;
    ASSERT_NE(build(c.kind), nullptr);
    EXPECT_EQ(before - gen->roomsLeftOnLevel, c.counted) << c.kind;
    // Off the main path nothing is counted.
    ASSERT_TRUE(entryWithExitOn(c.wall, 4));
    exit->mainPath = 0;
    exit->branchRoomsLeft = 3;
    const int32_t off = gen->roomsLeftOnLevel;
    build(c.kind);
    EXPECT_EQ(gen->roomsLeftOnLevel, off) << c.kind;
  }
}

// The loop entered through wall 1 comes in on piece 1's wall 3; the others
// have doors on their outer walls, and the main path leaves by one of them.
TEST_F(StrongholdGroupTest, ALoopIsEnteredOnPieceOneAndLeftByADoorOfAnother) {
  int32_t leavesByPieceTwo = 0, runs = 0;
  // Moving the first state on by 7 makes the searches begin at different places, so that the draws
  // vary between runs. A run that finds no entry ends the test at the assertion.
  for (uint32_t first = 1; runs < 60; first += 7) {
    ASSERT_TRUE(entryWithExitOn(1, 4, first));
    ++runs;
    Room* result = build(kKindLoop);
    const std::vector<Room*> p = pieces();
    ASSERT_EQ(p.size(), 4u);
    ASSERT_EQ(result, p[0]);
    const PortalSide* in = nullptr;
    for (int32_t id : p[0]->portalIds) {
      const Portal* x = instance->portalAt(id);
      // The way in is found by comparing with the entry's exit itself, because piece 1 has portals
      // to its neighbours as well.
      if (x == exit) in = &x->sides[1];
    }
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->wallIndex, 3);
    // Where the doors lie is checked in the first run alone; the others are there for the draw of
    // the way out. The last check makes sure that the wall the loop is entered by gets no second
    // door at slot 1.
    if (runs == 1) {
      // Pieces 2, 3 and 4 carry a door on their outer walls (0, 2 and 1).
      EXPECT_NE(madeAt(*p[1], 0, 0), nullptr);
      EXPECT_NE(madeAt(*p[2], 2, 0), nullptr);
      EXPECT_NE(madeAt(*p[3], 1, 1), nullptr);
      EXPECT_EQ(madeAt(*p[0], 3, 1), nullptr);
    }
    int32_t leaving = -1;
    for (size_t k = 0; k < p.size(); ++k) {
      for (int32_t id : p[k]->portalIds) {
        const Portal* x = instance->portalAt(id);
        if (x && x->mainPath && x->sides[0].roomId == p[k]->id()) {
          EXPECT_EQ(x->sides[1].roomId, -1) << "the main path runs into the loop";
          leaving = static_cast<int32_t>(k);
        }
      }
    }
    // Refuses both 0, leaving by the piece that was entered, and -1, which means no portal was
    // marked.
    ASSERT_GE(leaving, 1) << "the main path must leave by another piece";
    leavesByPieceTwo += leaving == 1;
  }
  // The way out is a draw, so only a rough share can be required: of 60 runs, more than 18 and
  // fewer than 42 must leave by the second piece.
  EXPECT_GT(leavesByPieceTwo, runs * 3 / 10);
  EXPECT_LT(leavesByPieceTwo, runs * 7 / 10);
}

TEST_F(StrongholdGroupTest, TheThirdFlightOfALoopWithStairsClimbsOrFallsEightMetres) {
  for (const auto& [kind, sign] : {std::pair{kKindLoopUp, 1.0f}, std::pair{kKindLoopDown, -1.0f}}) {
    ASSERT_TRUE(entryWithExitOn(0, 4));
    ASSERT_NE(build(kind), nullptr);
    const std::vector<Room*> p = pieces();
    ASSERT_EQ(p.size(), 10u);
    std::vector<float> rises;
    // The flights stand at places 1, 4 and 7 of the ten pieces, in the order they are built.
    for (size_t k : {size_t{1}, size_t{4}, size_t{7}}) {
      const Room& flight = *p[k];
      EXPECT_EQ(flight.plan.roomType, kKindStair);
      // From the opening it is entered by to the one it is left by.
      const PortalSide* in = entrySide(flight);
      const Portal* out = nullptr;
      for (int32_t id : flight.portalIds) {
        const Portal* x = instance->portalAt(id);
        if (x && x->sides[0].roomId == flight.id()) out = x;
      }
      ASSERT_NE(in, nullptr);
      ASSERT_NE(out, nullptr);
      // The rise is measured between the bottoms of the two openings, out minus in, so it is
      // negative when the stair goes down. This way no box height enters into it.
      rises.push_back(out->sides[0].ownBox.box.min.y - in->ownBox.box.min.y);
    }
    EXPECT_NEAR(rises[0], sign * 4.0f, 0.01f);
    EXPECT_NEAR(rises[1], sign * 4.0f, 0.01f);
    EXPECT_NEAR(rises[2], sign * 8.0f, 0.01f);
  }
}

TEST_F(StrongholdGroupTest, ASpiralStairAlternatesFlightsAndLandingsAndNamesTheLevel) {
  // The number of pieces depends on the turns drawn, so states are tried until a stair with the
  // wanted number comes up; the others are passed over unchecked.
  struct Case {
    int32_t wall;
    size_t pieces;  // with the turns drawn
  };
  for (const Case c : {Case{1, 8}, Case{0, 30}}) {
    bool found = false;
    for (uint32_t first = 1; !found && first < 400; first += 11) {
      ASSERT_TRUE(entryWithExitOn(c.wall, 4, first));
      // Name and level are set in each try, because every new entry comes with a new generator.
      gen->areaName = u"Keep";
      gen->currentLevel = 2;
      Room* result = build(kKindStairSpiral);
      ASSERT_NE(result, nullptr);
      const std::vector<Room*> p = pieces();
      if (p.size() != c.pieces) continue;
      found = true;
      EXPECT_EQ(result, p[0]);
      for (size_t k = 0; k < p.size(); ++k) {
        // Flights stand at even places and landings at odd ones, so 8 pieces are four of each and
        // the last is a landing. It alone is checked for the level text, and the flight before it
        // must have none.
        EXPECT_EQ(p[k]->plan.roomType, k % 2 == 0 ? kKindStair : kKindStairSpiral) << k;
      }
      EXPECT_FLOAT_EQ(width(*p[1]), 8.0f);
      EXPECT_FLOAT_EQ(depth(*p[1]), 8.0f);
      EXPECT_EQ(platform::utf16ToUtf8(p.back()->plan.entryText), "Keep LEVEL 2");
      EXPECT_EQ(p[p.size() - 2]->plan.entryText[0], u'\0');
      // The stair goes on from its last landing; the main path leaves it by
      // one way out.
      Portal* on = madeAt(*p.back(), 1, 0);
      ASSERT_NE(on, nullptr);
      EXPECT_EQ(on->sides[1].roomId, -1);
      int32_t marked = 0;
      for (Room* r : p) {
        for (int32_t id : r->portalIds) {
          const Portal* x = instance->portalAt(id);
          // Joined portals inside the stair may be marked as well, so only those with nothing
          // behind them are counted.
          if (x && x->mainPath && x->sides[0].roomId == r->id() && x->sides[1].roomId == -1) ++marked;
        }
      }
      EXPECT_EQ(marked, 1);
    }
    EXPECT_TRUE(found) << c.pieces;
  }
}

// ---- the cluster room ----

struct Rect {
  int32_t x, y, w, h;
};

// Builds a layout by hand as the placing step would leave it: keys run from 1 in list order and 0
// stands for an empty cell. The rectangles must not overlap, or a later one would take cells from
// an earlier.
ClusterLayout layoutOf(const std::vector<Rect>& rects) {
  ClusterLayout layout;
  layout.grid.clear();
  int32_t key = 0;
  for (const Rect& r : rects) {
    RegionRecord rec;
    rec.key = ++key;
    rec.roomType = kClusterRoomType;
    rec.x = r.x, rec.y = r.y, rec.w = r.w, rec.h = r.h;
    layout.records.push_back(rec);
    layout.grid.fill(r.x, r.y, r.w, r.h, key);
  }
  layout.placed = key;
  return layout;
}

std::vector<int32_t> keysOf(const ClusterLayout& layout) {
  std::vector<int32_t> keys;
  for (const RegionRecord& r : layout.records) keys.push_back(r.key);
  return keys;
}

TEST(StrongholdCluster, PlacedRectanglesAreThreeToSevenCellsAndAtMostThirty) {
  for (uint32_t s = 1; s <= 20; ++s) {
    world_testing::setTerrainState(s * 104729u);
    ClusterLayout layout;
    placeClusterRectangles(layout);
    EXPECT_LE(layout.placed, 30);
    EXPECT_EQ(layout.records.size(), static_cast<size_t>(layout.placed));
    for (const RegionRecord& r : layout.records) {
      EXPECT_GE(r.w, 3);
      EXPECT_LE(r.w, 7);
      EXPECT_GE(r.h, 3);
      EXPECT_LE(r.h, 7);
      EXPECT_LE(r.x + r.w, kClusterSize);
      EXPECT_LE(r.y + r.h, kClusterSize);
      // Each cell of a rectangle must still hold its own key, so this also proves that no two
      // overlap: the later one would have overwritten the other's cells.
      for (int32_t y = r.y; y < r.y + r.h; ++y) {
        for (int32_t x = r.x; x < r.x + r.w; ++x) EXPECT_EQ(layout.grid.at(x, y), r.key);
      }
    }
  }
}

TEST(StrongholdCluster, AnEdgeRectangleIsEnteredWithoutACorridor) {
  // Two touching rectangles, the first on the column-29 edge in row 15.
  ClusterLayout layout = layoutOf({{27, 14, 3, 3}, {24, 14, 3, 3}});
  linkClusterLayout(layout, 0, false);
  EXPECT_EQ(layout.entryKey, 1);
  EXPECT_EQ(keysOf(layout), (std::vector<int32_t>{1, 2}));
}

TEST(StrongholdCluster, TheEntryCorridorIsOneCellWideToTheEdgeAndLoneOrCutOffRectanglesGo) {
  // 1 is alone; 2 and 3 touch and are reached; 4 and 5 touch each other only.
  ClusterLayout layout = layoutOf({{20, 25, 3, 3}, {10, 14, 3, 3}, {7, 14, 3, 3}, {0, 0, 3, 3}, {3, 0, 4, 3}});
  linkClusterLayout(layout, 0, false);
  // The entry line is row 15, scanned from column 29: the first cell is (12, 15).
  ASSERT_EQ(layout.entryKey, 6);
  EXPECT_EQ(keysOf(layout), (std::vector<int32_t>{2, 3, 6}));
  const RegionRecord& corridor = layout.records.back();
  EXPECT_EQ(corridor.roomType, kClusterCorridorType);
  EXPECT_EQ(corridor.isEntry, 1);
  // The corridor starts beside the cell found, 12 + 1 = 13, and runs to the edge at column 29, so
  // its width is 30 - 13 = 17.
  EXPECT_EQ(corridor.x, 13);
  EXPECT_EQ(corridor.y, 15);
  EXPECT_EQ(corridor.w, 17);
  EXPECT_EQ(corridor.h, 1);
  // Removed rectangles must leave the grid too, not just the list. Row 1 crossed rectangles 4 and
  // 5, and row 26 crossed rectangle 1.
  for (int32_t x = 0; x < kClusterSize; ++x) {
    EXPECT_EQ(layout.grid.at(x, 1), 0) << x;
    EXPECT_EQ(layout.grid.at(x, 26), 0) << x;
  }
}

TEST(StrongholdCluster, TheWayOutIsTheFirstCellFoundFromTheEdgeFacingItsDirection) {
  // Entered from wall 0 the way out is never on wall 2; by direction, the
  // first cell of rectangle 2 (columns 7-9, rows 14-16) seen from that edge.
  std::map<int32_t, std::pair<int32_t, int32_t>> expected{{0, {7, 14}}, {1, {7, 14}}, {3, {7, 16}}};
  std::set<int32_t> seen;
  for (uint32_t s = 1; s <= 40; ++s) {
    world_testing::setTerrainState(s * 7919u);
    ClusterLayout layout = layoutOf({{10, 14, 3, 3}, {7, 14, 3, 3}});
    linkClusterLayout(layout, 0, true);
    const RegionRecord* exit = nullptr;
    for (const RegionRecord& r : layout.records) {
      if (r.isExit) exit = &r;
    }
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->key, 2);
    // The link out is the last one added to the record, and it has no target key because it leads
    // out of the cluster.
    const RegionLink& out = exit->links.back();
    EXPECT_EQ(out.toKey, -1);
    // Tested before expected is read with [], which would quietly insert an entry for a wall that
    // is not in the map.
    ASSERT_TRUE(expected.count(out.wall)) << out.wall;
    EXPECT_EQ(std::make_pair(out.cellX, out.cellY), expected[out.wall]) << out.wall;
    seen.insert(out.wall);
  }
  // Forty states are enough for all three permitted walls to turn up; a fixed direction would pass
  // the checks above but not this one.
  EXPECT_EQ(seen.size(), 3u);
}

TEST(StrongholdCluster, AClusterWithNoRectangleLeftHasNoEntry) {
  // Neither rectangle touches another, so both are dropped as lone ones. With none left there is
  // no entry, even though a way out was asked for.
  ClusterLayout layout = layoutOf({{5, 5, 3, 3}, {20, 20, 3, 3}});
  linkClusterLayout(layout, 1, true);
  EXPECT_EQ(layout.entryKey, -1);
  EXPECT_TRUE(layout.records.empty());
}

TEST_F(StrongholdGroupTest, AMainPathClusterCountsHalfItsRoomsAndLeavesOnlyItsWayOutUnbuilt) {
  int32_t clusters = 0;
  // Steps of 13 take the wall through 1, 2, 3, 0 in turn, since 13 % 4 = 1. States whose cluster
  // comes to nothing are passed over, and the last check requires four that did not.
  for (uint32_t first = 1; clusters < 4 && first < 200; first += 13) {
    ASSERT_TRUE(entryWithExitOn(static_cast<int32_t>(first % 4), 4, first));
    if (!exit->mainPath) continue;
    const int32_t before = gen->roomsLeftOnLevel;
    Room* result = build(kKindCluster);
    if (!result) continue;
    ++clusters;
    const std::vector<Room*> p = pieces();
    const auto rooms = static_cast<int32_t>(p.size());
    // Half the rooms, rounded down, but at least one: seven rooms count as 3, and a single room as
    // max(0, 1) = 1.
    EXPECT_EQ(before - gen->roomsLeftOnLevel, std::max(rooms / 2, 1));
    int32_t unbuilt = 0, marked = 0;
    for (Room* r : p) {
      for (int32_t id : r->portalIds) {
        const Portal* x = instance->portalAt(id);
        if (!x || x->sides[0].roomId != r->id()) continue;
        unbuilt += x->sides[1].roomId == -1;
        if (x->mainPath) {
          ++marked;
          EXPECT_EQ(x->sides[1].roomId, -1) << "the main path runs into the cluster";
        }
      }
    }
    // One portal unbuilt and one marked, and a marked one must be unbuilt, so both counts speak of
    // the same portal, the way out.
    EXPECT_EQ(unbuilt, 1);
    EXPECT_EQ(marked, 1);
  }
  EXPECT_EQ(clusters, 4);
}

}  // namespace
