// The crypt's layout grid: the maze, dead-end removal, loops, room placement
// and region labelling.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>

#include "tests/world/support/terrain_channel.h"
#include "world/levels/layout_grid.h"

namespace {

using world::LayoutCell;
using world::LayoutGrid;
using world_testing::setTerrainState;

// Links of a grid counted once per pair; false when a link bit has no
// matching bit on the other side.
bool countLinks(const LayoutGrid& g, int& links) {
  links = 0;
  for (int32_t y = 0; y < static_cast<int32_t>(g.height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(g.width); ++x) {
      const LayoutCell& c = *g.cellAt(x, y);
      const LayoutCell* right = g.cellAt(x + 1, y);
      const LayoutCell* below = g.cellAt(x, y + 1);
      const bool r = c.links & world::kLinkTowardMoreX, b = c.links & world::kLinkTowardMoreY;
      if (r != (right && (right->links & world::kLinkTowardLessX))) return false;
      if (b != (below && (below->links & world::kLinkTowardLessY))) return false;
      if ((c.links & world::kLinkTowardLessX) && x == 0) return false;
      if ((c.links & world::kLinkTowardLessY) && y == 0) return false;
      links += r + b;
    }
  }
  return true;
}

// Cells reached from (x, y) over link bits.
int reachable(const LayoutGrid& g, int32_t x0, int32_t y0) {
  std::set<std::pair<int, int>> seen{{x0, y0}};
  std::vector<std::pair<int, int>> todo{{x0, y0}};
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
  const uint32_t bits[4] = {world::kLinkTowardLessY, world::kLinkTowardMoreX, world::kLinkTowardMoreY,
                            world::kLinkTowardLessX};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    for (int d = 0; d < 4; ++d) {
      if ((g.cellAt(x, y)->links & bits[d]) && seen.insert({x + dx[d], y + dy[d]}).second) {
        todo.push_back({x + dx[d], y + dy[d]});
      }
    }
  }
  return static_cast<int>(seen.size());
}

TEST(LayoutGrid, InitHoldsRandomnessAtOneHundredAndZeroesCells) {
  LayoutGrid g;
  g.initLayoutGrid(7, 4, 3, 250, 6, 70, 2);
  EXPECT_EQ(g.randomness, 100);
  EXPECT_EQ(g.sparseness, 6);
  EXPECT_EQ(g.loopPercent, 70);
  EXPECT_EQ(g.roomCount, 2u);
  ASSERT_NE(g.cellAt(3, 2), nullptr);
  EXPECT_EQ(g.cellAt(4, 0), nullptr);
  EXPECT_EQ(g.cellAt(0, -1), nullptr);
  g.cellAt(1, 1)->kind = 2;
  g.initLayoutGrid(0, 4, 3, 10, 0, 0, 0);
  EXPECT_EQ(g.cellAt(1, 1)->kind, 0) << "a new init starts from zeroed cells";
  g.freeLayoutGrid();
  EXPECT_EQ(g.cellAt(0, 0), nullptr);
}

TEST(LayoutGrid, MazeAloneIsASpanningTree) {
  struct Case {
    uint32_t w, h, randomness;
  } cases[] = {{20, 20, 50}, {10, 17, 0}, {13, 11, 100}, {1, 9, 40}, {6, 1, 60}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      setTerrainState(seed * 104729u);
      LayoutGrid g;
      g.initLayoutGrid(0, c.w, c.h, c.randomness, 0, 0, 0);
      g.carveLayout();
      int links = 0;
      ASSERT_TRUE(countLinks(g, links)) << c.w << "x" << c.h;
      EXPECT_EQ(links, static_cast<int>(c.w * c.h) - 1) << c.w << "x" << c.h << " seed " << seed;
      EXPECT_EQ(reachable(g, 0, 0), static_cast<int>(c.w * c.h)) << c.w << "x" << c.h;
      for (uint32_t i = 0; i < c.w * c.h; ++i) {
        ASSERT_EQ(g.cells[i].kind, world::kLayoutCorridor);
        // With no rooms the corridor ids still start above the rooms' range.
        ASSERT_GE(g.cells[i].regionId, 10);
      }
    }
  }
}

TEST(LayoutGrid, MazeStopsAtTheLastCellWithoutAnotherDraw) {
  // A 1 x 1 grid: the direction, x and y are the only draws.
  setTerrainState(4242);
  LayoutGrid g;
  g.initLayoutGrid(0, 1, 1, 100, 0, 0, 0);
  g.carveLayout();
  EXPECT_EQ(world_testing::terrainDrawsSince(4242), 1) << "x and y of a one-cell range draw nothing";
  // A 2 x 1 grid at randomness 0: direction, x, then the order draws only
  // when the first course fails.
  LayoutGrid h;
  for (uint32_t seed = 1; seed < 50; ++seed) {
    setTerrainState(seed * 7001u);
    h.initLayoutGrid(0, 2, 1, 0, 0, 0, 0);
    h.carveLayout();
    const int64_t draws = world_testing::terrainDrawsSince(seed * 7001u);
    // Straight on: 2 draws; else an order of three distinct draws (or more) then done.
    EXPECT_TRUE(draws == 2 || draws >= 5) << draws;
    EXPECT_EQ(h.cellAt(0, 0)->links, world::kLinkTowardMoreX);
  }
}

TEST(LayoutGrid, SparsenessRemovesDeadEndsUncoveredInTheSameScan) {
  // A straight corridor along a row: one pass eats it from the left end all
  // the way, since each removal uncovers the next cell ahead.
  LayoutGrid g;
  g.initLayoutGrid(0, 5, 1, 0, 1, 0, 0);
  setTerrainState(99);
  g.carveLayout();  // the maze is a straight row; one pass removes it all
  for (int x = 0; x < 5; ++x) EXPECT_EQ(g.cellAt(x, 0)->kind, world::kLayoutRock) << x;
  // On a full maze every pass leaves no dead end behind the scan: only
  // cells whose removal came from a later cell may stay dead ends.
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    setTerrainState(seed * 31337u);
    LayoutGrid m;
    m.initLayoutGrid(0, 12, 12, 50, 3, 0, 0);
    m.carveLayout();
    int links = 0;
    ASSERT_TRUE(countLinks(m, links));
    int corridors = 0;
    for (uint32_t i = 0; i < 144; ++i) corridors += m.cells[i].kind == world::kLayoutCorridor;
    EXPECT_LT(corridors, 144);
    EXPECT_EQ(links, corridors - 1) << "what stays is still one tree";
  }
}

TEST(LayoutGrid, LoopsKeepTheLinksPairedAndAddCycles) {
  int cycles = 0;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    setTerrainState(seed * 2663u);
    LayoutGrid g;
    g.initLayoutGrid(0, 14, 14, 50, 8, 90, 0);
    g.carveLayout();
    int links = 0;
    ASSERT_TRUE(countLinks(g, links));
    int corridors = 0;
    for (uint32_t i = 0; i < 196; ++i) corridors += g.cells[i].kind == world::kLayoutCorridor;
    EXPECT_GE(links, corridors - 1);
    cycles += links - (corridors - 1);
  }
  EXPECT_GT(cycles, 0);
}

TEST(LayoutGrid, LoopsEndOnGridsOneCellWide) {
  // A dead end whose only way on is back would draw for ever.
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    setTerrainState(seed * 6007u);
    LayoutGrid g;
    g.initLayoutGrid(0, 1, 9, 30, 0, 100, 0);
    g.carveLayout();
    int links = 0;
    EXPECT_TRUE(countLinks(g, links));
  }
}

TEST(LayoutGrid, RoomCostPrefersTouchingCorridors) {
  LayoutGrid g;
  g.initLayoutGrid(0, 8, 8, 0, 0, 0, 0);
  g.cellAt(0, 0)->kind = world::kLayoutCorridor;
  g.cellAt(5, 5)->kind = world::kLayoutRoom;
  // (1, 0)..(2, 1): rock, (1, 0) touches the corridor.
  EXPECT_EQ(g.roomPlacementCost(1, 0, 2, 2), 1);
  EXPECT_EQ(g.roomPlacementCost(2, 2, 2, 2), 100) << "touching nothing";
  EXPECT_EQ(g.roomPlacementCost(0, 0, 1, 1), 103) << "a corridor cell is not a touch";
  EXPECT_EQ(g.roomPlacementCost(0, 0, 2, 1), 4);
  EXPECT_EQ(g.roomPlacementCost(5, 5, 1, 1), 200);
}

TEST(LayoutGrid, RoomsGoToTheCheapestFirstPlace) {
  // An empty grid: every place costs 100, so the first, (0, 0), wins.
  LayoutGrid g;
  g.initLayoutGrid(0, 10, 10, 0, 0, 0, 1);
  setTerrainState(555);
  g.placeLayoutRooms();
  EXPECT_EQ(g.cellAt(0, 0)->kind, world::kLayoutRoom);
  EXPECT_EQ(g.cellAt(0, 0)->regionId, 10);
  EXPECT_EQ(g.nextRegionId, 11u);
  // One corridor cell at (6, 6): the room ends next to it.
  LayoutGrid c;
  c.initLayoutGrid(0, 12, 12, 0, 0, 0, 1);
  c.cellAt(6, 6)->kind = world::kLayoutCorridor;
  setTerrainState(555);
  c.placeLayoutRooms();
  bool touches = false;
  for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
    const LayoutCell* n = c.cellAt(6 + dx, 6 + dy);
    touches = touches || (n && n->kind == world::kLayoutRoom);
  }
  EXPECT_TRUE(touches);
  EXPECT_NE(c.cellAt(0, 0)->kind, world::kLayoutRoom);
}

TEST(LayoutGrid, LabelsAreRoomsThenRunsAndNeverTwoToNine) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    setTerrainState(seed * 48271u);
    LayoutGrid g;
    const uint32_t w = 10 + seed % 11, h = 10 + (seed * 7) % 11;
    g.initLayoutGrid(0, w, h, 50, 9, 75, (w * h / 2) / 25);
    g.carveLayout();
    std::map<int32_t, std::set<int32_t>> kindsOf;
    for (uint32_t i = 0; i < w * h; ++i) {
      const LayoutCell& c = g.cells[i];
      if (c.kind == world::kLayoutRock) {
        EXPECT_EQ(c.regionId, 0);
        continue;
      }
      EXPECT_GE(c.regionId, 10) << "seed " << seed;
      kindsOf[c.regionId].insert(c.kind);
      if (c.kind == world::kLayoutRoom) {
        EXPECT_LT(c.regionId, 10 + static_cast<int32_t>(g.roomCount));
      }
    }
    for (const auto& [id, kinds] : kindsOf) EXPECT_EQ(kinds.size(), 1u) << "region " << id << " mixes kinds";
  }
}

TEST(LayoutGrid, HorizontalRunCarriesOverTheRowEnd) {
  // Row 0 ends in a pair; row 1 starts with a lone cell, which the open run
  // takes with the next id; a lone cell with no run goes to the vertical pass.
  LayoutGrid g;
  g.initLayoutGrid(0, 4, 2, 0, 0, 0, 0);
  for (auto [x, y] : {std::pair{2, 0}, {3, 0}, {0, 1}, {2, 1}}) {
    g.cellAt(x, y)->kind = world::kLayoutCorridor;
    g.cellAt(x, y)->regionId = 1;
  }
  g.nextRegionId = 10;
  g.labelLayoutRegions();
  EXPECT_EQ(g.cellAt(2, 0)->regionId, 10);
  EXPECT_EQ(g.cellAt(3, 0)->regionId, 10);
  EXPECT_EQ(g.cellAt(0, 1)->regionId, 11);
  // Rows end at 12 and 13; columns 0 and 1 end at 14 and 15.
  EXPECT_EQ(g.cellAt(2, 1)->regionId, 15);
  EXPECT_EQ(g.nextRegionId, 18u);
}

}  // namespace
