/*
 * Carves a level plan onto a rectangular array of cells by random draws. initLayoutGrid allocates
 * the cells as rock, then carveLayout runs the steps, each changing in place what the one before
 * left: linked corridors, thinning, loops, rooms stamped over them, region ids. nextRegionId is
 * the shared counter that rooms advance first and corridor labelling carries on from. The draws
 * come from one channel, so adding, dropping or reordering one changes the layout that follows.
 */
#include "world/levels/layout_grid.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "core/random_channels.h"

namespace world {

namespace {

// Walk directions 1..4: toward y-1, x+1, y+1, x-1.
constexpr int32_t kStepX[5] = {0, 0, 1, 0, -1};
constexpr int32_t kStepY[5] = {0, -1, 0, 1, 0};
constexpr uint32_t kDirBit[5] = {0, kLinkTowardLessY, kLinkTowardMoreX, kLinkTowardMoreY, kLinkTowardLessX};
// Entry 0 stands for no direction, which is what directionOfLink returns for a cell without links.
constexpr uint32_t kOppositeDir[5] = {0, 3, 4, 1, 2};

uint32_t draw(uint32_t lo, uint32_t hi) { return core::gRandomChannels().randomUnsigned(core::kRandomTerrain, lo, hi); }
float uniform() { return core::gRandomChannels().randomUniform(core::kRandomTerrain); }

// Callers pass cells with at most one link, so the first hit is the only one.
uint32_t directionOfLink(uint32_t links) {
  for (uint32_t d = 1; d <= 4; ++d) {
    if (links & kDirBit[d]) return d;
  }
  return 0;
}

void makeCorridor(LayoutCell& cell) {
  cell.kind = kLayoutCorridor;
  cell.regionId = 1;
}

}  // namespace

void LayoutGrid::initLayoutGrid(uint32_t, uint32_t w, uint32_t h, uint32_t rand, uint32_t sparse, uint32_t loops,
                                uint32_t rooms) {
  freeLayoutGrid();
  width = w;
  height = h;
  randomness = static_cast<uint8_t>(std::min<uint32_t>(rand, 100));
  sparseness = static_cast<uint8_t>(sparse);
  loopPercent = static_cast<uint8_t>(loops);
  roomCount = rooms;
  // make_unique value-initialises the array, so each cell starts as rock without links. With a
  // zero side cells stays null and carveLayout does nothing.
  if (w && h) cells = std::make_unique<LayoutCell[]>(static_cast<size_t>(w) * h);
}

void LayoutGrid::freeLayoutGrid() { cells.reset(); }

LayoutCell* LayoutGrid::cellAt(int32_t x, int32_t y) {
  if (!cells || x < 0 || y < 0 || static_cast<uint32_t>(x) >= width || static_cast<uint32_t>(y) >= height) {
    return nullptr;
  }
  return &cells[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
}

// The cast only reuses the lookup above; nothing is written through it, and the caller gets a
// const pointer back.
const LayoutCell* LayoutGrid::cellAt(int32_t x, int32_t y) const { return const_cast<LayoutGrid*>(this)->cellAt(x, y); }

void LayoutGrid::carveLayout() {
  if (!cells) return;
  carveMaze();
  removeDeadEnds();
  if (loopPercent) addLoops();
  // Ids below 10 stay free even when no room is placed.
  nextRegionId = kFirstLayoutRegion;
  if (roomCount) placeLayoutRooms();
  labelLayoutRegions();
}

// Steps only into rock, which keeps the maze free of cycles. Both cells get their link bit, since
// later steps read a cell's exits from its own links alone. x and y change only on success.
bool LayoutGrid::tryMove(int32_t& x, int32_t& y, uint32_t dir) {
  LayoutCell* next = cellAt(x + kStepX[dir], y + kStepY[dir]);
  if (!next || next->kind != kLayoutRock) return false;
  cellAt(x, y)->links |= kDirBit[dir];
  next->links |= kDirBit[kOppositeDir[dir]];
  x += kStepX[dir];
  y += kStepY[dir];
  return true;
}

// Random walk that ends when each cell has been turned from rock into corridor. It needs a grid of
// rock only, because cells that are already corridor are not counted in carved and the total would
// not be reached.
void LayoutGrid::carveMaze() {
  uint32_t dir = draw(1, 4);
  int32_t x = static_cast<int32_t>(draw(0, width - 1));
  int32_t y = static_cast<int32_t>(draw(0, height - 1));
  const uint32_t total = width * height;
  uint32_t carved = 0;
  while (carved < total) {
    LayoutCell& here = *cellAt(x, y);
    if (here.kind == kLayoutRock) {
      makeCorridor(here);
      if (++carved == total) break;
    }
    // At randomness 0 the short circuit skips the draw, so the walk goes straight until it is
    // blocked.
    const bool turn = randomness != 0 && uniform() <= static_cast<float>(randomness) * 0.01f;
    if (!turn && tryMove(x, y, dir)) continue;
    const uint32_t d1 = draw(1, 4);
    uint32_t d2 = draw(1, 4);
    while (d2 == d1) d2 = draw(1, 4);
    uint32_t d3 = draw(1, 4);
    while (d3 == d1 || d3 == d2) d3 = draw(1, 4);
    // The four directions add up to 10, so the last one is what the other three leave: after 2, 4
    // and 1 it is 3.
    const uint32_t order[4] = {d1, d2, d3, 10 - d1 - d2 - d3};
    bool moved = false;
    for (const uint32_t d : order) {
      if (tryMove(x, y, d)) {
        dir = d;
        moved = true;
        break;
      }
    }
    if (moved) continue;
    // Boxed in: go on from a random corridor cell. Starting from carved ground keeps the new
    // branch linked to the rest of the maze.
    do {
      x = static_cast<int32_t>(draw(0, width - 1));
      y = static_cast<int32_t>(draw(0, height - 1));
    } while (cellAt(x, y)->kind != kLayoutCorridor);
  }
}

// Works in place, so one pass can eat more than one cell. A dead end whose exit points toward x+1
// or y+1 exposes its neighbour before the scan gets there, and the corridor goes on vanishing up
// to a junction; one pointing the other way shrinks by a cell per pass.
void LayoutGrid::removeDeadEnds() {
  for (uint32_t pass = 0; pass < sparseness; ++pass) {
    for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
        LayoutCell& cell = *cellAt(x, y);
        if (cell.kind != kLayoutCorridor || std::popcount(cell.links) > 1) continue;
        if (const uint32_t d = directionOfLink(cell.links)) {
          // Without clearing the neighbour's bit, the neighbour would still count an exit into
          // rock and not be seen as a dead end.
          if (LayoutCell* other = cellAt(x + kStepX[d], y + kStepY[d])) other->links &= ~kDirBit[kOppositeDir[d]];
        }
        cell.kind = kLayoutRock;
        cell.links = 0;
        cell.regionId = 0;
      }
    }
  }
}

// Each chosen dead end walks on at random, turning rock into corridor, until it runs into a cell
// that is not rock or has no way on.
void LayoutGrid::addLoops() {
  for (int32_t y0 = 0; y0 < static_cast<int32_t>(height); ++y0) {
    for (int32_t x0 = 0; x0 < static_cast<int32_t>(width); ++x0) {
      LayoutCell& start = *cellAt(x0, y0);
      if (start.kind != kLayoutCorridor || std::popcount(start.links) > 1) continue;
      if (uniform() > static_cast<float>(loopPercent) * 0.01f) continue;
      uint32_t from = directionOfLink(start.links);
      int32_t x = x0, y = y0;
      for (;;) {
        // A cell whose only way out is back would draw for ever.
        bool open = false;
        for (uint32_t d = 1; d <= 4; ++d) open = open || (d != from && cellAt(x + kStepX[d], y + kStepY[d]));
        if (!open) break;
        uint32_t d = draw(1, 4);
        while (d == from || !cellAt(x + kStepX[d], y + kStepY[d])) d = draw(1, 4);
        LayoutCell& here = *cellAt(x, y);
        LayoutCell& next = *cellAt(x + kStepX[d], y + kStepY[d]);
        here.links |= kDirBit[d];
        next.links |= kDirBit[kOppositeDir[d]];
        // The side just entered through is barred for the next draw, so the walk cannot turn
        // straight back.
        from = kOppositeDir[d];
        x += kStepX[d];
        y += kStepY[d];
        // Tested after the links are set, so the cell that closes the loop has its bit too.
        if (next.kind != kLayoutRock) break;
        makeCorridor(next);
      }
    }
  }
}

// Lower is better. A room cell costs 100, a corridor cell 3, and rock beside a corridor 1; a
// rectangle holding no such rock pays 100 more. Cells off the grid cost nothing.
int32_t LayoutGrid::roomPlacementCost(int32_t x, int32_t y, int32_t roomWidth, int32_t roomHeight) const {
  int32_t cost = 0;
  bool touching = false;
  for (int32_t cy = y; cy < y + roomHeight; ++cy) {
    for (int32_t cx = x; cx < x + roomWidth; ++cx) {
      const LayoutCell* cell = cellAt(cx, cy);
      if (!cell) continue;
      if (cell->kind == kLayoutRoom) {
        cost += 100;
      } else if (cell->kind == kLayoutCorridor) {
        cost += 3;
      } else {
        bool nearCorridor = false;
        for (uint32_t d = 1; d <= 4; ++d) {
          const LayoutCell* n = cellAt(cx + kStepX[d], cy + kStepY[d]);
          nearCorridor = nearCorridor || (n && n->kind == kLayoutCorridor);
        }
        if (nearCorridor) {
          cost += 1;
          touching = true;
        }
      }
    }
  }
  return touching ? cost : cost + 100;
}

void LayoutGrid::placeLayoutRooms() {
  nextRegionId = kFirstLayoutRegion;
  const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
  // Every rectangle's cost from sums over the cells, the same as
  // roomPlacementCost gives, without walking each rectangle's cells.
  std::vector<int32_t> costSum(static_cast<size_t>(w + 1) * (h + 1));
  std::vector<int32_t> touchSum(costSum.size());
  auto at = [w](int32_t x, int32_t y) { return static_cast<size_t>(y) * (w + 1) + static_cast<size_t>(x); };
  for (uint32_t r = 0; r < roomCount; ++r) {
    const int32_t rw = static_cast<int32_t>(draw(1, 5));
    const int32_t rh = static_cast<int32_t>(draw(3, 7));
    // Rebuilt for each room, because the room placed before has changed the cells and their costs.
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t one = roomPlacementCost(x, y, 1, 1);
        // A single cell comes back with the 100 penalty unless it is rock beside a corridor. So 1
        // means touching with own cost 1, 103 is a corridor of 3, 200 a room cell of 100, and 100
        // plain rock of 0.
        const bool touch = one < 100;
        const int32_t own = touch ? one : one - 100;
        costSum[at(x + 1, y + 1)] = own + costSum[at(x, y + 1)] + costSum[at(x + 1, y)] - costSum[at(x, y)];
        touchSum[at(x + 1, y + 1)] = touch + touchSum[at(x, y + 1)] + touchSum[at(x + 1, y)] - touchSum[at(x, y)];
      }
    }
    auto rectangle = [&](const std::vector<int32_t>& sum, int32_t x, int32_t y) {
      return sum[at(x + rw, y + rh)] - sum[at(x, y + rh)] - sum[at(x + rw, y)] + sum[at(x, y)];
    };
    int32_t best = 2147483647, bestX = 0, bestY = 0;
    for (int32_t y = 0; y <= h - rh - 1; ++y) {
      for (int32_t x = 0; x <= w - rw - 1; ++x) {
        const int32_t cost = rectangle(costSum, x, y) + (rectangle(touchSum, x, y) > 0 ? 0 : 100);
        // Strictly less, so among equal costs the first in row order wins. If the rectangle fits
        // nowhere, the corner stays at (0, 0) and cellAt drops the cells beyond the grid.
        if (cost < best) {
          best = cost;
          bestX = x;
          bestY = y;
        }
      }
    }
    for (int32_t y = bestY; y < bestY + rh; ++y) {
      for (int32_t x = bestX; x < bestX + rw; ++x) {
        if (LayoutCell* cell = cellAt(x, y)) {
          cell->kind = kLayoutRoom;
          // Only the room's own links go; corridor cells around it keep their bits toward it.
          cell->links = 0;
          cell->regionId = static_cast<int32_t>(nextRegionId);
        }
      }
    }
    ++nextRegionId;
  }
}

// A horizontal run needs two neighbouring cells to start, so lone cells wait for the column pass,
// which takes runs of any length. Ids differ between pieces but have gaps: with 13 next, a run
// gets 13, the rock after it raises the counter to 14, and the row's end to 15.
void LayoutGrid::labelLayoutRegions() {
  bool run = false;
  for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
    for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
      LayoutCell& cell = *cellAt(x, y);
      if (cell.kind != kLayoutCorridor || cell.regionId > 1) {
        if (run) ++nextRegionId;
        run = false;
        continue;
      }
      if (run) {
        cell.regionId = static_cast<int32_t>(nextRegionId);
        continue;
      }
      LayoutCell* next = cellAt(x + 1, y);
      if (next && next->kind == kLayoutCorridor) {
        cell.regionId = next->regionId = static_cast<int32_t>(nextRegionId);
        run = true;
        // The neighbour has its id already, so the scan steps over it.
        ++x;
      }
    }
    // The run stays open: it goes on into the next row's first free cells.
    ++nextRegionId;
  }
  run = false;
  for (int32_t x = 0; x < static_cast<int32_t>(width); ++x) {
    for (int32_t y = 0; y < static_cast<int32_t>(height); ++y) {
      LayoutCell& cell = *cellAt(x, y);
      if (cell.kind != kLayoutCorridor || cell.regionId > 1) {
        if (run) ++nextRegionId;
        run = false;
        continue;
      }
      cell.regionId = static_cast<int32_t>(nextRegionId);
      run = true;
    }
    ++nextRegionId;
  }
}

}  // namespace world
